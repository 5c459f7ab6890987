#pragma once
// The port edit: a right-aligned edit that takes an integer only (rules in
// integer_text.h), for typed and for pasted text.
#include <windows.h>

#include <cstdint>

HWND CreateIntegerEdit(HWND parent, int x, int y, int width, int height, int id);

int32_t IntegerEditValue(HWND edit);
