#pragma once
// The boxes that tell and ask: the system message box for UTF-8 texts, and
// a modal Yes/No question with the question icon, centred on the screen.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform {

int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags);

// The button that Enter presses and that has the focus at first.
enum class DefaultAnswer { kYes, kNo };

struct ConfirmTexts {
  std::wstring message;
  std::wstring yes;  // button captions, with their access keys
  std::wstring no;
};

// The question: Yes is the default button unless the question says No; No,
// Escape and the close box all answer No. True only when the user chooses
// Yes. `caption` is asked for once the dialog
// is built and before it is shown; whatever it throws reaches the caller
// after the dialog is gone.
bool AskYesNo(HWND owner, const ConfirmTexts& texts, const std::function<std::wstring()>& caption,
              DefaultAnswer byDefault = DefaultAnswer::kYes);

}  // namespace platform
