#pragma once
// The archive file as a ByteSource for the directory reader.
#include <memory>
#include <string>

#include "engine/byte_source.h"

// Opens the file for reading (others may still read and write it); null when
// it is missing or cannot be opened. Closing is the source's destruction.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path);
