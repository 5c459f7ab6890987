#pragma once
// One plain TCP connection over IPv4, with time limits on connecting and on
// waiting for the next bytes. Failures are SetupErrors with the Windows
// Sockets number and text, whatever the platform.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/http/connection.h"

namespace platform {

// No wait for the network holds the caller longer than this between two
// runs of its `waiting`: a window that answers within twice this never looks
// hung.
constexpr int kWaitSliceMs = 100;

class TcpConnection : public Connection {
 public:
  // Resolves the host (a dotted address is taken as it is) and connects.
  // Waits are cut into slices of kWaitSliceMs with `waiting` run between
  // them: on Windows every wait (the lookup, the connect, the next bytes),
  // elsewhere the wait for the next bytes; time spent in `waiting` does not
  // count against a wait. How long to wait for the next bytes is the
  // reader's to say, per Receive; readTimeoutMs bounds each single send and
  // receive of the socket.
  TcpConnection(const std::string& host, int32_t port, int connectTimeoutMs, int readTimeoutMs,
                std::function<void()> waiting = nullptr);
  ~TcpConnection() override;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  void SendAll(std::string_view data) override;
  size_t Receive(char* buffer, size_t capacity, int waitMs) override;

 private:
  std::intptr_t socket_;
  std::function<void()> waiting_;
};

}  // namespace platform
