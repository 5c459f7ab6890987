/*
 * Cuts a byte stream into head lines and body pieces. The unread bytes lie between begin_ and end_
 * in one buffer that both share, so body bytes that arrived with the head are handed out first by
 * NextPiece. ReadHead must therefore run before the body is read. Receive feeds the pace with
 * every arrival, and closed_, once set, stops further receiving.
 */
#include "platform/http/answer_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/http/http_errors.h"
#include "platform/http/http_message.h"

namespace platform {

namespace {

constexpr int kContinue = 100;

}  // namespace

AnswerReader::AnswerReader(AnswerSource& source, int windowMs, TransferPace::Clock clock)
    : source_(source), pace_(windowMs, std::move(clock)), buffer_(new char[kBlockSize]) {}

size_t AnswerReader::Receive(char* into, size_t capacity) {
  // A window that has run out still gets its last look (a wait of 0): the
  // source throws the time-out only when that finds nothing.
  const size_t n = source_.Receive(into, capacity, pace_.WaitLimit());
  pace_.Arrived(n);
  return n;
}

bool AnswerReader::Fill() {
  if (closed_) return false;
  // Moving the unread bytes to the front frees the room behind them. ReadLine comes here with at
  // most 16385 of them, so at least 16383 bytes of the block stay free.
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const size_t n = Receive(buffer_.get() + end_, kBlockSize - end_);
  if (n == 0) closed_ = true;
  end_ += n;
  return n > 0;
}

std::string AnswerReader::ReadLine() {
  size_t scanned = 0;
  for (;;) {
    const char* start = buffer_.get() + begin_;
    const auto* lf =
        static_cast<const char*>(std::memchr(start + scanned, '\n', end_ - begin_ - scanned));
    if (lf) {
      size_t length = static_cast<size_t>(lf - start);
      const size_t consumed = length + 1;
      if (length > 0 && start[length - 1] == '\r') --length;
      // Checked here as well, since a single receive can bring an overlong line together with its
      // LF.
      if (length > kMaxLineLength) throw MaxLineLengthExceeded();
      std::string line(start, length);
      begin_ += consumed;
      taken_ += static_cast<int64_t>(consumed);
      lastLineBytes_ = consumed;
      return line;
    }
    // Counted from begin_, so it still holds after Fill has moved the bytes, and no byte is
    // searched twice.
    scanned = end_ - begin_;
    // A line within the limit, with its CR, fits before its LF.
    if (scanned > kMaxLineLength + 1) throw MaxLineLengthExceeded();
    if (!Fill()) throw ConnectionClosedGracefully();
  }
}

AnswerHead AnswerReader::ReadHead() {
  for (int interim = 0;; ++interim) {
    // Ten interim answers may precede the final one; an eleventh ends the loop here.
    if (interim > kMaxInterimAnswers) throw TooManyInterimAnswers();
    AnswerHead head;
    head.statusLine = ReadLine();
    head.code = StatusCodeOf(head.statusLine);
    size_t bytes = lastLineBytes_, lines = 0;
    for (std::string line = ReadLine();; line = ReadLine()) {
      bytes += lastLineBytes_;
      if (bytes > kMaxHeadBytes) throw AnswerHeadTooLarge();
      if (line.empty()) break;
      if (++lines > kMaxHeaderLines) throw AnswerHeadTooLarge();
      head.headers.AddLine(line);
    }
    if (head.code != kContinue) return head;
  }
}

std::string_view AnswerReader::NextPiece(size_t limit) {
  if (begin_ == end_) {
    begin_ = end_ = 0;
    if (closed_) return {};
    // Asks for no more than the limit, so bytes beyond what the caller wants stay in the
    // connection.
    end_ = Receive(buffer_.get(), std::min(limit, kBlockSize));
    if (end_ == 0) {
      closed_ = true;
      return {};
    }
  }
  const size_t n = std::min(limit, end_ - begin_);
  const std::string_view piece(buffer_.get() + begin_, n);
  begin_ += n;
  taken_ += static_cast<int64_t>(n);
  return piece;
}

}  // namespace platform
