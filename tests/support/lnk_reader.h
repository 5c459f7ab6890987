#pragma once
// An independent reader of shell link (.lnk) files, after Microsoft's
// published binary format: the tests use it to check what the shell wrote
// without asking the shell. Plain C++; strings come back as UTF-8 (ANSI
// strings of a non-Unicode link are passed through byte for byte).
#include <cstdint>
#include <optional>
#include <string>

struct LnkFile {
  uint32_t showCommand = 0;
  uint16_t hotKey = 0;
  int32_t iconIndex = 0;
  // Local base path plus common path suffix of the link info, when present.
  std::optional<std::string> target;
  // Each string is present exactly when its flag is set in the header, so
  // "set to empty" and "never set" can be told apart.
  std::optional<std::string> description;
  std::optional<std::string> relativePath;
  std::optional<std::string> workingDirectory;
  std::optional<std::string> arguments;
  std::optional<std::string> iconLocation;
};

// Parses the bytes of a link file; nullopt when they are not one (wrong
// header, a structure running past the end).
std::optional<LnkFile> ParseLnk(const std::string& bytes);

// Reads and parses the file at path; nullopt when it cannot be read either.
std::optional<LnkFile> ReadLnkFile(const std::string& path);
