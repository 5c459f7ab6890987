#pragma once
// Waiting for the network without holding up the window of the waiting
// thread: each wait is cut into slices, and the caller's `waiting` runs
// between them, so the window repaints and takes clicks. Windows only.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <functional>
#include <string>

#include "platform/http/tcp_connection.h"

namespace platform {

enum class SocketWait { kData, kConnected };
enum class WaitResult { kReady, kFailed, kTimedOut };

// Waits until s has data (or the peer closed), or until a connect on it has
// ended, for at most limitMs, not counting the time spent in `waiting`; a
// limit of 0 only looks. kFailed only for a connect that failed.
// Throws SocketError when the wait itself fails.
WaitResult WaitForSocket(SOCKET s, SocketWait what, int limitMs,
                         const std::function<void()>& waiting);

// getaddrinfo on a helper thread, waited for in slices. Its result.
int GetAddrInfoWaiting(const std::string& host, const addrinfo& hints, addrinfo** found,
                       const std::function<void()>& waiting);

}  // namespace platform
