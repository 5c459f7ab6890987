#pragma once
// The one error type of the setup and of its components.
#include <stdexcept>
#include <string>

// Carries the message to show the user, as UTF-8 text. The screens convert
// it to UTF-16 and show it with the wide API, so no character is lost to
// the ANSI code page.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
