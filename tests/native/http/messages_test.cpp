// The texts of the client's errors, character for character.
#include <gtest/gtest.h>

#include "platform/http/http_errors.h"

using platform::AnswerBodyTooLarge;
using platform::CannotCreateFile;
using platform::ConnectionClosedGracefully;
using platform::MaxLineLengthExceeded;
using platform::SetupError;
using platform::SocketError;
using platform::StreamWriteError;
using platform::SystemError;

namespace {

// Each row pairs an error with the whole text its what() must give. In socket errors \r\n parts
// the number from the description; 10067 and 42 have no description but keep the line break, so
// their texts end in \r\n. The name "100%s.zip" must come through unchanged, which would fail if
// it were used as a format string.
TEST(Messages, ExactTexts) {
  const struct {
    // Held by value as SetupError whatever the row built, so the message has to be carried by
    // SetupError itself.
    SetupError error;
    const char* text;
  } cases[] = {
      {SocketError(11001), "Socket Error # 11001\r\nHost not found."},
      {SocketError(10061), "Socket Error # 10061\r\nConnection refused."},
      {SocketError(10060), "Socket Error # 10060\r\nConnection timed out."},
      {SocketError(10066), "Socket Error # 10066\r\nDirectory not empty"},
      {SocketError(10047),
       "Socket Error # 10047\r\nAddress family not supported by protocol family."},
      {SocketError(10004), "Socket Error # 10004\r\nInterrupted system call."},
      {SocketError(10067), "Socket Error # 10067\r\n"},
      {SocketError(42), "Socket Error # 42\r\n"},
      {ConnectionClosedGracefully(), "Connection Closed Gracefully."},
      {MaxLineLengthExceeded(), "Max line length exceeded."},
      {StreamWriteError(), "Stream write error"},
      {SystemError(112, "There is not enough space on the disk."),
       "System Error.  Code: 112.\r\nThere is not enough space on the disk."},
      {CannotCreateFile("C:\\MOLVENAR\\main.zip"), "Cannot create file C:\\MOLVENAR\\main.zip"},
      {CannotCreateFile("100%s.zip"), "Cannot create file 100%s.zip"},
      {AnswerBodyTooLarge(), "The server's answer body is too large."},
  };
  // EXPECT_STREQ compares characters, not pointers, and a mismatch lets the remaining rows run.
  for (const auto& c : cases) EXPECT_STREQ(c.error.what(), c.text);
}

}  // namespace
