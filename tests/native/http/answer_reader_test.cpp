// Reading an answer from the connection: lines, head and body framing.
#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/http/answer_reader.h"
#include "platform/http/body_reader.h"
#include "platform/http/connection.h"
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "tests/native/http/test_support.h"

using platform::AnswerHead;
using platform::AnswerReader;
using platform::AnswerSource;
using platform::Connection;
using platform::DiscardBody;
using platform::HttpClient;
using platform::kReadTimeoutMs;
using platform::OutputStream;
using platform::ReceiveBody;
using platform::SetupError;
using platform::SocketError;

namespace {

std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const SetupError& e) {
    return e.what();
  }
  return "";
}

TEST(AnswerReader, LinesEndAtLfWithOneCrDropped) {
  for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) {
    PieceSource source("one\r\ntwo\nthree\r\r\n\r\n", piece);
    AnswerReader reader(source, kReadTimeoutMs);
    EXPECT_EQ(reader.ReadLine(), "one");
    EXPECT_EQ(reader.ReadLine(), "two");
    EXPECT_EQ(reader.ReadLine(), "three\r");
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_EQ(Message([&] { reader.ReadLine(); }), "Connection Closed Gracefully.");
  }
}

TEST(AnswerReader, LineLimitIs16384Characters) {
  const struct {
    size_t length;
    const char* end;
    const char* error;
  } cases[] = {
      {16384, "\r\n", ""},
      {16384, "\n", ""},
      {16385, "\r\n", "Max line length exceeded."},
      {16385, "\n", "Max line length exceeded."},
      {40000, "", "Max line length exceeded."},
      {100, "", "Connection Closed Gracefully."},
  };
  for (const auto& c : cases) {
    PieceSource source(std::string(c.length, 'x') + c.end, 4096);
    AnswerReader reader(source, kReadTimeoutMs);
    std::string line;
    EXPECT_EQ(Message([&] { line = reader.ReadLine(); }), c.error) << c.length << c.end;
    if (!*c.error) EXPECT_EQ(line.size(), c.length);
  }
}

