#pragma once
// A stack of page windows that shows exactly one of them. The pages are
// children of the container in index order and carry "SetupPageIndex"
// (index + 1) for the test driver.
#include <windows.h>

#include <vector>

namespace platform {

class PageContainer {
 public:
  PageContainer() = default;
  explicit PageContainer(HWND container) : container_(container) {}

  HWND Handle() const { return container_; }

  // A new, hidden page filling the container.
  HWND AddPage();

  int PageCount() const { return static_cast<int>(pages_.size()); }
  HWND Page(int index) const { return pages_.at(static_cast<size_t>(index)); }

  // -1 until a page has been shown.
  int PageIndex() const { return index_; }

  // An index outside the pages, or the one already shown, changes nothing:
  // the page flow relies on that to stay on the last page.
  void SetPageIndex(int index);

 private:
  HWND container_ = nullptr;
  std::vector<HWND> pages_;
  int index_ = -1;
};

}  // namespace platform
