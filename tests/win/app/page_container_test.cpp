/*
 * Checks that a page container shows one page at most and that its index agrees with what is
 * visible. Each test starts from a container with kPages pages of which none is current.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/page_container.h"
#include "platform/win/panel.h"
#include "tests/win/app/test_window.h"

namespace {

constexpr int kPages = 4;

// Gives -1 for no visible page and -2 for several, so a comparison with the index also fails when
// an old page stays shown.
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
    // IsWindowVisible is false for a child of a hidden window; without this VisiblePage would give
    // -1 throughout.
    ShowWindow(host_.Handle(), SW_SHOWNOACTIVATE);
    pages_ = PageContainer(CreatePanel(host_.Handle(), 0, 0, 200, 100, kPanelWhite));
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
    // The stored number is the index plus one, so page 0 differs from the null GetPropW gives for
    // a missing property.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(children[i], L"SetupPageIndex")),
              static_cast<ULONG_PTR>(i + 1));
  }
  EXPECT_EQ(pages_.PageIndex(), -1);
  EXPECT_EQ(VisiblePage(pages_), -1);
}

TEST_F(PageContainerTest, OutOfRangeOrCurrentIndexChangesNothing) {
  const struct {
    int set;
    int expected;
  } steps[] = {
      {1, 1}, {-1, 1}, {kPages, 1}, {1, 1}, {kPages - 1, kPages - 1},
      {kPages, kPages - 1}, {kPages - 1, kPages - 1}, {0, 0},
  };
  // Each step builds on the one before: after 1, setting -1 or 4 must leave page 1 shown.
  for (const auto& step : steps) {
    pages_.SetPageIndex(step.set);
    EXPECT_EQ(pages_.PageIndex(), step.expected) << "after setting " << step.set;
    EXPECT_EQ(VisiblePage(pages_), step.expected) << "after setting " << step.set;
  }
}

}  // namespace
