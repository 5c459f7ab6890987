#pragma once
// The engine's only contact with the file system. Paths are UTF-8; on
// Windows they are widened for the wide API, so no name is lost to the
// ANSI code page.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "zipformat/byte_sink.h"

// folder + the platform's separator + name; folder may end in a separator.
std::string JoinPath(const std::string& folder, const std::string& name);
bool IsFolder(const std::string& path);
bool PathExists(const std::string& path);
// Creates one folder; true when path is a folder afterwards.
bool MakeFolder(const std::string& path);
// Renames from to to, replacing a file that is there. On Windows the
// target's read-only mark is cleared first and a program that holds either
// file for a moment (a virus scanner) is waited out, `waiting` running
// between the tries. False on failure, with the system's reason; from is
// then still in place.
bool MoveOver(const std::string& from, const std::string& to,
              const std::function<void()>& waiting, std::string& reason);
// The size of the file at path; nothing when there is none (or a folder).
std::optional<uint64_t> FileSize(const std::string& path);
// Best effort: used to clean up after a failure already being reported.
void RemoveFile(const std::string& path);
// Bytes free for this user on the volume that holds folder; nothing when
// the system cannot tell.
std::optional<uint64_t> FreeSpace(const std::string& folder);
// Full path of the library or program file that holds the code at address.
std::string FileContaining(const void* address);

class OutputFile : public zipformat::ByteSink {
 public:
  // Creates path only where nothing of that name exists yet: null when
  // something does. Throws EngineError(DZ_E_WRITE) on any other failure;
  // every failure names the file shownAs, the one the user knows.
  static std::unique_ptr<OutputFile> CreateNew(const std::string& path,
                                               const std::string& shownAs);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t n) override;
  // Sets the modification time (MS-DOS date and time, local time; left
  // alone when invalid) and closes; throws EngineError(DZ_E_WRITE) when the
  // data cannot be flushed.
  void Close(uint16_t dos_date, uint16_t dos_time);

 private:
  OutputFile(intptr_t handle, std::string shownAs);

  intptr_t handle_;
  std::string shown_as_;  // the name its failures give
};

// Writes a new copy of path under the name temp beside it with `write`,
// closes it and renames it over path: a failure at any point leaves path as
// it was and removes temp. Throws SetupError (or what `write` throws).
void WriteBesideThenReplace(const std::string& path, const std::string& temp,
                            const std::function<void(OutputFile&)>& write);
