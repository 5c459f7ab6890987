// BSD sockets, with their errors renumbered as Windows Sockets numbers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/http/http_errors.h"
#include "platform/http/tcp_connection.h"

namespace platform {

namespace {

struct ErrnoMapping {
  int error;
  int wsa;
};

// Windows Sockets took its numbers from BSD, 10000 higher; the errno values
// of this system differ, so they are mapped by name.
constexpr ErrnoMapping kErrnoToWsa[] = {
    {EINTR, 10004},           {EBADF, 10009},        {EACCES, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},       {EMFILE, 10024},
    {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},  {EALREADY, 10037},
    {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},        {ENETUNREACH, 10051},  {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {EPIPE, 10054},
    {ENOBUFS, 10055},         {EISCONN, 10056},      {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},    {ELOOP, 10062},        {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},
};

NetworkError SocketErrorFromErrno(int error) {
  for (const auto& m : kErrnoToWsa)
    if (m.error == error) return SocketError(m.wsa);
  return SocketError(error);
}

in_addr Resolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    throw SocketError(kSocketHostNotFound);
  const in_addr address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return address;
}

void ConnectWithin(int fd, const sockaddr_in& address, int timeoutMs) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) throw SocketErrorFromErrno(errno);
    pollfd waiting{fd, POLLOUT, 0};
    int ready;
    do ready = poll(&waiting, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) throw SocketError(kSocketTimedOut);
    if (ready < 0) throw SocketErrorFromErrno(errno);
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) throw SocketErrorFromErrno(error);
  }
  fcntl(fd, F_SETFL, flags);
}

// The wait for the next bytes in slices, as on Windows, so the tools and the
// tests see the caller's `waiting` run the same way. False when the limit
// ran out.
bool WaitForData(int fd, int limitMs, const std::function<void()>& waiting) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    // Once the time is up the socket is still looked at once.
    const bool last = spent >= limitMs;
    pollfd readable{fd, POLLIN, 0};
    const int n =
        poll(&readable, 1,
             last ? 0 : static_cast<int>(std::min<long long>(kWaitSliceMs, limitMs - spent)));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) throw SocketErrorFromErrno(errno);
    if (last) return false;
    if (n == 0 && waiting) {
      // Time in the caller's pass is not the server's.
      const auto before = std::chrono::steady_clock::now();
      waiting();
      start += std::chrono::steady_clock::now() - before;
    }
  }
}

}  // namespace

// The name lookup and the connect are not cut into slices here: no window
// waits on them in the native build.
TcpConnection::TcpConnection(const std::string& host, int32_t port, int connectTimeoutMs,
                             int readTimeoutMs, std::function<void()> waiting)
    : waiting_(std::move(waiting)) {
  const in_addr resolved = Resolve(host);
  if (port < 0 || port > 65535) throw SocketError(kSocketAddressNotAvailable);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw SocketErrorFromErrno(errno);
  socket_ = fd;
  try {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr = resolved;
    ConnectWithin(fd, address, connectTimeoutMs);
    const timeval limit{readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  } catch (...) {
    close(fd);
    throw;
  }
}

TcpConnection::~TcpConnection() { close(static_cast<int>(socket_)); }

void TcpConnection::SendAll(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = send(static_cast<int>(socket_), data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw errno == EAGAIN || errno == EWOULDBLOCK ? SocketError(kSocketTimedOut)
                                                    : SocketErrorFromErrno(errno);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

size_t TcpConnection::Receive(char* buffer, size_t capacity, int waitMs) {
  if (!WaitForData(static_cast<int>(socket_), waitMs, waiting_)) throw SocketError(kSocketTimedOut);
  for (;;) {
    const ssize_t n = recv(static_cast<int>(socket_), buffer, capacity, 0);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    // The receive time limit shows as "would block".
    throw errno == EAGAIN || errno == EWOULDBLOCK ? SocketError(kSocketTimedOut)
                                                  : SocketErrorFromErrno(errno);
  }
}

}  // namespace platform
