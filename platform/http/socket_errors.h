#pragma once
// The socket layer's failures, numbered as Windows Sockets numbers them on
// every platform, so the user sees the same message wherever it runs.

// Numbers the client itself reports, besides those the socket layer gives.
constexpr int kSocketAddressNotAvailable = 10049;  // a port outside 0..65535
constexpr int kSocketTimedOut = 10060;             // a time limit ran out
constexpr int kSocketHostNotFound = 11001;         // name resolution failed

// The text for a Windows Sockets number, or nullptr for a number without one.
const char* SocketErrorText(int code);
