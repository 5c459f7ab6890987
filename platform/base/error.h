#pragma once
// The one error type of the setup and of its components, and the system's
// own words for why a call failed.
#include <exception>
#include <string>
#include <utility>

namespace platform {

// Carries the message to show the user, as UTF-8 text. The screens convert
// it to UTF-16 and show it with the wide API, so no character is lost to
// the ANSI code page. It keeps its text in the string type the setup uses
// everywhere: a std::runtime_error would bring the runtime's second string
// type into the engine's library.
class SetupError : public std::exception {
 public:
  explicit SetupError(std::string message) : message_(std::move(message)) {}
  explicit SetupError(const char* message) : message_(message) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The system's own text for an error code (on Windows a Windows error or
// COM result code, elsewhere an errno value), as UTF-8, without its closing
// line break; empty when the system has none.
std::string SystemText(unsigned long code);

// The message, then CR LF and the system's text for the error when it has
// one: how a failure carries the system's reason.
std::string WithSystemText(std::string message, unsigned long code);

}  // namespace platform