TEST(AnswerReader, HeadPassesOverContinueAnswers) {
  PieceSource source(
      "HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\n"
      "HTTP/1.1 100 Continue\r\n\r\n"
      "HTTP/1.1 200 OK\r\ncontent-LENGTH:  5 \r\nX-Empty:\r\nno colon here\r\n\r\nhello");
  AnswerReader reader(source, kReadTimeoutMs);
  const AnswerHead head = reader.ReadHead();
  EXPECT_EQ(head.statusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(head.code, 200);
  ASSERT_NE(head.headers.Find("Content-Length"), nullptr);
  EXPECT_EQ(*head.headers.Find("Content-Length"), "5");
  EXPECT_EQ(head.headers.Find("X-A"), nullptr);
  ASSERT_NE(head.headers.Find("x-empty"), nullptr);
  EXPECT_EQ(*head.headers.Find("x-empty"), "");
  EXPECT_EQ(reader.NextPiece(100), "hello");
}

// A head of `bytes` bytes in all, CR LF included, with `lines` header lines.
std::string HeadOf(size_t bytes, size_t lines) {
  std::string head = "HTTP/1.1 200 OK\r\n";
  size_t left = bytes - head.size() - 2;
  for (size_t i = 0; i < lines; ++i) {
    const size_t length = left / (lines - i);  // "X:" and the value, CR LF after
    head += "X:" + std::string(length - 4, 'v') + "\r\n";
    left -= length;
  }
  return head + "\r\n";
}

// A trailer of `bytes` bytes, its empty line included, with `lines` lines.
std::string Trailer(size_t bytes, size_t lines) {
  const size_t statusLine = std::string("HTTP/1.1 200 OK\r\n").size();
  return HeadOf(bytes + statusLine, lines).substr(statusLine);
}

std::string Continues(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "HTTP/1.1 100 Continue\r\n\r\n";
  return out;
}

TEST(AnswerReader, HeadLimits) {
  const char* tooLarge = "The server's answer head is too large.";
  const struct {
    const char* name;
    std::string answer;
    const char* error;
  } cases[] = {
      {"100 header lines", HeadOf(4000, 100), ""},
      {"101 header lines", HeadOf(4000, 101), tooLarge},
      {"65536 bytes", HeadOf(65536, 8), ""},
      {"65537 bytes", HeadOf(65537, 8), tooLarge},
      {"no end in sight", HeadOf(70000, 8).substr(0, 69998), tooLarge},
      {"10 interim answers", Continues(10) + HeadOf(100, 1), ""},
      {"11 interim answers", Continues(11) + HeadOf(100, 1),
       "The server sent too many interim answers."},
  };
  for (const auto& c : cases) {
    PieceSource source(c.answer, 1000);
    AnswerReader reader(source, kReadTimeoutMs);
    AnswerHead head;
    EXPECT_EQ(Message([&] { head = reader.ReadHead(); }), c.error) << c.name;
    if (!*c.error) EXPECT_EQ(head.code, 200) << c.name;
  }
}

// Gives each piece after its delay on a clock of its own; a delay longer
// than the wait the reader allows runs out as the connection's time limit.
class TimedSource : public AnswerSource {
 public:
  struct Piece {
    int64_t delayMs;
    std::string bytes;
  };
  TimedSource(std::vector<Piece> pieces, int64_t& now) : pieces_(std::move(pieces)), now_(now) {}
  size_t Receive(char* buffer, size_t capacity, int waitMs) override {
    if (next_ == pieces_.size()) return 0;
    const Piece& piece = pieces_[next_];
    if (piece.delayMs > waitMs) {
      now_ += waitMs;
      throw SocketError(10060);
    }
    now_ += piece.delayMs;
    const size_t n = std::min(capacity, piece.bytes.size());
    std::memcpy(buffer, piece.bytes.data(), n);
    ++next_;
    return n;
  }

 private:
  std::vector<Piece> pieces_;
  int64_t& now_;
  size_t next_ = 0;
};

// Fewer than 1 KiB in any window ends the transfer, however short each
// pause; the window counts from the request, the head included.
TEST(AnswerReader, KeepsItsPaceOrTimesOut) {
  const int64_t kWindow = 60000;
  const std::string timedOut = "Socket Error # 10060\r\nConnection timed out.";
  const auto answer = [](size_t bodyBytes) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\n\r\n";
  };
  const auto trickle = [&](int64_t firstDelay, size_t pieces, size_t bytes, int64_t delay) {
    std::vector<TimedSource::Piece> script{{firstDelay, answer(pieces * bytes)}};
    for (size_t i = 0; i < pieces; ++i) script.push_back({delay, std::string(bytes, 'b')});
    return script;
  };
  const struct {
    const char* name;
    std::vector<TimedSource::Piece> script;
    const char* error;
    int64_t endsAt;
  } cases[] = {
      {"1024 bytes a window", trickle(0, 5, 1024, kWindow), "", 5 * kWindow},
      {"1023 bytes in 59 s", trickle(0, 5, 1023, kWindow - 1000), timedOut.c_str(), kWindow},
      {"one byte every second", trickle(0, 100, 1, 1000), timedOut.c_str(), kWindow},
      {"whole answer at the window's end", trickle(kWindow, 0, 0, 0), "", kWindow},
      {"whole answer one past", trickle(kWindow + 1, 0, 0, 0), timedOut.c_str(), kWindow},
      {"small answer in time", trickle(30000, 2, 10, 15000), "", kWindow},
      {"small answer late", trickle(30000, 2, 10, 15001), timedOut.c_str(), kWindow},
  };
  for (const auto& c : cases) {
    int64_t now = 0;
    TimedSource source(c.script, now);
    AnswerReader reader(source, kWindow, [&] { return now; });
    MemoryStream stream;
    EventLog events;
    EXPECT_EQ(Message([&] { ReceiveBody(reader, reader.ReadHead().headers, stream, events); }),
              c.error)
        << c.name;
    EXPECT_EQ(now, c.endsAt) << c.name;
  }
}

