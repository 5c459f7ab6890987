#include "transfer/extract.h"

#include <functional>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/held_files.h"
#include "platform/base/system_text.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "platform/zip/engine_library.h"
#include "platform/zip/extraction_folder.h"
#include "setup_settings.h"

namespace transfer {

namespace {

[[noreturn]] void CannotCreate(const std::string& path, DWORD error) {
  throw SetupError(
      WithSystemText(Format(ResourceText("Cannot create file %s").c_str(), path.c_str()), error));
}

bool WriteAll(HANDLE file, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t left = bytes.size() - done;
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return FlushFileBuffers(file) != 0;
}

// Writes a fresh file beside path and renames it over path, so a failure
// never leaves a half-written library where a good one was. `waiting` runs
// while a scanner holds either file.
void WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                    const std::function<void()>& waiting) {
  const std::wstring target = Widen(path);
  const std::wstring beside = target + L".new";
  HANDLE file = INVALID_HANDLE_VALUE;
  const DWORD created = RetryWhileHeld(
      [&] {
        file = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE;
      },
      waiting);
  if (created != ERROR_SUCCESS) CannotCreate(path, created);
  const bool complete = WriteAll(file, bytes);
  CloseHandle(file);
  if (!complete) {
    DeleteFileW(beside.c_str());
    throw SetupError(ResourceText("Stream write error"));
  }
  const DWORD replaced = ReplaceFileWaiting(beside, target, waiting);
  if (replaced != ERROR_SUCCESS) {
    DeleteFileW(beside.c_str());
    CannotCreate(path, replaced);
  }
}

// Opens the file just written, shared for reading only, and reads it back
// through that handle: between the rename and the open, someone who may
// write in the folder could have put another file there.
std::unique_ptr<zipformat::InputFile> HoldWritten(const std::string& path, const std::vector<uint8_t>& bytes) {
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
  if (!same)
    throw SetupError(Format(ResourceText("Cannot create file %s").c_str(), path.c_str()));
  return held;
}

// The text up to and including the last "\" or ":".
std::string FolderPart(const std::string& path) {
  const size_t at = path.find_last_of("\\:");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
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
  WriteReplacing(path, payload.Bytes(), zip.ProcessMessages);
  zip.HoldEngineFile(HoldWritten(path, payload.Bytes()));
  zip.DLLDirectory = folder;
}

void ExtractArchive(platform::ZipExtractor& zip, const std::string& archivePath,
                    std::unique_ptr<zipformat::InputFile> held) {
  zip.ExtrBaseDir = FolderPart(archivePath);
  zip.SetZipFileName(archivePath);
  zip.Extract();
  held.reset();
  if (zip.ErrCode() != 0) {
    throw SetupError(TranslateText("Unzip Error:") +
                     Format("%d: %s", zip.ErrCode(), zip.ErrMessage().c_str()));
  }
  DeleteFileW(Widen(archivePath).c_str());
}

}  // namespace transfer
