#pragma once
// The scripted loopback server that tests/server/with-server starts around
// this test program, and the request heads it records.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scripted_server {

inline int Port() {
  const char* port = std::getenv("HTTP_TEST_PORT");
  return port ? std::atoi(port) : 0;
}

// The address at which the server answers with tests/server/cases/NAME.case.
inline std::string CaseUrl(const std::string& name) {
  return "http://127.0.0.1:" + std::to_string(Port()) + "/molvenar/" + name;
}

struct Request {
  int connection;
  std::string head;
};

inline std::vector<Request> Requests() {
  const char* path = std::getenv("HTTP_TEST_LOG");
  std::ifstream in(path ? path : "", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string log = all.str();
  const std::string mark = "=== connection ";
  std::vector<Request> requests;
  for (size_t at = log.find(mark); at != std::string::npos;) {
    const size_t line = log.find('\n', at);
    const size_t next = log.find(mark, line);
    requests.push_back({std::atoi(log.c_str() + at + mark.size()),
                        log.substr(line + 1, next == std::string::npos ? next : next - line - 1)});
    at = next;
  }
  return requests;
}

}  // namespace scripted_server
