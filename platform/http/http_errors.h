#pragma once
// The errors of the download client and of its sockets, with their texts
// as the user sees them. Every text is a resource text, so a catalogue can
// translate it.
#include <string>
#include <string_view>

#include "platform/base/error.h"

namespace platform {

// The socket layer's failures are numbered as Windows Sockets numbers them
// on every platform, so the user sees the same message wherever it runs.
// Numbers the client itself reports, besides those the socket layer gives:
constexpr int kSocketAddressNotAvailable = 10049;  // a port outside 0..65535
constexpr int kSocketTimedOut = 10060;             // a time limit ran out
constexpr int kSocketHostNotFound = 11001;         // name resolution failed

// The text for a Windows Sockets number, or nullptr for a number without one.
const char* SocketErrorText(int code);

// A failure of the line itself: the name lookup, the connection, a send or
// a receive, a time limit, an answer that ends too soon. Another try may
// well succeed where this one did not.
class NetworkError : public SetupError {
 public:
  using SetupError::SetupError;
};

NetworkError SocketError(int code);  // "Socket Error # %d" CR LF text
NetworkError ConnectionClosedGracefully();
SetupError MaxLineLengthExceeded();
SetupError StreamWriteError();
SetupError SystemError(int code, const std::string& systemText);
SetupError CannotCreateFile(const std::string& path);
SetupError InvalidInteger(std::string_view text);  // a chunk size that is not one
SetupError AnswerHeadTooLarge();                   // too many header lines or bytes
SetupError AnswerBodyTooLarge();                   // longer than a length may announce
SetupError TooManyInterimAnswers();

}  // namespace platform
