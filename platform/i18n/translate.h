#pragma once
// Message catalogue lookup: a GNU gettext catalogue beside the program may
// replace the wizard's Dutch message texts at run time.
#include <string>
#include <string_view>

#ifdef _WIN32
#include <functional>
#include <vector>
#endif

namespace platform {

// Program start, before any window exists: decides the language, the
// catalogue folder ("locale" beside the program) and the domain "default".
// The catalogue itself is opened at the first lookup.
void InitTranslation();

// The catalogue's translation of a message text, or the text itself. UTF-8 in
// and out; line ends come back as CR LF. Throws SetupError when a catalogue
// file exists but cannot be used; the next call tries again.
std::string TranslateText(std::string_view text);

// The catalogue's translation of a printf format, like TranslateText, used
// only when its printf conversions are exactly those of the format, in the
// same order; otherwise the format itself. A catalogue that asks for a text
// where the format has a number would make printf read what is not there.
std::string TranslateFormat(std::string_view format);

#ifdef _WIN32
// Where the "Localization problem" report goes: by default a box that waits
// for OK. A run that must show nothing and wait for no one gives its own.
void SetLocalizationProblemReport(std::function<void(const std::string&)> report);

// The catalogue files this process holds open now (mapped for its
// lookups), so that it does not take them for another program's.
std::vector<std::string> CatalogueFilesHeld();
#endif

// A component's own resource text or printf format, through the same lookup.
// A translation is used only when its printf conversions are exactly those of
// the text, in the same order, so a catalogue cannot break a later printf.
// On any thread but the one that called InitTranslation the text comes back
// as it is.
std::string ResourceText(const char* text);

}  // namespace platform
