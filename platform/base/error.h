#pragma once
// The one error type of the setup and of its components, and the system's
// own words for why a call failed.
#include <stdexcept>
#include <string>

namespace platform {

// Carries the message to show the user, as UTF-8 text. The screens convert
// it to UTF-16 and show it with the wide API, so no character is lost to
// the ANSI code page.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The system's own text for an error code (on Windows a Windows error or
// COM result code, elsewhere an errno value), as UTF-8, without its closing
// line break; empty when the system has none.
std::string SystemText(unsigned long code);

// The message, then CR LF and the system's text for the error when it has
// one: how a failure carries the system's reason.
std::string WithSystemText(std::string message, unsigned long code);

}  // namespace platform
