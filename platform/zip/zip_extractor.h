#pragma once
// The wizard's ZIP component: reads an archive's central directory when it
// is named, and unpacks it with the engine library, which it loads by path
// for each extraction. It never shows anything and never raises for a failed
// extraction: callers read ErrCode and ErrMessage afterwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_abi.h"
#include "platform/zip/batch_progress.h"
#include "platform/zip/extract_result.h"
#include "zipformat/byte_source.h"
#include "zipformat/zip_directory.h"

namespace platform {

class EngineLibrary;

class ZipExtractor {
 public:
  using TotalProgressEvent =
      std::function<void(ZipExtractor& sender, int64_t totalSize, int32_t perCent)>;

  enum ExtrOption : uint32_t {
    ExtrDirNames = DZ_OPT_DIR_NAMES,   // stored folder names, missing ones created
    ExtrOverWrite = DZ_OPT_OVERWRITE,  // existing files replaced without a question
  };

  // Settings.
  uint32_t ExtrOptions = 0;  // ExtrOption values or-ed together
  // Given to the engine byte for byte, trailing blanks included; never
  // logged, shown or passed anywhere else.
  std::string Password;
  bool Verbose = false;  // engine's informational messages (they record nothing)
  bool Trace = false;    // engine's trace messages as well
  // The component has no dialogs, no texts but its built-in English ones
  // and no way to keep the engine loaded between extractions; these keep
  // the configuration the wizard asks for and change none of that.
  bool Unattended = true;
  std::string Language;
  bool Dll_Load = false;

  int32_t PasswordReqCount() const { return passwordReqCount_; }
  void SetPasswordReqCount(int32_t count);  // kept within 0..15

  // Run-time values.
  std::string ExtrBaseDir;   // the folder to unpack into; must exist
  std::string DLLDirectory;  // the folder holding DelZip179.dll

  // The engine file in DLLDirectory, open and shared for reading only, kept
  // until the next one is given or the component goes: no one can change or
  // replace the library between its writing and any of its loads, which
  // need nothing but reading. Null lets the held file go.
  void HoldEngineFile(std::unique_ptr<zipformat::InputFile> engine) {
    heldEngine_ = std::move(engine);
  }

  const std::string& ZipFileName() const { return zipFileName_; }
  // Names the archive and reads its central directory at once.
  void SetZipFileName(const std::string& path);
  const std::vector<zipformat::ZipEntry>& Entries() const { return entries_; }

  // Unpacks every entry of ZipFileName into ExtrBaseDir. Gives the number of
  // entries written, or the engine's negative result; failures are recorded.
  int32_t Extract();

  int32_t ErrCode() const { return result_.ErrCode(); }
  std::string ErrMessage() const { return result_.ErrMessage(); }

  TotalProgressEvent OnTotalProgress;
  // Called once after each report of the engine and of the directory read,
  // so a window can repaint and take clicks while an archive is worked on.
  std::function<void()> ProcessMessages;

 private:
  void ReadDirectory();
  int32_t RunEngine(const EngineLibrary& engine, const std::string& baseFolder);
  static void DZ_API EngineReport(const DZReport* report, void* user);
  void HandleReport(const DZReport& report);
  void EndBatch();
  void Progress(int64_t totalSize, int32_t perCent);

  int32_t passwordReqCount_ = 1;
  std::unique_ptr<zipformat::InputFile> heldEngine_;
  std::string zipFileName_;
  std::vector<zipformat::ZipEntry> entries_;
  bool directoryRead_ = false;  // the last read reached the directory's end
  ExtractResult result_;
  BatchProgress progress_;
  const EngineLibrary* running_ = nullptr;  // the engine during DZ_UnzExec
  bool handlerFailed_ = false;
};

}  // namespace platform
