#include "platform/win/page_container.h"

#include "platform/win/panel.h"

namespace platform {

HWND PageContainer::AddPage() {
  RECT r;
  GetClientRect(container_, &r);
  HWND page = CreatePanel(container_, 0, 0, r.right, r.bottom, kPanelWhite);
  ShowWindow(page, SW_HIDE);
  pages_.push_back(page);
  SetPropW(page, L"SetupPageIndex",
           reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(pages_.size())));
  return page;
}

void PageContainer::SetPageIndex(int index) {
  if (index < 0 || index >= PageCount() || index == index_) return;
  HWND shown = index_ >= 0 ? Page(index_) : nullptr;
  ShowWindow(Page(index), SW_SHOW);
  if (shown) {
    // Keyboard focus must not stay on a control that is about to vanish;
    // the container keeps it until the user moves on.
    HWND focus = GetFocus();
    const bool focusWasOnPage = focus && IsChild(shown, focus);
    ShowWindow(shown, SW_HIDE);
    if (focusWasOnPage) SetFocus(container_);
  }
  index_ = index;
}

}  // namespace platform