// The window can run out while the reader is busy elsewhere: what waits in
// the connection by then is still taken, and only a look that finds nothing
// times out. Bytes taken late do not open a new window by themselves.
TEST(AnswerReader, LooksOnceMoreWhenTheWindowHasRunOut) {
  const int64_t kWindow = 60000;
  const std::string timedOut = "Socket Error # 10060\r\nConnection timed out.";
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2048\r\n\r\n";
  const struct {
    const char* name;
    std::vector<TimedSource::Piece> body;  // delays count from the window's end
    const char* error;
    size_t stored;
  } cases[] = {
      {"all of it waiting", {{0, std::string(2048, 'b')}}, "", 2048},
      {"nothing waiting", {{1, std::string(2048, 'b')}}, timedOut.c_str(), 0},
      {"a little waiting, then nothing",
       {{0, std::string(10, 'b')}, {1, std::string(2038, 'b')}},
       timedOut.c_str(),
       10},
  };
  for (const auto& c : cases) {
    int64_t now = 0;
    std::vector<TimedSource::Piece> script{{0, head}};
    script.insert(script.end(), c.body.begin(), c.body.end());
    TimedSource source(script, now);
    AnswerReader reader(source, kWindow, [&] { return now; });
    const AnswerHead answer = reader.ReadHead();
    now += kWindow + 5000;
    MemoryStream stream;
    EventLog events;
    EXPECT_EQ(Message([&] { ReceiveBody(reader, answer.headers, stream, events); }), c.error)
        << c.name;
    EXPECT_EQ(stream.data.size(), c.stored) << c.name;
  }
}

// Hands out `answer` in pieces, each after a wait in which the window
// passes its messages once, as the socket's wait does.
class PassingConnection : public Connection {
 public:
  PassingConnection(std::string answer, size_t piece, std::function<void()> waiting)
      : source_(std::move(answer), piece), waiting_(std::move(waiting)) {}
  void SendAll(std::string_view) override {}
  size_t Receive(char* buffer, size_t capacity, int waitMs) override {
    if (waiting_) waiting_();
    return source_.Receive(buffer, capacity, waitMs);
  }

 private:
  PieceSource source_;
  std::function<void()> waiting_;
};

