#include "platform/http/http_errors.h"

#include "platform/base/format.h"
#include "platform/http/socket_errors.h"
#include "platform/i18n/translate.h"

NetworkError SocketError(int code) {
  const char* text = SocketErrorText(code);
  return NetworkError(Format(ResourceText("Socket Error # %d\r\n%s").c_str(), code,
                             text ? ResourceText(text).c_str() : ""));
}

NetworkError ConnectionClosedGracefully() {
  return NetworkError(ResourceText("Connection Closed Gracefully."));
}

SetupError MaxLineLengthExceeded() {
  return SetupError(ResourceText("Max line length exceeded."));
}

SetupError StreamWriteError() {
  return SetupError(ResourceText("Stream write error"));
}

SetupError SystemError(int code, const std::string& systemText) {
  return SetupError(
      Format(ResourceText("System Error.  Code: %d.\r\n%s").c_str(), code, systemText.c_str()));
}

SetupError CannotCreateFile(const std::string& path) {
  return SetupError(Format(ResourceText("Cannot create file %s").c_str(), path.c_str()));
}

SetupError InvalidInteger(std::string_view text) {
  return SetupError(Format(ResourceText("'%s' is not a valid integer value").c_str(),
                           std::string(text).c_str()));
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
