#pragma once
// The file server a Setup.exe carries: SETUP_SERVER_SCHEME,
// SETUP_SERVER_HOST and SETUP_SERVER_CA_FILE, built in by a generated
// source (cmake/server_setting.cmake), so that a test program can carry
// another server than the build's own.

namespace transfer {

struct ServerSetting {
  const char* scheme;   // "http" or "https"
  const char* host;     // HOST[:PORT]
  const char* rootPem;  // the only trusted root (PEM); "": the system's roots
  const char* rootId;   // for the log: "SHA-256 ..." of the root, or ""
};

const ServerSetting& BuiltInServer();

}  // namespace transfer
