#include "engine/file_system.h"

#include <utility>

#include "engine/engine_error.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/zip/engine_abi.h"

namespace {

[[noreturn]] void WriteFailed(const std::string& path) {
  throw EngineError(DZ_E_WRITE, Format("Cannot write %s", path.c_str()));
}

}  // namespace

InputFile::InputFile(const std::string& path) : file_(platform::FileReader::Open(path)) {
  if (!file_) throw EngineError(DZ_E_OPEN, Format("Cannot open %s", path.c_str()));
}

InputFile::~InputFile() = default;

size_t InputFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  const std::optional<size_t> got = file_->ReadAt(offset, buffer, n);
  if (!got) throw EngineError(DZ_E_OPEN, "Cannot read the archive");
  return *got;
}

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& path,
                                                  const std::string& shownAs) {
  unsigned long error = 0;
  std::unique_ptr<platform::NewFile> file = platform::NewFile::CreateNew(path, error);
  if (!file) {
    if (platform::IsExistsError(error)) return nullptr;
    WriteFailed(shownAs);
  }
  return std::unique_ptr<OutputFile>(new OutputFile(std::move(file), shownAs));
}

OutputFile::OutputFile(std::unique_ptr<platform::NewFile> file, std::string shownAs)
    : owned_(std::move(file)), file_(owned_.get()), shown_as_(std::move(shownAs)) {}

OutputFile::OutputFile(platform::NewFile& file, std::string shownAs)
    : file_(&file), shown_as_(std::move(shownAs)) {}

OutputFile::~OutputFile() = default;

void OutputFile::Write(const void* data, size_t n) {
  if (!file_->Write(data, n)) WriteFailed(shown_as_);
}

void OutputFile::Close(uint16_t dos_date, uint16_t dos_time) {
  file_->SetTime(dos_date, dos_time);
  if (!file_->Close()) WriteFailed(shown_as_);
}

void WriteBesideThenReplace(const std::string& path, const std::string& temp,
                            const std::function<void(OutputFile&)>& write) {
  const platform::BesideOutcome outcome = platform::WriteBesideThenReplace(
      path, temp, platform::BesideCopy::kNew,
      [&](platform::NewFile& file) {
        OutputFile out(file, path);
        write(out);
        return true;
      },
      nullptr);
  switch (outcome.step) {
    case platform::BesideStep::kDone:
      return;
    case platform::BesideStep::kCreate:
      if (platform::IsExistsError(outcome.error)) throw SetupError("Cannot create " + temp);
      WriteFailed(path);
    case platform::BesideStep::kWrite:
      WriteFailed(path);
    case platform::BesideStep::kReplace:
      throw SetupError("Cannot replace " + path + ": " + SystemText(outcome.error));
  }
}
