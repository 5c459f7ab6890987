#pragma once
// The port edit: a right-aligned edit that takes an integer only, for typed
// and for pasted text, and its rules apart from its window: which typed
// characters it takes and what integer its text stands for.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

HWND CreateIntegerEdit(HWND parent, int x, int y, int width, int height, int id);

int32_t IntegerEditValue(HWND edit);

// Whether ch, typed over the selection [selStart, selEnd) of text, is taken:
// a digit anywhere; "+" or "-" only at the first position and only when the
// rest of the text holds no sign.
bool IntegerEditAccepts(std::u16string_view text, size_t selStart, size_t selEnd, char16_t ch);

// What pasting `pasted` over the selection inserts: the characters that
// typing them one by one would have taken.
std::u16string IntegerEditPasteFilter(std::u16string_view text, size_t selStart, size_t selEnd,
                                      std::u16string_view pasted);

// The text read as a decimal 32-bit integer; 0 when it is empty, a lone sign
// or anything else that is not such an integer.
int32_t IntegerEditValue(std::u16string_view text);

}  // namespace platform
