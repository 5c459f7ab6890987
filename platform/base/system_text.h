#pragma once
// The system's own text for a Windows error or COM result code, as UTF-8,
// without its closing line break; empty when the system has none.
#include <string>

std::string SystemText(unsigned long code);
