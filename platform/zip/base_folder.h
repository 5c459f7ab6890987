#pragma once
// The folder an extraction writes into, checked before the engine runs.
#include <string>

#include "platform/zip/extract_result.h"

// Turns extrBaseDir into a full path with a trailing backslash (a mapped
// network drive into its UNC form) and checks that it exists and takes a
// new file. Gives the folder, or an empty text after recording "Extract
// directory '%s' must exist" or "Cannot write to %s". The folder itself is
// never created.
std::string CheckBaseFolder(const std::string& extrBaseDir, ExtractResult& result);
