#pragma once
// Reads a server's answer from a connection: lines of the head, then the
// body in pieces, through one buffer of one block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/connection.h"
#include "platform/http/http_message.h"
#include "platform/http/transfer_pace.h"

namespace platform {

constexpr size_t kMaxLineLength = 16384;  // characters, without the line end
constexpr size_t kBlockSize = 32768;      // bytes taken from the connection at once
// What one answer head may hold, so a server cannot fill the memory with it
// or keep the client reading heads for ever.
constexpr size_t kMaxHeaderLines = 100;
constexpr size_t kMaxHeadBytes = 65536;  // status line, headers and line ends
constexpr int kMaxInterimAnswers = 10;

class AnswerReader {
 public:
  // Every wait for bytes is bounded by the pace that the transfer must keep
  // within windowMs (TransferPace); falling behind ends it with the
  // time-out SocketError.
  AnswerReader(AnswerSource& source, int windowMs,
               TransferPace::Clock clock = TransferPace::SteadyMilliseconds);

  // One line without its LF and a CR right before it. Throws "Max line length
  // exceeded." or, when the server closes first, "Connection Closed Gracefully.".
  std::string ReadLine();

  // Status line and headers of the final answer; answers with status 100
  // are passed over with their headers. Throws when a head is larger than
  // the limits above or more interim answers come.
  AnswerHead ReadHead();

  // The next bytes of the body, at most `limit`: first what is left in the
  // buffer, then one block from the connection. Empty once the server has
  // closed. The view lives until the next call.
  std::string_view NextPiece(size_t limit);

  bool Closed() const { return closed_; }

  // Bytes of the answer taken so far: lines with their ends, and pieces.
  int64_t Taken() const { return taken_; }

 private:
  bool Fill();  // appends what the connection gives; false once it is closed
  size_t Receive(char* into, size_t capacity);

  AnswerSource& source_;
  TransferPace pace_;
  size_t lastLineBytes_ = 0;  // what the last ReadLine took, line end included
  int64_t taken_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool closed_ = false;
};

}  // namespace platform
