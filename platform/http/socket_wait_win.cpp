#include "platform/http/socket_wait.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "platform/http/http_errors.h"

namespace platform {

WaitResult WaitForSocket(SOCKET s, SocketWait what, int limitMs,
                         const std::function<void()>& waiting) {
  ULONGLONG start = GetTickCount64();
  for (;;) {
    // Once the time is up the socket is still looked at once, so a time-out
    // always means that nothing came.
    const ULONGLONG spent = GetTickCount64() - start;
    const bool last = spent >= static_cast<ULONGLONG>(limitMs);
    const int slice = last ? 0
                           : static_cast<int>(std::min<ULONGLONG>(
                                 kWaitSliceMs, static_cast<ULONGLONG>(limitMs) - spent));
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    timeval limit{slice / 1000, (slice % 1000) * 1000};
    const bool connecting = what == SocketWait::kConnected;
    const int n = select(0, connecting ? nullptr : &ready, connecting ? &ready : nullptr,
                         connecting ? &failed : nullptr, &limit);
    if (n < 0) throw SocketError(WSAGetLastError());
    if (n > 0) return connecting && FD_ISSET(s, &failed) ? WaitResult::kFailed : WaitResult::kReady;
    if (last) return WaitResult::kTimedOut;
    if (waiting) {
      // A question or a move of the window in the pass is the user's time,
      // not the server's.
      const ULONGLONG before = GetTickCount64();
      waiting();
      start += GetTickCount64() - before;
    }
  }
}

int GetAddrInfoWaiting(const std::string& host, const addrinfo& hints, addrinfo** found,
                       const std::function<void()>& waiting) {
  // The lookup cannot be cut into slices itself; it runs beside the window's
  // thread, which waits for it and goes on passing messages.
  auto lookup = std::async(std::launch::async, [host, hints, found] {
    return getaddrinfo(host.c_str(), nullptr, &hints, found);
  });
  while (lookup.wait_for(std::chrono::milliseconds(kWaitSliceMs)) != std::future_status::ready)
    if (waiting) waiting();
  return lookup.get();
}

}  // namespace platform
