// Every case of the scripted server against the client: each case file says
// in its "#: expect" lines (see tests/support/server_case.h) what one fetch
// of it must end with, and this test fetches each once and compares. A case
// played as a series answers this fetch with its first answer; the test
// runs under a server of its own, so the other tests still meet each series
// from its start.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/error.h"
#include "platform/http/http_client.h"
#include "tests/native/http/scripted_server.h"
#include "tests/native/http/test_support.h"
#include "tests/support/server_case.h"

using platform::HttpClient;
using platform::SetupError;

namespace {

TEST(ServerCases, EachCaseEndsAsItsFileSays) {
  ASSERT_NE(scripted_server::Port(), 0) << "run through tests/server/with-server";
  const auto cases = tests::ReadServerCases();
  ASSERT_FALSE(cases.empty()) << tests::ServerCasesFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.faults.empty()) << "unreadable: " << c.faults.front();
    // A case without its expectations would pass unchecked.
    EXPECT_TRUE(c.hasCode) << "no \"#: expect code\" line";
    HttpClient client;
    client.ReadTimeout = 400;
    MemoryStream stream;
    EventLog events;
    events.Bind(client);
    std::string error;
    try {
      client.Get(scripted_server::CaseUrl(c.name), stream);
    } catch (const SetupError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(client.ResponseCode(), c.code);
    if (!c.storedVaries) EXPECT_EQ(stream.data, c.stored);
    if (c.hasEvents) EXPECT_EQ(events.Text(), c.events);
    EXPECT_FALSE(events.wrongSender);
  }
}

}  // namespace
