#pragma once
// A minimal PNG writer (8-bit RGB, no interlace) for the driver's screenshots.
#include <cstdint>
#include <string>
#include <vector>

// `rgb` holds height rows of width * 3 bytes, top row first.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb);