// A question left open, or the window held by its title bar, for minutes
// during a download: the bytes that came meanwhile are taken, and that time
// does not count against the pace.
TEST(AnswerReader, MessagePassesDoNotCountAgainstThePace) {
  int64_t now = 0;
  int passes = 0;
  HttpClient client;
  client.Clock = [&] { return now; };
  client.ProcessMessages = [&] {
    now += 2 * kReadTimeoutMs;
    ++passes;
  };
  const std::string body(5000, 'b');
  client.Connect = [&](const std::string&, int32_t, int, int,
                       const std::function<void()>& waiting) {
    return std::make_unique<PassingConnection>(
        "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body, 1000, waiting);
  };
  MemoryStream stream;
  EXPECT_EQ(Message([&] { client.Get("http://files.example/molvenar/main.zip", stream); }), "");
  EXPECT_EQ(stream.data, body);
  EXPECT_GE(passes, 6);
}

// A 200 answer with the given header lines (CR LF between them) and body.
std::string Answer(const std::string& headers, const std::string& body) {
  return "HTTP/1.1 200 OK\r\n" + (headers.empty() ? "" : headers + "\r\n") + "\r\n" + body;
}

struct BodyCase {
  const char* name;
  const char* headers;
  std::string body;  // what the server sends after the head
  const char* error;
  std::string stored;
  const char* events;
};

TEST(Body, FramingStorageAndEvents) {
  const BodyCase cases[] = {
      {"length", "Content-Length: 5", "helloEXTRA", "", "hello", "B5 W5 E"},
      {"length zero", "Content-Length: 0", "ignored", "", "", ""},
      {"length zero chunked", "Content-Length: 0\r\nTransfer-Encoding: chunked",
       "2\r\nab\r\n0\r\n\r\n", "", "ab", "B2 W2 E"},
      {"length over chunked", "Content-Length: 4\r\nTransfer-Encoding: chunked",
       "2\r\nab\r\n0\r\n\r\n", "", "2\r\na", "B4 W4 E"},
      {"chunked", "Transfer-Encoding: Chunked",
       "5\r\nHello\r\nB;ext=1\r\n, chunked\r\n\r\n3\r\n!!!\r\n0\r\nTrailer: x\r\n\r\n", "",
       "Hello, chunked\r\n!!!", "B5 W5 E B11 W11 E B3 W3 E"},
      {"chunk size not hex", "Transfer-Encoding: chunked", "zz\r\nHello\r\n0\r\n\r\n",
       "'zz' is not a valid integer value", "", ""},
      {"chunk without its line end", "Transfer-Encoding: chunked", "2\r\nabc\r\n0\r\n\r\n",
       "'c' is not a valid integer value", "ab", "B2 W2 E"},
      {"chunked cut", "Transfer-Encoding: chunked", "5\r\nHello\r\n10\r\nhalf",
       "Connection Closed Gracefully.", "Hellohalf", "B5 W5 E B16 W4 E"},
      {"chunked cut before size", "Transfer-Encoding: chunked", "5\r\nHello\r\n",
       "Connection Closed Gracefully.", "Hello", "B5 W5 E"},
      {"until close", "", "all of it", "", "all of it", "B0 W9 E"},
      {"until close, empty", "", "", "", "", "B0 E"},
      {"negative length", "Content-Length: -5", "abc", "", "abc", "B0 W3 E"},
      {"length not a number", "Content-Length: 5x", "abc", "", "abc", "B0 W3 E"},
      {"length over 32 bits", "Content-Length: 4294967301", "abc", "", "abc", "B0 W3 E"},
      {"short body", "Content-Length: 100", "only ten b", "Connection Closed Gracefully.",
       "only ten b", "B100 W10 E"},
      // The trailer is held to the bounds of a head (the status line aside).
      {"trailer of 100 lines", "Transfer-Encoding: chunked",
       "2\r\nab\r\n0\r\n" + Trailer(4000, 100), "", "ab", "B2 W2 E"},
      {"trailer of 101 lines", "Transfer-Encoding: chunked",
       "2\r\nab\r\n0\r\n" + Trailer(4000, 101), "The server's answer body is too large.", "ab",
       "B2 W2 E"},
      {"trailer of 65536 bytes", "Transfer-Encoding: chunked",
       "2\r\nab\r\n0\r\n" + Trailer(65536, 8), "", "ab", "B2 W2 E"},
      {"trailer of 65537 bytes", "Transfer-Encoding: chunked",
       "2\r\nab\r\n0\r\n" + Trailer(65537, 8), "The server's answer body is too large.", "ab",
       "B2 W2 E"},
  };
  for (const auto& c : cases) {
    PieceSource source(Answer(c.headers, c.body));
    AnswerReader reader(source, kReadTimeoutMs);
    const AnswerHead head = reader.ReadHead();
    MemoryStream stream;
    EventLog events;
    EXPECT_EQ(Message([&] { ReceiveBody(reader, head.headers, stream, events); }), c.error)
        << c.name;
    EXPECT_EQ(stream.data, c.stored) << c.name;
    EXPECT_EQ(events.Text(), c.events) << c.name;
  }
}

TEST(Body, ExtendedBeforeWritingAndCutBackAfter) {
  const struct {
    const char* headers;
    std::string body;
    std::vector<int64_t> sizes;
  } cases[] = {
      {"Content-Length: 5", "hello", {5, 5}},
      {"Content-Length: 100", "short", {100, 5}},
      {"Transfer-Encoding: chunked", "2\r\nab\r\n3\r\ncde\r\n0\r\n\r\n", {2, 2, 5, 5}},
      {"", "until close", {11}},
  };
  for (const auto& c : cases) {
    PieceSource source(Answer(c.headers, c.body));
    AnswerReader reader(source, kReadTimeoutMs);
    const AnswerHead head = reader.ReadHead();
    MemoryStream stream;
    EventLog events;
    Message([&] { ReceiveBody(reader, head.headers, stream, events); });
    EXPECT_EQ(stream.sizes, c.sizes) << c.headers;
    if (*c.headers) EXPECT_EQ(stream.firstWriteAfterSizes, 1) << c.headers;
  }
}

TEST(Body, TakesBytesWithTheHeadFirstThenBlocks) {
  const std::string body(100000, 'b');
  PieceSource source("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + body, 50000);
  AnswerReader reader(source, kReadTimeoutMs);
  const AnswerHead head = reader.ReadHead();
  MemoryStream stream;
  EventLog events;
  ReceiveBody(reader, head.headers, stream, events);
  EXPECT_EQ(stream.data, body);
  ASSERT_FALSE(events.counts.empty());
  // The first piece is what came along with the head.
  EXPECT_EQ(events.counts.front(),
            32768 - static_cast<int32_t>(head.statusLine.size() + 2 + 24 + 2));
  EXPECT_LE(LargestStep(events.counts), 32768);
  EXPECT_EQ(events.counts.back(), 100000);
}

TEST(Body, FailedWriteEndsTheRun) {
  PieceSource source("HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n" + std::string(70000, 'w'));
  AnswerReader reader(source, kReadTimeoutMs);
  const AnswerHead head = reader.ReadHead();
  MemoryStream stream;
  stream.writesBeforeFailure = 1;
  EventLog events;
  EXPECT_EQ(Message([&] { ReceiveBody(reader, head.headers, stream, events); }),
            "Stream write error");
  EXPECT_EQ(stream.sizes.back(), static_cast<int64_t>(stream.data.size()));
  EXPECT_EQ(events.Text().back(), 'E');
}

// Sends each part's text over and over until `bytes` of it went out (for
// ever with kForever), then reports the close; nothing is held in memory,
// so bodies of gigabytes cost little.
class GeneratedSource : public AnswerSource {
 public:
  static constexpr int64_t kForever = -1;
  struct Part {
    std::string unit;
    int64_t bytes;
  };
  explicit GeneratedSource(std::vector<Part> parts) : parts_(std::move(parts)) {}
  size_t Receive(char* buffer, size_t capacity, int) override {
    while (next_ < parts_.size() && at_ == parts_[next_].bytes) {
      ++next_;
      at_ = 0;
    }
    if (next_ == parts_.size()) return 0;
    const Part& part = parts_[next_];
    size_t n = capacity;
    if (part.bytes != kForever) n = static_cast<size_t>(std::min<int64_t>(n, part.bytes - at_));
    if (part.unit.size() == 1) {
      std::memset(buffer, part.unit[0], n);
    } else {
      for (size_t i = 0; i < n; ++i)
        buffer[i] = part.unit[static_cast<size_t>((at_ + static_cast<int64_t>(i)) %
                                                  static_cast<int64_t>(part.unit.size()))];
    }
    at_ += static_cast<int64_t>(n);
    return n;
  }

 private:
  std::vector<Part> parts_;
  size_t next_ = 0;
  int64_t at_ = 0;
};

// Keeps only the position and the size.
class SizeStream : public OutputStream {
 public:
  int64_t Position() const override { return position; }
  void SetSize(int64_t s) override { size = s; }
  size_t Write(const char*, size_t n) override {
    position += static_cast<int64_t>(n);
    size = std::max(size, position);
    return n;
  }
  int64_t position = 0, size = 0;
};

// Header lines (CR LF between them) and the empty line after them.
std::string Lines(const std::string& headers) {
  return (headers.empty() ? "" : headers + "\r\n") + "\r\n";
}

// A body that is thrown away is taken no further than 64 KiB (and the line
// under way), however it is framed and however long it goes on.
TEST(Body, DiscardTakesAtMost64KiB) {
  using Part = GeneratedSource::Part;
  const int64_t forever = GeneratedSource::kForever;
  const struct {
    const char* name;
    const char* headers;
    std::vector<Part> body;
    const char* events;  // where the events tell something short
    const char* error;   // what ends the reading short of the bound, if anything
  } cases[] = {
      {"length", "Content-Length: 70000", {{"d", 70000}}, "B70000 W65536 E", ""},
      {"length at the bound", "Content-Length: 65536", {{"d", 65536}}, "B65536 W65536 E", ""},
      {"until close, endless", "", {{"d", forever}}, "B0 W65536 E", ""},
      {"endless chunks", "Transfer-Encoding: chunked", {{"4\r\nabcd\r\n", forever}}, nullptr, ""},
      {"endless trailer",
       "Transfer-Encoding: chunked",
       {{"0\r\n", 3}, {"X: y\r\n", forever}},
       "",
       ""},
      {"endless trailer line",
       "Transfer-Encoding: chunked",
       {{"0\r\n", 3}, {"y", forever}},
       "",
       "Max line length exceeded."},
  };
  for (const auto& c : cases) {
    const std::string head = "HTTP/1.1 404 Not Found\r\n" + Lines(c.headers);
    std::vector<Part> parts{{head, static_cast<int64_t>(head.size())}};
    parts.insert(parts.end(), c.body.begin(), c.body.end());
    GeneratedSource source(parts);
    AnswerReader reader(source, kReadTimeoutMs);
    const AnswerHead answer = reader.ReadHead();
    const int64_t start = reader.Taken();
    EventLog events;
    EXPECT_EQ(Message([&] { DiscardBody(reader, answer.headers, events); }), c.error) << c.name;
    EXPECT_LE(reader.Taken() - start, 65536 + 16386) << c.name;
    if (c.events) EXPECT_EQ(events.Text(), c.events) << c.name;
    EXPECT_LE(LargestStep(events.counts), 32768) << c.name;
  }
}

// A body without a length may grow as long as a "Content-Length" can
// announce, 2^31 - 1 bytes, counted as it comes: chunk sizes, line ends
// and trailer included. One byte more ends it with its own message,
// keeping what was written.
TEST(Body, CeilingOfABodyWithoutLength) {
  using Part = GeneratedSource::Part;
  const int64_t largest = 2147483647;
  const char* tooLarge = "The server's answer body is too large.";
  // One chunk: its size line, its data, its line end, the last chunk and
  // an empty trailer, 17 bytes besides the data.
  const auto oneChunk = [](int64_t data) {
    char size[16];
    std::snprintf(size, sizeof size, "%08llx\r\n", static_cast<unsigned long long>(data));
    return std::vector<Part>{{size, 10}, {"c", data}, {"\r\n0\r\n\r\n", 7}};
  };
  const struct {
    const char* name;
    const char* headers;
    std::vector<Part> body;
    const char* error;
    int64_t stored;
  } cases[] = {
      {"until close, at the ceiling", "", {{"u", largest}}, "", largest},
      {"until close, one past", "", {{"u", largest + 1}}, tooLarge, largest},
      {"chunked, at the ceiling", "Transfer-Encoding: chunked", oneChunk(largest - 17), "",
       largest - 17},
      {"chunked, one past", "Transfer-Encoding: chunked", oneChunk(largest - 16), tooLarge,
       largest - 16},
  };
  for (const auto& c : cases) {
    const std::string head = "HTTP/1.1 200 OK\r\n" + Lines(c.headers);
    std::vector<Part> parts{{head, static_cast<int64_t>(head.size())}};
    parts.insert(parts.end(), c.body.begin(), c.body.end());
    GeneratedSource source(parts);
    AnswerReader reader(source, kReadTimeoutMs);
    const AnswerHead answer = reader.ReadHead();
    SizeStream stream;
    EventLog events;
    EXPECT_EQ(Message([&] { ReceiveBody(reader, answer.headers, stream, events); }), c.error)
        << c.name;
    EXPECT_EQ(stream.position, c.stored) << c.name;
    EXPECT_EQ(stream.size, c.stored) << c.name;
  }
}

}  // namespace
