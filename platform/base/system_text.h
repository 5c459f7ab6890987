#pragma once
// The system's own text for a Windows error or COM result code, as UTF-8,
// without its closing line break; empty when the system has none.
#include <string>

std::string SystemText(unsigned long code);

// The message, then CR LF and the system's text for the error when it has
// one: how a failure carries the system's reason.
std::string WithSystemText(std::string message, unsigned long code);
