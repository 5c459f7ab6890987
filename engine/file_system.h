#pragma once
// Files as the engine reads and writes them: an archive to read at any
// offset, and written files whose failures carry the engine's error number.
// The rest of its contact with the file system is platform/base/files.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/byte_sink.h"
#include "engine/byte_source.h"
#include "platform/base/files.h"

class InputFile : public ByteSource {
 public:
  // Throws EngineError(DZ_E_OPEN) when the file cannot be opened.
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  uint64_t Size() const override { return file_->Size(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override;

 private:
  std::unique_ptr<platform::FileReader> file_;
};

class OutputFile : public ByteSink {
 public:
  // Creates path only where nothing of that name exists yet: null when
  // something does. Throws EngineError(DZ_E_WRITE) on any other failure;
  // every failure names the file shownAs, the one the user knows.
  static std::unique_ptr<OutputFile> CreateNew(const std::string& path,
                                               const std::string& shownAs);
  // Writes to `file`, which stays the caller's.
  OutputFile(platform::NewFile& file, std::string shownAs);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t n) override;
  // Sets the modification time (MS-DOS date and time, local time; left
  // alone when invalid) and closes; throws EngineError(DZ_E_WRITE) when the
  // data cannot be flushed.
  void Close(uint16_t dos_date, uint16_t dos_time);

 private:
  OutputFile(std::unique_ptr<platform::NewFile> file, std::string shownAs);

  std::unique_ptr<platform::NewFile> owned_;
  platform::NewFile* file_;
  std::string shown_as_;  // the name its failures give
};

// Writes a new copy of path under the name temp beside it with `write`,
// closes it and renames it over path: a failure at any point leaves path as
// it was and removes temp. Throws SetupError (or what `write` throws).
void WriteBesideThenReplace(const std::string& path, const std::string& temp,
                            const std::function<void(OutputFile&)>& write);
