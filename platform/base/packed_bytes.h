#pragma once
// Bytes carried packed: their length as four bytes, least significant
// first, then the bytes compressed in zlib's format (RFC 1950), whose
// Adler-32 checks them. Setup.exe carries the engine library so
// (resources/pack_payload.py packs it); setuptool inspect reads it back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The bytes, or nothing when they are not packed so or do not check.
std::optional<std::vector<uint8_t>> UnpackBytes(const uint8_t* packed, size_t size);

}  // namespace platform
