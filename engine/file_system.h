#pragma once
// Files as the engine writes them: failures carry the engine's error
// number. The rest of its contact with the file system is
// platform/base/files.h.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/files.h"
#include "zipformat/byte_sink.h"

namespace engine {

class OutputFile final : public zipformat::FileSink {
 public:
  // Creates path only where nothing of that name exists yet: null when
  // something does. Throws EngineError(DZ_E_WRITE) on any other failure;
  // every failure names the file shownAs, the one the user knows.
  static std::unique_ptr<OutputFile> CreateNew(const std::string& path, const std::string& shownAs);

  // Sets the modification time (MS-DOS date and time, local time; left
  // alone when invalid) and closes; throws EngineError(DZ_E_WRITE) when the
  // data cannot be flushed.
  void Close(uint16_t dos_date, uint16_t dos_time);

 private:
  OutputFile(std::unique_ptr<platform::NewFile> file, std::string shownAs);
  [[noreturn]] void WriteFailed() const override;

  std::unique_ptr<platform::NewFile> file_;
};

}  // namespace engine
