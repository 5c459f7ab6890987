#pragma once
// One plain TCP connection over IPv4, with time limits on connecting and on
// waiting for the next bytes. Failures are SetupErrors with the Windows
// Sockets number and text, whatever the platform.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http/answer_reader.h"

class TcpConnection : public ByteSource {
 public:
  // Resolves the host (a dotted address is taken as it is) and connects.
  TcpConnection(const std::string& host, int32_t port, int connectTimeoutMs, int readTimeoutMs);
  ~TcpConnection() override;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  void SendAll(std::string_view data);
  size_t Receive(char* buffer, size_t capacity, int waitMs) override;

 private:
  std::intptr_t socket_;
};
