#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/messages.h"
#include "platform/base/error.h"
#include "platform/i18n/translate.h"
#include "tests/win/app/dialog_watcher.h"
#include "tests/win/controls/test_window.h"

using platform::DefaultAnswer;
using platform::InitTranslation;
using platform::SetupError;

using app::AskConfirmation;
using app::CancelQuestion;
using app::RunHandler;
using app::SetApplicationTitle;
using app::SetMainWindow;
using app::ShowErrorMessage;

namespace {

class MessagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitTranslation();  // no catalogue beside the tests: texts stay Dutch
    SetApplicationTitle("Setup");
  }
};

TEST_F(MessagesTest, CancelQuestionIsTwoLinesJoinedByCarriageReturn) {
  EXPECT_EQ(CancelQuestion(), "De installatie is niet voltooid.\rBent u zeker ?");
}

TEST_F(MessagesTest, ConfirmationIsYesOnlyWhenYesIsChosen) {
  const struct {
    const char* how;
    DialogAnswer answer;
    bool yes;
  } cases[] = {
      {"Yes", PressButton(L"&Yes"), true},
      {"No", PressButton(L"&No"), false},
      {"Escape", PressEscape(), false},
      {"close box", CloseBox(), false},
  };
  for (const auto& c : cases) {
    DialogWatcher watcher(c.answer);
    const bool answer = AskConfirmation("Eerste regel\rTweede regel");
    const SeenDialog seen = watcher.Result();
    ASSERT_TRUE(seen.found) << c.how;
    EXPECT_EQ(answer, c.yes) << c.how;
    EXPECT_EQ(seen.caption, L"WAARSCHUWING");
    EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"Eerste regel\rTweede regel"});
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"&Yes", L"&No"}));
    EXPECT_EQ(seen.defaultButton, L"&Yes");
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_QUESTION));
  }
}

// A question whose Yes destroys data: Enter answers No.
TEST_F(MessagesTest, ConfirmationWithNoByDefault) {
  const struct {
    const char* how;
    DialogAnswer answer;
    bool yes;
  } cases[] = {
      {"Enter", PressEnter(), false},
      {"Escape", PressEscape(), false},
      {"Yes", PressButton(L"&Yes"), true},
  };
  for (const auto& c : cases) {
    DialogWatcher watcher(c.answer);
    const bool answer = AskConfirmation("Vervangen?", DefaultAnswer::kNo);
    const SeenDialog seen = watcher.Result();
    ASSERT_TRUE(seen.found) << c.how;
    EXPECT_EQ(answer, c.yes) << c.how;
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"&Yes", L"&No"}));
    EXPECT_EQ(seen.defaultButton, L"&No");
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_QUESTION));
  }
}

// The error boxes: owned by the main window, with the error icon; the
// installation steps' box also stays above every other window.
class ErrorBoxTest : public MessagesTest {
 protected:
  void SetUp() override { SetMainWindow(main_.Handle()); }
  void TearDown() override { SetMainWindow(nullptr); }
  TestWindow main_;
};

TEST_F(ErrorBoxTest, ErrorEscapingAHandlerIsShownAndTheApplicationGoesOn) {
  DialogWatcher watcher(PressButton(L"OK"));
  EXPECT_NO_THROW(RunHandler([] { throw SetupError("Schijf vol"); }));
  const SeenDialog seen = watcher.Result();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, L"Setup");
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"Schijf vol."});
  EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_EQ(seen.owner, main_.Handle());
}

TEST_F(ErrorBoxTest, ErrorMessageIsShownUnchangedSystemModalWithTheErrorIcon) {
  DialogWatcher watcher(PressButton(L"OK"));
  ShowErrorMessage("HTTP Error:404: Not Found");
  const SeenDialog seen = watcher.Result();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, L"Setup");
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"HTTP Error:404: Not Found"});
  EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_TRUE(seen.topmost) << "not system-modal";
  EXPECT_EQ(seen.owner, main_.Handle());
}

}  // namespace
