#pragma once
// Stand-ins for a connection, a destination and the progress handlers,
// recording what the client does with them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/http/answer_reader.h"
#include "platform/http/body_reader.h"
#include "platform/http/http_client.h"
#include "platform/http/output_stream.h"

// Gives `data` in pieces of at most `piece` bytes, then reports the close.
class PieceSource : public platform::AnswerSource {
 public:
  explicit PieceSource(std::string data, size_t piece = 1 << 20)
      : data_(std::move(data)), piece_(piece) {}
  size_t Receive(char* buffer, size_t capacity, int) override {
    const size_t n = std::min({capacity, piece_, data_.size() - at_});
    std::memcpy(buffer, data_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string data_;
  size_t piece_;
  size_t at_ = 0;
};

// A stream in memory that remembers every size it was given.
class MemoryStream : public platform::OutputStream {
 public:
  int64_t Position() const override { return position_; }
  void SetSize(int64_t size) override {
    sizes.push_back(size);
    data.resize(static_cast<size_t>(size));
  }
  size_t Write(const char* bytes, size_t size) override {
    if (writesBeforeFailure == 0) return 0;
    --writesBeforeFailure;
    if (firstWriteAfterSizes < 0) firstWriteAfterSizes = static_cast<int>(sizes.size());
    const size_t end = static_cast<size_t>(position_) + size;
    if (data.size() < end) data.resize(end);
    std::memcpy(&data[static_cast<size_t>(position_)], bytes, size);
    position_ = static_cast<int64_t>(end);
    return size;
  }

  std::string data;
  std::vector<int64_t> sizes;
  int firstWriteAfterSizes = -1;  // how many SetSize calls came before the first write
  int writesBeforeFailure = 1 << 30;

 private:
  int64_t position_ = 0;
};

// The progress events as text: "B<max>" for a begin, "W<count>" for the
// last of a run of work reports, "E" for an end. Every count is kept too.
class EventLog : public platform::WorkObserver {
 public:
  void Bind(platform::HttpClient& client) {
    client.OnWorkBegin = [this](platform::HttpClient& sender, int mode, int32_t max) {
      CheckSender(sender, mode);
      WorkBegin(max);
    };
    client.OnWork = [this](platform::HttpClient& sender, int mode, int32_t count) {
      CheckSender(sender, mode);
      Work(count);
    };
    client.OnWorkEnd = [this](platform::HttpClient& sender, int mode) {
      CheckSender(sender, mode);
      WorkEnd();
    };
    client_ = &client;
  }

  void WorkBegin(int32_t max) override { Add("B" + std::to_string(max)); }
  void Work(int32_t count) override {
    if (!events_.empty() && events_.back()[0] == 'W') events_.pop_back();
    Add("W" + std::to_string(count));
    counts.push_back(count);
  }
  void WorkEnd() override { Add("E"); }

  std::string Text() const {
    std::string text;
    for (const auto& e : events_) text += (text.empty() ? "" : " ") + e;
    return text;
  }

  std::vector<int32_t> counts;
  bool wrongSender = false;

 private:
  void Add(std::string event) { events_.push_back(std::move(event)); }
  void CheckSender(platform::HttpClient& sender, int mode) {
    if (&sender != client_ || mode != platform::HttpClient::kWorkModeRead) wrongSender = true;
  }

  std::vector<std::string> events_;
  platform::HttpClient* client_ = nullptr;
};

// The largest step between two work reports of one run, and whether every
// run counts upwards.
inline int32_t LargestStep(const std::vector<int32_t>& counts) {
  int32_t largest = 0, previous = 0;
  for (int32_t c : counts) {
    largest = std::max(largest, c > previous ? c - previous : c);
    previous = c;
  }
  return largest;
}

// The whole file as it is on disk ("" when there is none).
inline std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}
