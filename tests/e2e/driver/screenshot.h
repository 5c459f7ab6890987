#pragma once
#include <windows.h>

#include <string>

// Saves the screen area `area` (screen coordinates) as a PNG file.
void SaveScreenshot(const RECT& area, const std::wstring& file);
// The whole (virtual) screen.
RECT ScreenArea();
