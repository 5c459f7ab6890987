#pragma once
// The body of an answer, framed by its length, by chunks or by the end of
// the connection, with a progress report per body or chunk.
#include <cstdint>
#include <limits>

#include "platform/http/answer_reader.h"
#include "platform/http/http_message.h"
#include "platform/http/output_stream.h"

namespace platform {

// The largest length that a "Content-Length" (a number of 32 bits) or a
// chunk size may announce. A body framed otherwise may not grow beyond it
// either, counted as it comes over the connection: chunk sizes, line ends
// and trailer included.
constexpr int64_t kMaxBodyLength = std::numeric_limits<int32_t>::max();
// What is taken of a body that is thrown away: a broken or hostile server
// can send an error answer without end.
constexpr int64_t kMaxDiscardedBytes = 65536;

class WorkObserver {
 public:
  virtual ~WorkObserver() = default;
  virtual void WorkBegin(int32_t workCountMax) = 0;  // 0 when the length is unknown
  virtual void Work(int32_t workCount) = 0;          // bytes taken in since WorkBegin
  virtual void WorkEnd() = 0;                        // also when reading fails
};

// Reads the body into `dest`, extended first to take each announced length
// and cut back to the bytes written at the end of every body or chunk.
// A body that ends before its announced length raises "Connection Closed
// Gracefully.", keeping what arrived; one that passes kMaxBodyLength, or
// whose trailer holds more lines or bytes than a head may, raises "The
// server's answer body is too large.", keeping what was written.
void ReceiveBody(AnswerReader& reader, const HeaderList& headers, OutputStream& dest,
                 WorkObserver& observer);

// Reads at most kMaxDiscardedBytes of the body, block by block, and keeps
// none of it. What is left of a longer body stays unread, so the connection
// cannot serve another answer.
void DiscardBody(AnswerReader& reader, const HeaderList& headers, WorkObserver& observer);

}  // namespace platform
