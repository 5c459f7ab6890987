#include "transfer/extract.h"

#include <functional>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/files.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "platform/zip/engine_library.h"
#include "platform/zip/extraction_folder.h"
#include "setup_settings.h"

using platform::Format;
using platform::Narrow;
using platform::ResourceText;
using platform::SetupError;
using platform::TranslateText;
using platform::Widen;
using platform::WithSystemText;

namespace transfer {

namespace {

[[noreturn]] void CannotCreate(const std::string& path, DWORD error) {
  throw SetupError(
      WithSystemText(Format(ResourceText("Cannot create file %s").c_str(), path.c_str()), error));
}

// Opens the file just written, shared for reading only, and reads it back
// through that handle: between the rename and the open, someone who may
// write in the folder could have put another file there.
std::unique_ptr<zipformat::InputFile> HoldWritten(const std::string& path,
                                                  const std::vector<uint8_t>& bytes) {
  std::unique_ptr<zipformat::InputFile> held;
  bool same = false;
  try {
    held = std::make_unique<zipformat::InputFile>(path);
    std::vector<uint8_t> back(bytes.size());
    same = held->Size() == bytes.size() &&
           held->ReadAt(0, back.data(), back.size()) == back.size() && back == bytes;
  } catch (const std::exception&) {
    same = false;
  }
  if (!same) throw SetupError(Format(ResourceText("Cannot create file %s").c_str(), path.c_str()));
  return held;
}

}  // namespace

void ConfigureZipMaster(platform::ZipExtractor& zip) {
  zip.ExtrOptions = platform::ZipExtractor::ExtrDirNames | platform::ZipExtractor::ExtrOverWrite;
  zip.Password = settings::kArchivePassword;
  zip.SetPasswordReqCount(1);
  zip.Unattended = true;
  zip.Verbose = true;
  zip.Trace = false;
  zip.Language = "NL";
  zip.Dll_Load = false;
}

void DeployExtractionEngine(platform::ZipExtractor& zip, const EmbeddedData& payload,
                            const std::string& folder) {
  const std::string path = Narrow(platform::FullPath(Widen(folder + platform::kEngineFileName)));
  // A library held from an earlier deployment would stop the replacement.
  zip.HoldEngineFile(nullptr);
  // Written beside and renamed over, so a failure never leaves a
  // half-written library where a good one was.
  const std::vector<uint8_t>& bytes = payload.Bytes();
  const platform::BesideOutcome written = platform::WriteBesideThenReplace(
      path, path + kEngineCopySuffix, platform::BesideCopy::kWaiting,
      [&](platform::NewFile& file) {
        return file.Write(bytes.data(), bytes.size()) && file.Flush();
      },
      zip.ProcessMessages);
  if (written.step == platform::BesideStep::kWrite)
    throw SetupError(ResourceText("Stream write error"));
  if (written.step != platform::BesideStep::kDone) CannotCreate(path, written.error);
  zip.HoldEngineFile(HoldWritten(path, payload.Bytes()));
  zip.DLLDirectory = folder;
}

void ExtractArchive(platform::ZipExtractor& zip, const std::string& archivePath,
                    std::unique_ptr<zipformat::InputFile> held) {
  zip.ExtrBaseDir = platform::FolderPart(archivePath);
  zip.SetZipFileName(archivePath);
  zip.Extract();
  held.reset();
  if (zip.ErrCode() != 0) {
    throw SetupError(TranslateText("Unzip Error:") +
                     Format("%d: %s", zip.ErrCode(), zip.ErrMessage().c_str()));
  }
  platform::RemoveFile(archivePath);
}

}  // namespace transfer
