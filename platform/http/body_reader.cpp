#include "platform/http/body_reader.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "platform/http/http_errors.h"

namespace platform {

namespace {

constexpr int64_t kUntilClose = -1;

// The body went on beyond its ceiling.
struct PastCeiling {};

// How much of a body may be taken from the connection, counted from where
// it began.
class Ceiling {
 public:
  Ceiling(const AnswerReader& reader, int64_t limit)
      : reader_(reader), start_(reader.Taken()), limit_(limit) {}
  int64_t Left() const { return limit_ - (reader_.Taken() - start_); }
  void Check() const {
    if (Left() < 0) throw PastCeiling{};
  }

 private:
  const AnswerReader& reader_;
  int64_t start_;
  int64_t limit_;
};

// A decimal number of 32 bits, optionally signed; false when it is not one.
bool ParseInt32(std::string_view text, int64_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    if (n > kMaxBodyLength + (negative ? 1 : 0)) return false;
  }
  value = negative ? -n : n;
  return true;
}

// Hexadecimal up to kMaxBodyLength; extensions after ";" are ignored.
bool ParseChunkSize(std::string_view line, int64_t& size) {
  line = Trim(line.substr(0, line.find(';')));
  if (line.empty()) return false;
  int64_t n = 0;
  for (char c : line) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    n = n * 16 + digit;
    if (n > kMaxBodyLength) return false;
  }
  size = n;
  return true;
}

int32_t Saturated(int64_t count) {
  return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

// Reads `length` bytes, or until the server closes for kUntilClose, as one
// run of progress events; never beyond the ceiling.
void ReadRun(AnswerReader& reader, int64_t length, OutputStream& dest, WorkObserver& observer,
             const Ceiling& ceiling) {
  observer.WorkBegin(length == kUntilClose ? 0 : Saturated(length));
  int64_t taken = 0;
  try {
    if (length != kUntilClose) dest.SetSize(dest.Position() + length);
    while (length == kUntilClose || taken < length) {
      const int64_t left = ceiling.Left();
      if (left <= 0) {
        // At the ceiling only a body that ends here may go on; one byte
        // more, not kept, tells.
        if (length != kUntilClose || !reader.NextPiece(1).empty()) throw PastCeiling{};
        break;
      }
      const size_t want = static_cast<size_t>(
          std::min(left, length == kUntilClose ? int64_t{kBlockSize} : length - taken));
      const std::string_view piece = reader.NextPiece(want);
      if (piece.empty()) {
        if (length == kUntilClose) break;
        throw ConnectionClosedGracefully();
      }
      if (dest.Write(piece.data(), piece.size()) != piece.size()) throw StreamWriteError();
      taken += static_cast<int64_t>(piece.size());
      observer.Work(Saturated(taken));
    }
    dest.SetSize(dest.Position());
  } catch (...) {
    // Keep what arrived, without the room reserved for the rest; the first
    // error is the one to report.
    try {
      dest.SetSize(dest.Position());
    } catch (const SetupError&) {
    }
    observer.WorkEnd();
    throw;
  }
  observer.WorkEnd();
}

void ReadChunks(AnswerReader& reader, OutputStream& dest, WorkObserver& observer,
                const Ceiling& ceiling) {
  for (;;) {
    const std::string sizeLine = reader.ReadLine();
    ceiling.Check();
    int64_t size = 0;
    if (!ParseChunkSize(sizeLine, size)) throw InvalidInteger(sizeLine);
    if (size == 0) break;
    ReadRun(reader, size, dest, observer, ceiling);
    const std::string end = reader.ReadLine();
    ceiling.Check();
    if (!end.empty()) throw InvalidInteger(end);
  }
  // The trailer section, up to its empty line, carries nothing we use; it
  // is held to the bounds of a head.
  const int64_t start = reader.Taken();
  for (size_t lines = 0;;) {
    const bool end = reader.ReadLine().empty();
    ceiling.Check();
    if (reader.Taken() - start > int64_t{kMaxHeadBytes}) throw PastCeiling{};
    if (end) break;
    if (++lines > kMaxHeaderLines) throw PastCeiling{};
  }
}

bool IsChunked(const std::string* coding) {
  if (!coding) return false;
  std::string lower(*coding);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("chunked") != std::string::npos;
}

void ReadBody(AnswerReader& reader, const HeaderList& headers, OutputStream& dest,
              WorkObserver& observer, int64_t limit) {
  const Ceiling ceiling(reader, limit);
  int64_t length = kUntilClose;
  const std::string* contentLength = headers.Find("Content-Length");
  const bool hasLength = contentLength && ParseInt32(Trim(*contentLength), length) && length >= 0;
  if (hasLength && length > 0) return ReadRun(reader, length, dest, observer, ceiling);
  if (IsChunked(headers.Find("Transfer-Encoding")))
    return ReadChunks(reader, dest, observer, ceiling);
  if (!hasLength) ReadRun(reader, kUntilClose, dest, observer, ceiling);
}

}  // namespace

void ReceiveBody(AnswerReader& reader, const HeaderList& headers, OutputStream& dest,
                 WorkObserver& observer) {
  try {
    ReadBody(reader, headers, dest, observer, kMaxBodyLength);
  } catch (const PastCeiling&) {
    throw AnswerBodyTooLarge();
  }
}

void DiscardBody(AnswerReader& reader, const HeaderList& headers, WorkObserver& observer) {
  NullStream nothing;
  try {
    ReadBody(reader, headers, nothing, observer, kMaxDiscardedBytes);
  } catch (const PastCeiling&) {
  }
}

}  // namespace platform
