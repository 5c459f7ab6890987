#include "tests/e2e/driver/message_sender.h"

namespace {
// A generous bound for one handler (a whole installation step); a wizard
// that has not returned by then is hung, and the scenario's own waits fail
// long before.
constexpr UINT kHandlerLimitMs = 10 * 60 * 1000;
}  // namespace

MessageSender::~MessageSender() { Join(); }

void MessageSender::Send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ++*pending_;
  threads_.emplace_back([pending = pending_, hwnd, message, wparam, lparam] {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_NORMAL, kHandlerLimitMs, &result);
    --*pending;
  });
}

void MessageSender::Join() {
  for (auto& thread : threads_) thread.join();
  threads_.clear();
}
