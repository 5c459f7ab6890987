/*
 * Builds the exceptions of the HTTP code with the texts the user sees; the functions return them
 * and leave the throwing to the caller. Socket failures and a closed connection give NetworkError,
 * the rest SetupError. Fixed texts go through ResourceText before Format fills in numbers and
 * names, so whatever it returns must keep the same placeholders in the same order.
 */
#include "platform/http/http_errors.h"

#include "platform/base/format.h"
#include "platform/i18n/translate.h"

namespace platform {

namespace {

struct SocketErrorEntry {
  int code;
  const char* text;
};

// Searched from the top, so the order is free as long as no code appears twice. SocketError hands
// the text itself to ResourceText, so rewording an entry changes what that call receives.
constexpr SocketErrorEntry kTexts[] = {
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Access denied."},
    {10014, "Buffer fault."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, cannot splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty"},
    {11001, "Host not found."},
};

}  // namespace

// Gives the untranslated literal, valid for the whole run; nullptr means the code is not in the
// table, and callers must test for it.
const char* SocketErrorText(int code) {
  for (const auto& entry : kTexts)
    if (entry.code == code) return entry.text;
  return nullptr;
}

// Before translation, code 10061 gives "Socket Error # 10061", a line break and "Connection
// refused."; an unlisted code leaves the second line empty. The temporary strings live until the
// whole expression ends, so their c_str() pointers hold through Format.
NetworkError SocketError(int code) {
  const char* text = SocketErrorText(code);
  return NetworkError(Format(ResourceText("Socket Error # %d\r\n%s").c_str(), code,
                             text ? ResourceText(text).c_str() : ""));
}

NetworkError ConnectionClosedGracefully() {
  return NetworkError(ResourceText("Connection Closed Gracefully."));
}

SetupError MaxLineLengthExceeded() { return SetupError(ResourceText("Max line length exceeded.")); }

SetupError StreamWriteError() { return SetupError(ResourceText("Stream write error")); }

// The system's text goes in as given, without ResourceText, so the caller supplies it as the user
// should read it.
SetupError SystemError(int code, const std::string& systemText) {
  return SetupError(
      Format(ResourceText("System Error.  Code: %d.\r\n%s").c_str(), code, systemText.c_str()));
}

SetupError CannotCreateFile(const std::string& path) {
  return SetupError(Format(ResourceText("Cannot create file %s").c_str(), path.c_str()));
}

// The view need not end in a null, which %s requires, hence the copy into a string.
SetupError InvalidInteger(std::string_view text) {
  return SetupError(
      Format(ResourceText("'%s' is not a valid integer value").c_str(), std::string(text).c_str()));
}

SetupError AnswerHeadTooLarge() {
  return SetupError(ResourceText("The server's answer head is too large."));
}

SetupError AnswerBodyTooLarge() {
  return SetupError(ResourceText("The server's answer body is too large."));
}

SetupError TooManyInterimAnswers() {
  return SetupError(ResourceText("The server sent too many interim answers."));
}

}  // namespace platform
