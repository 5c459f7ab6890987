// Winsock: its error numbers are the ones the user sees.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/http/http_errors.h"
#include "platform/http/socket_wait.h"
#include "platform/http/tcp_connection.h"

namespace platform {

namespace {

// The static makes WSAStartup run once, even with several threads connecting at the same time. If
// it throws, the static stays uninitialised and the next connection tries again.
void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    const int error = WSAStartup(MAKEWORD(2, 2), &data);
    if (error != 0) throw SocketError(error);
    return true;
  }();
  (void)started;
}

in_addr Resolve(const std::string& host, const std::function<void()>& waiting) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (GetAddrInfoWaiting(host, hints, &found, waiting) != 0 || !found)
    throw SocketError(kSocketHostNotFound);
  // Only the first address found is used, and it is copied out before the list that holds it is
  // freed.
  const in_addr address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return address;
}

void SetBlocking(SOCKET s, bool blocking) {
  u_long nonBlocking = blocking ? 0 : 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
}

// The socket is made non-blocking so that connect returns at once and the time limit can be kept
// by WaitForSocket. Blocking mode comes back only on success; after a throw the constructor closes
// the socket anyway.
void ConnectWithin(SOCKET s, const sockaddr_in& address, int timeoutMs,
                   const std::function<void()>& waiting) {
  SetBlocking(s, false);
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) throw SocketError(error);
    const WaitResult ended = WaitForSocket(s, SocketWait::kConnected, timeoutMs, waiting);
    if (ended == WaitResult::kTimedOut) throw SocketError(kSocketTimedOut);
    if (ended == WaitResult::kFailed) {
      int soError = 0;
      int size = sizeof soError;
      getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
      // The wait tells only that the connect failed; the reason is read from the socket, with
      // "refused" standing in when it gives 0.
      throw SocketError(soError != 0 ? soError : WSAECONNREFUSED);
    }
  }
  SetBlocking(s, true);
}

}  // namespace

TcpConnection::TcpConnection(const std::string& host, int32_t port, int connectTimeoutMs,
                             int readTimeoutMs, std::function<void()> waiting)
    : waiting_(std::move(waiting)) {
  StartWinsock();
  const in_addr resolved = Resolve(host, waiting_);
  // Checked before the cast to 16 bits, which would turn 65616 into port 80. The lookup comes
  // first, so an unknown host is reported ahead of a bad port.
  if (port < 0 || port > 65535) throw SocketError(kSocketAddressNotAvailable);
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) throw SocketError(WSAGetLastError());
  socket_ = static_cast<std::intptr_t>(s);
  try {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr = resolved;
    ConnectWithin(s, address, connectTimeoutMs, waiting_);
    // Winsock takes these limits as a DWORD of milliseconds, not as a timeval.
    const DWORD limit = static_cast<DWORD>(readTimeoutMs);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the socket must be
    // closed here.
    closesocket(s);
    throw;
  }
}

TcpConnection::~TcpConnection() { closesocket(static_cast<SOCKET>(socket_)); }

void TcpConnection::SendAll(std::string_view data) {
  const SOCKET s = static_cast<SOCKET>(socket_);
  while (!data.empty()) {
    const int n = send(s, data.data(), static_cast<int>(data.size()), 0);
    if (n == SOCKET_ERROR) throw SocketError(WSAGetLastError());
    // send may take only part of the data; the rest goes out in the next round.
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// Once the wait reports the socket ready, recv has bytes to hand over or returns 0 because the
// peer has closed; that 0 is passed on to the caller, not thrown.
size_t TcpConnection::Receive(char* buffer, size_t capacity, int waitMs) {
  if (WaitForSocket(static_cast<SOCKET>(socket_), SocketWait::kData, waitMs, waiting_) ==
      WaitResult::kTimedOut)
    throw SocketError(kSocketTimedOut);
  const int n = recv(static_cast<SOCKET>(socket_), buffer, static_cast<int>(capacity), 0);
  if (n == SOCKET_ERROR) throw SocketError(WSAGetLastError());
  return static_cast<size_t>(n);
}

}  // namespace platform
