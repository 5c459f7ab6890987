#pragma once
// The body of an answer, framed by its length, by chunks or by the end of
// the connection, with a progress report per body or chunk.
#include <cstdint>

#include "platform/http/answer_reader.h"
#include "platform/http/header_list.h"
#include "platform/http/output_stream.h"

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
// Gracefully.", keeping what arrived.
void ReceiveBody(AnswerReader& reader, const HeaderList& headers, OutputStream& dest,
                 WorkObserver& observer);

// Reads the body block by block and keeps none of it.
void DiscardBody(AnswerReader& reader, const HeaderList& headers, WorkObserver& observer);
