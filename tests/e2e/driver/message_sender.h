#pragma once
// Actions on the wizard are sent from worker threads: a click may run a
// handler that opens a modal box or works for minutes, and the driver must
// stay free to read the screen and answer the box meanwhile.
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class MessageSender {
 public:
  MessageSender() = default;
  MessageSender(const MessageSender&) = delete;
  MessageSender& operator=(const MessageSender&) = delete;
  ~MessageSender();

  // Starts sending; returns at once.
  void Send(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  // True while any sent message has not yet returned.
  bool Busy() const { return *pending_ > 0; }
  // Waits for the threads of sends that have returned or failed; those
  // still blocked in a wizard that has been killed return promptly.
  void Join();

 private:
  std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
  std::vector<std::thread> threads_;
};
