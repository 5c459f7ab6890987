/*
 * Copies an area of the screen into a bitmap in memory and writes it as a PNG file. SaveScreenshot
 * fetches the pixels through GDI, reorders their colours for EncodePng and stores the result.
 * ScreenArea gives the rectangle around all monitors, which can serve as the area.
 */
#include "tests/e2e/driver/screenshot.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "tests/e2e/driver/png_file.h"

using platform::Narrow;
using platform::SetupError;

RECT ScreenArea() {
  // Left and top are negative when a monitor lies left of or above the primary one.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
          top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void SaveScreenshot(const RECT& area, const std::wstring& file) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) throw SetupError("nothing to capture");

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row takes exactly width * 4 bytes without padding, so the loop below can walk the
  // pixels in one run.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const BOOL copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  std::vector<uint8_t> rgb;
  if (copied) {
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    const auto* pixel = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < width * height; ++i, pixel += 4)
      rgb.insert(rgb.end(), {pixel[2], pixel[1], pixel[0]});  // BGRX -> RGB
  }
  // The old bitmap goes back first, since one still selected cannot be deleted. A failed copy is
  // reported only after everything is released.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!copied) throw SetupError("cannot copy the screen");

  const std::vector<uint8_t> png = EncodePng(width, height, rgb);
  std::ofstream out(std::filesystem::path(file), std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) throw SetupError("cannot write " + Narrow(file));
}
