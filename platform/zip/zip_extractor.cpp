#include "platform/zip/zip_extractor.h"

#include <algorithm>

#include "platform/zip/extraction_folder.h"
#include "platform/zip/directory_read.h"
#include "platform/zip/engine_library.h"

namespace platform {

void ZipExtractor::SetPasswordReqCount(int32_t count) {
  passwordReqCount_ = std::clamp(count, 0, 15);
}

void ZipExtractor::SetZipFileName(const std::string& path) {
  zipFileName_ = path;
  ReadDirectory();
}

void ZipExtractor::ReadDirectory() {
  entries_.clear();
  directoryRead_ = false;
  DirectoryRead read = ReadArchiveFile(zipFileName_);  // closed before any handler runs
  switch (read.status) {
    case DirectoryStatus::kUnreadable:
      return;  // as a missing file: nothing recorded
    case DirectoryStatus::kNoEndRecord:
      result_.Own(OwnFailure::kNotAZipArchive);
      return;
    case DirectoryStatus::kDamaged:
      zipFileName_.clear();
      break;
    case DirectoryStatus::kRead:
      entries_ = std::move(read.entries);
      directoryRead_ = true;
      break;
  }
  EndBatch();
}

int32_t ZipExtractor::Extract() {
  result_.Clear();
  if (zipFileName_.empty()) {
    result_.Own(OwnFailure::kNoZipFileName);
    return 0;
  }
  if (entries_.empty()) {
    ReadDirectory();
    if (entries_.empty()) {
      // A sound archive without entries (what a publisher serves when there
      // is nothing to add) has nothing to unpack and is no failure.
      if (!directoryRead_ && !result_.MessageRecorded()) result_.Own(OwnFailure::kZipNotOpened);
      return 0;
    }
  }
  const std::string baseFolder = CheckBaseFolder(ExtrBaseDir, result_);
  if (baseFolder.empty()) return 0;
  const auto engine = EngineLibrary::Load(DLLDirectory, result_);
  if (!engine) return 0;
  return RunEngine(*engine, baseFolder);
}

int32_t ZipExtractor::RunEngine(const EngineLibrary& engine, const std::string& baseFolder) {
  DZExecParams params{};
  params.size = sizeof params;
  params.archive = zipFileName_.c_str();
  params.base_folder = baseFolder.c_str();
  params.options = ExtrOptions;
  params.password = Password.empty() ? nullptr : Password.c_str();
  params.password_req_count = passwordReqCount_;
  params.verbose = Verbose;
  params.trace = Trace;
  params.callback = &ZipExtractor::EngineReport;
  params.user = this;

  progress_.Begin(0);
  handlerFailed_ = false;
  running_ = &engine;
  int32_t written;
  try {
    written = engine.UnzExec(params);
  } catch (...) {
    written = -7;  // the engine let an error escape its call
  }
  running_ = nullptr;

  if (handlerFailed_) {
    result_.Own(OwnFailure::kEngineHandlerException);
  } else if (written < 0) {
    result_.EngineResult(written);
  }
  EndBatch();
  return written;
}

// Runs on the engine's stack: nothing may be thrown back through it, so a
// failing handler stops the batch instead.
void DZ_API ZipExtractor::EngineReport(const DZReport* report, void* user) {
  auto& self = *static_cast<ZipExtractor*>(user);
  if (!report || report->size < sizeof(DZReport)) return;
  try {
    self.HandleReport(*report);
    if (self.ProcessMessages) self.ProcessMessages();
  } catch (...) {
    if (!self.handlerFailed_) self.running_->Abort();
    self.handlerFailed_ = true;
  }
}

void ZipExtractor::HandleReport(const DZReport& report) {
  switch (report.kind) {
    case DZ_REPORT_TOTAL:
      progress_.Begin(report.bytes);
      break;
    case DZ_REPORT_PROGRESS:
      Progress(progress_.TotalSize(), progress_.Advance(report.bytes));
      break;
    case DZ_REPORT_MESSAGE:
      result_.EngineError(report.error, report.text ? report.text : "");
      break;
    case DZ_REPORT_SKIPPED:
      result_.EngineSkip(report.error);
      break;
    case DZ_REPORT_PASSWORD:
      // No other password exists; an empty answer tells the engine so.
      if (report.answer && report.answer_size > 0) report.answer[0] = '\0';
      break;
  }
}

void ZipExtractor::EndBatch() {
  Progress(0, kBatchEndPerCent);
  if (ProcessMessages) ProcessMessages();
}

void ZipExtractor::Progress(int64_t totalSize, int32_t perCent) {
  if (OnTotalProgress) OnTotalProgress(*this, totalSize, perCent);
}

}  // namespace platform
