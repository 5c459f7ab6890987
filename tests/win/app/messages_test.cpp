/*
 * Shows real message boxes and checks their texts, buttons, icon and owner, and what the calling
 * function makes of each answer. A call that shows a box returns only once the box is answered, so
 * each of these tests first starts a DialogWatcher, then makes the call, then takes the watcher's
 * result. MessagesTest sets the language and the application title; ErrorBoxTest adds a main
 * window to own the boxes. The first tests compare only the composed question texts and show
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/run/application.h"
#include "app/run/messages.h"
#include "app/run/user_dialogue.h"
#include "platform/base/error.h"
#include "platform/i18n/translate.h"
#include "tests/win/app/dialog_watcher.h"
#include "tests/win/controls/test_window.h"

using platform::DefaultAnswer;
using platform::InitTranslation;
using platform::SetupError;

using app::AskConfirmation;
using app::AskRetry;
using app::CancelQuestion;
using app::FilesInUseQuestion;
using app::RunHandler;
using app::SetApplicationTitle;
using app::SetMainWindow;

namespace {

class MessagesTest : public ::testing::Test {
 protected:
  // Runs once before each suite, that of ErrorBoxTest included, which inherits it; the title set
  // here is the caption the error boxes are later expected to have.
  static void SetUpTestSuite() {
    InitTranslation();  // no catalogue beside the tests: texts stay Dutch
    SetApplicationTitle("Setup");
  }
};

TEST_F(MessagesTest, CancelQuestionIsTwoLinesJoinedByCarriageReturn) {
  EXPECT_EQ(CancelQuestion(), "De installatie is niet voltooid.\rBent u zeker ?");
}

constexpr char kInUse[] =
    "De installatie moet bestanden vervangen die nog in gebruik zijn. Sluit de volgende "
    "programma's en probeer het opnieuw:";

// The holders by name when known, else their files: ten at most, then "...".
TEST_F(MessagesTest, FilesInUseQuestionNamesTheHoldersOrTheirFiles) {
  // Only programs is filled here and only files further down, so each form of the list is compared
  // alone.
  platform::FilesInUse byName;
  byName.programs = {"Molvenar bestelprogramma", "Kladblok"};
  EXPECT_EQ(FilesInUseQuestion(byName),
            std::string(kInUse) + "\r\nMolvenar bestelprogramma\r\nKladblok");

  platform::FilesInUse byFile;
  std::string listed;
  for (int i = 1; i <= 10; ++i) {
    byFile.files.push_back("C:\\MOLVENAR\\f" + std::to_string(i));
    listed += "\r\nC:\\MOLVENAR\\f" + std::to_string(i);
  }
  EXPECT_EQ(FilesInUseQuestion(byFile), kInUse + listed);
  // The eleventh file is not named: the text for ten stays as it was and gains only the "..."
  // line.
  byFile.files.push_back("C:\\MOLVENAR\\f11");
  EXPECT_EQ(FilesInUseQuestion(byFile), kInUse + listed + "\r\n...");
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
  // A watcher answers one dialog and then ends, so each round needs a new one.
  for (const auto& c : cases) {
    DialogWatcher watcher(c.answer);
    const bool answer = AskConfirmation("Eerste regel\rTweede regel");
    const SeenDialog seen = watcher.Result();
    ASSERT_TRUE(seen.found) << c.how;
    // Escape and the close box choose neither button, yet must count as No.
    EXPECT_EQ(answer, c.yes) << c.how;
    // The question has a caption of its own, not the application title "Setup".
    EXPECT_EQ(seen.caption, L"WAARSCHUWING");
    EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"Eerste regel\rTweede regel"});
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"&Yes", L"&No"}));
    EXPECT_EQ(seen.defaultButton, L"&Yes");
    // With a null instance LoadIconW gives the shared system icon, so equal handles mean the same
    // icon.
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
    // Compared with the test above only the default button moves: the order of the buttons and the
    // icon stay the same, but Enter now has to give false.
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
  void SetUp() override {
    // The tests below need boxes on the screen, so the dialogue is chosen for interactive use
    // before anything is reported.
    app::ChooseDialogue(app::RunMode::kInteractive);
    SetMainWindow(main_.Handle());
  }
  // Runs before main_ is destroyed, so that no later box gets a dead window as its owner.
  void TearDown() override { SetMainWindow(nullptr); }
  TestWindow main_;
};

TEST_F(ErrorBoxTest, ErrorEscapingAHandlerIsShownAndTheApplicationGoesOn) {
  DialogWatcher watcher(PressButton(L"OK"));
  // The exception must end inside RunHandler; one that got through would fail the test here, and
  // the watcher would find no box.
  EXPECT_NO_THROW(RunHandler([] { throw SetupError("Schijf vol"); }));
  const SeenDialog seen = watcher.Result();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, L"Setup");
  // The handler's box adds a full stop: "Schijf vol" is shown as "Schijf vol.".
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"Schijf vol."});
  EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_EQ(seen.owner, main_.Handle());
}

TEST_F(ErrorBoxTest, ErrorMessageIsShownUnchangedSystemModalWithTheErrorIcon) {
  DialogWatcher watcher(PressButton(L"OK"));
  app::Dialogue().StepError("HTTP Error:404: Not Found");
  const SeenDialog seen = watcher.Result();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, L"Setup");
  // Unlike the text of an escaped error, this one gets no full stop added.
  EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"HTTP Error:404: Not Found"});
  EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_ERROR));
  // A system-modal message box carries the WS_EX_TOPMOST style, which is how the watcher can tell
  // it from outside.
  EXPECT_TRUE(seen.topmost) << "not system-modal";
  EXPECT_EQ(seen.owner, main_.Handle());
}

// The question of files in use: owned by the wizard, the warning icon,
// Retry the default; Cancel and the close box give up.
TEST_F(ErrorBoxTest, RetryIsTrueOnlyWhenRetryIsChosen) {
  const struct {
    const char* how;
    DialogAnswer answer;
    bool retry;
  } cases[] = {
      {"Retry", PressButton(L"&Retry"), true},
      {"Enter", PressEnter(), true},
      {"Cancel", PressButton(L"Cancel"), false},
      {"close box", CloseBox(), false},
  };
  for (const auto& c : cases) {
    DialogWatcher watcher(c.answer);
    const bool retry = AskRetry("Sluit Molvenar.");
    const SeenDialog seen = watcher.Result();
    ASSERT_TRUE(seen.found) << c.how;
    // Enter must give the same answer as pressing Retry, which is the only evidence here of the
    // default button.
    EXPECT_EQ(retry, c.retry) << c.how;
    EXPECT_EQ(seen.caption, L"Setup");
    EXPECT_EQ(seen.texts, std::vector<std::wstring>{L"Sluit Molvenar."});
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"&Retry", L"Cancel"}));
    // The system's box keeps no default id to read; Enter shows Retry is
    // the default.
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_WARNING));
    EXPECT_EQ(seen.owner, main_.Handle());
  }
}

}  // namespace
