/*
 * Builds a container with four pages on a visible test window, and checks page order, switching
 * and command reflection. No page shows until an index is set; after that exactly the page at that
 * index does, which the tests read from the real windows as well as from the container.
 */
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "platform/win/page_container.h"
#include "platform/win/panel.h"
#include "tests/win/controls/test_window.h"

using platform::CreatePanel;
using platform::PageContainer;
using platform::ReflectedCommandMessage;

namespace {

constexpr int kPages = 4;

// Gives the visible page's index, -1 for none and -2 for more than one. No test expects -2, so two
// pages showing at once cannot pass.
int VisiblePage(const PageContainer& pages) {
  int shown = -1;
  for (int i = 0; i < pages.PageCount(); ++i) {
    if (!IsWindowVisible(pages.Page(i))) continue;
    if (shown >= 0) return -2;  // more than one
    shown = i;
  }
  return shown;
}

class PageContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // IsWindowVisible is true only when the parents are visible too, so with a hidden host every
    // page would count as hidden.
    ShowWindow(host_.Handle(), SW_SHOWNOACTIVATE);
    pages_ = PageContainer(CreatePanel(host_.Handle(), 0, 0, 200, 100, platform::kPanelWhite));
    for (int i = 0; i < kPages; ++i) pages_.AddPage();
  }

  TestWindow host_;
  PageContainer pages_;
};

TEST_F(PageContainerTest, PagesAreChildrenInIndexOrderWithTheirNumber) {
  std::vector<HWND> children;
  for (HWND c = GetWindow(pages_.Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    children.push_back(c);
  }
  ASSERT_EQ(children.size(), static_cast<size_t>(kPages));
  for (int i = 0; i < kPages; ++i) {
    EXPECT_EQ(children[i], pages_.Page(i));
    // GetPropW gives null for a missing property, so numbering from 1 keeps the first page
    // distinct from a page without a number.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(children[i], L"SetupPageIndex")),
              static_cast<ULONG_PTR>(i + 1));
  }
  EXPECT_EQ(pages_.PageIndex(), -1);
  EXPECT_EQ(VisiblePage(pages_), -1);
}

TEST_F(PageContainerTest, OutOfRangeOrCurrentIndexChangesNothing) {
  // The steps share one container, so each expected value builds on the steps before: after 1,
  // both -1 and 4 leave 1. With four pages the last index is 3.
  const struct {
    int set;
    int expected;
  } steps[] = {
      {1, 1},
      {-1, 1},
      {kPages, 1},
      {1, 1},
      {kPages - 1, kPages - 1},
      {kPages, kPages - 1},
      {kPages - 1, kPages - 1},
      {0, 0},
  };
  for (const auto& step : steps) {
    pages_.SetPageIndex(step.set);
    EXPECT_EQ(pages_.PageIndex(), step.expected) << "after setting " << step.set;
    EXPECT_EQ(VisiblePage(pages_), step.expected) << "after setting " << step.set;
  }
}

// A button on a page hears its own click once, however deep the page lies:
// the directory edit opens its folder browser on that one reflection.
TEST_F(PageContainerTest, ACommandIsReflectedToItsControlOnce) {
  struct Count {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR counter) {
      if (msg == ReflectedCommandMessage()) ++*reinterpret_cast<int*>(counter);
      return DefSubclassProc(hwnd, msg, wp, lp);
    }
  };
  pages_.SetPageIndex(0);
  const struct {
    const char* where;
    HWND parent;
  } places[] = {
      {"on a page", pages_.Page(0)},
      {"on the container", pages_.Handle()},
      {"on a panel in a page", CreatePanel(pages_.Page(0), 0, 0, 100, 50, platform::kPanelWhite)},
  };
  for (const auto& place : places) {
    HWND button = CreateWindowExW(
        0, L"BUTTON", L"...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 20, 20, place.parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), GetModuleHandleW(nullptr), nullptr);
    int reflected = 0;
    SetWindowSubclass(button, Count::Proc, 1, reinterpret_cast<DWORD_PTR>(&reflected));
    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(reflected, 1) << place.where;
    // The subclass holds the address of reflected, a local of this round, so it is removed before
    // that variable goes out of scope.
    RemoveWindowSubclass(button, Count::Proc, 1);
    DestroyWindow(button);
  }
}

}  // namespace
