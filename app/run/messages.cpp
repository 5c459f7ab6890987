/*
 * Shows the wizard's two question boxes and composes the longer texts a run puts to its user.
 * AskConfirmation and AskRetry block until the user answers, write question and answer to the log,
 * and reduce the outcome to a bool. The other functions only build and return strings, looked up
 * in the message catalogue, and leave showing them to the caller.
 */
#include "app/run/messages.h"

#include <algorithm>

#include "app/run/application.h"
#include "app/run/setup_log.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "platform/win/message_box.h"

using platform::AskYesNo;
using platform::ConfirmTexts;
using platform::DefaultAnswer;
using platform::Format;
using platform::ResourceText;
using platform::ShowMessageBox;
using platform::TranslateFormat;
using platform::TranslateText;
using platform::Widen;

namespace app {

bool AskConfirmation(std::string_view text, DefaultAnswer byDefault) {
  ConfirmTexts texts;
  texts.message = Widen(text);
  texts.yes = Widen(ResourceText("&Yes"));
  texts.no = Widen(ResourceText("&No"));
  // Logged before the box opens, so a run left waiting shows in its log what it waits for.
  LogLine("Question: " + std::string(text));
  // The title goes in as a function, so its lookup happens when AskYesNo calls it and not here.
  const bool yes = AskYesNo(
      MainWindow(), texts, [] { return Widen(TranslateText("WAARSCHUWING")); }, byDefault);
  LogLine(yes ? "Answer: Yes" : "Answer: No");
  return yes;
}

bool AskRetry(std::string_view text) {
  LogLine("Question: " + std::string(text));
  // Any result other than IDRETRY counts as Cancel, so a caller that loops on true stops when the
  // box gives no clear answer.
  const bool retry = ShowMessageBox(MainWindow(), text, ApplicationTitle(),
                                    MB_RETRYCANCEL | MB_ICONWARNING | MB_DEFBUTTON1) == IDRETRY;
  LogLine(retry ? "Answer: Retry" : "Answer: Cancel");
  return retry;
}

std::string FilesInUseQuestion(const platform::FilesInUse& found, InUseBy why) {
  constexpr size_t kFilesShown = 10;
  std::string text =
      why == InUseBy::kReplacing
          ? TranslateText("De installatie moet bestanden vervangen die nog in gebruik zijn. "
                          "Sluit de volgende programma's en probeer het opnieuw:")
          : TranslateText("Setup moet bestanden verwijderen die nog in gebruik zijn. "
                          "Sluit de volgende programma's en probeer het opnieuw:");
  for (const std::string& program : found.programs) text += "\r\n" + program;
  // Program names are enough for the user to act on, so files are listed only when no holder is
  // known by name. With both lists empty the text is the request alone.
  if (!found.programs.empty()) return text;
  const size_t shown = std::min(found.files.size(), kFilesShown);
  for (size_t i = 0; i < shown; ++i) text += "\r\n" + found.files[i];
  // Twelve files give ten lines and then "..."; exactly ten give no dots.
  if (found.files.size() > shown) text += "\r\n...";
  return text;
}

std::string CancelQuestion() {
  std::string question = TranslateText("De installatie is niet voltooid.");
  question += '\r';
  question += TranslateText("Bent u zeker ?");
  return question;
}

std::string RemovalQuestion(const std::string& installFolder) {
  // The translated text serves as the format, so a translation must keep its single %s for the
  // folder.
  return Format(TranslateFormat("Wilt u het programma Molvenar in %s verwijderen, met de "
                                "snelkoppeling op het bureaublad en de vermelding in Apps en "
                                "onderdelen?\r\n\r\nDe gegevens van de winkel blijven staan: "
                                "de mappen met gegevens worden niet aangeraakt.")
                    .c_str(),
                installFolder.c_str());
}

std::string AnotherRunText() {
  return TranslateText(
      "Setup wordt al uitgevoerd op deze computer. Wacht tot die installatie klaar is en "
      "start Setup daarna opnieuw.");
}

std::string EarlierRunUndoneText(const std::string& folders, bool complete) {
  // The folders follow the colon directly, with no separator added: the caller's string must begin
  // with its own line break if the first folder is to stand on a new line.
  std::string text = TranslateText(
                         "Een eerdere installatie is onderbroken. Setup heeft de bestanden "
                         "teruggezet zoals ze voor die installatie waren in:") +
                     folders;
  if (!complete)
    text += "\r\n\r\n" + TranslateText(
                               "Niet alles kon worden teruggezet: een bestand is in gebruik. "
                               "Sluit het bestelprogramma; de volgende keer dat Setup start, "
                               "wordt het terugzetten afgemaakt.");
  return text;
}

}  // namespace app
