// InitTranslation on Windows: the program's folder, the user's language,
// catalogue files mapped into memory and the "Localization problem" box.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "platform/i18n/language_code.h"
#include "platform/i18n/translate.h"
#include "platform/i18n/text_domain.h"

namespace platform {

namespace {

// The catalogue files this process holds open, by the names it opened.
std::vector<std::string> g_mappedFiles;

class MappedCatalogue : public CatalogueImage {
 public:
  // A throwing constructor never runs the destructor, so each failure below closes by hand what
  // was opened before it.
  explicit MappedCatalogue(const std::string& name) : name_(name) {
    file_ = CreateFileW(Widen(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) throw SetupError("Cannot open file " + name);
    // Zero sizes mean the whole file. Windows refuses to map an empty file, so that case ends in
    // the throw below.
    mapping_ = CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping_) {
      CloseHandle(file_);
      throw SetupError("Cannot create memory map on file " + name);
    }
    view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0);
    if (!view_) {
      // Read before the CloseHandle calls, which may replace the last error.
      const std::string reason = SystemText(GetLastError());
      CloseHandle(mapping_);
      CloseHandle(file_);
      throw SetupError("Cannot map file " + name + " into memory. Reason: " + reason);
    }
    size_ = GetFileSize(file_, nullptr);
    // Listed only once the view exists, so a file that failed to open is not reported as held.
    g_mappedFiles.push_back(name_);
  }
  ~MappedCatalogue() override {
    // Takes out a single entry: if the same name is mapped twice, the other mapping stays listed.
    const auto at = std::find(g_mappedFiles.begin(), g_mappedFiles.end(), name_);
    if (at != g_mappedFiles.end()) g_mappedFiles.erase(at);
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
    CloseHandle(file_);
  }
  // A copy would unmap the view and close both handles a second time.
  MappedCatalogue(const MappedCatalogue&) = delete;
  MappedCatalogue& operator=(const MappedCatalogue&) = delete;

  // Points straight into the mapping, so the bytes are valid only while this object lives.
  std::string_view Bytes() const override { return {static_cast<const char*>(view_), size_}; }

 private:
  std::string name_;
  HANDLE file_;
  HANDLE mapping_;
  void* view_;
  std::size_t size_;
};

std::function<void(const std::string&)> g_problemReport;

class WinCatalogueHost : public CatalogueHost {
 public:
  bool FileExists(const std::string& name) override {
    const DWORD attributes = GetFileAttributesW(Widen(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  std::unique_ptr<CatalogueImage> MapFile(const std::string& name) override {
    return std::make_unique<MappedCatalogue>(name);
  }
  void ShowLocalizationProblem(const std::string& text) override {
    if (g_problemReport) return g_problemReport(text);
    MessageBoxW(nullptr, Widen(text).c_str(), L"Localization problem", MB_OK);
  }
};

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A truncated path returns the full buffer size, so only a smaller n is a complete path;
    // otherwise the buffer doubles, 260 to 520 and so on. A failure returns 0 and leaves the path
    // empty.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Keeps the separator: "C:\Wizard\setup.exe" becomes "C:\Wizard\", ready for "locale\" to be
  // added.
  path.erase(path.find_last_of(L"\\:") + 1);  // npos + 1 == 0: no folder part
  return Narrow(path);
}

std::string Environment(const wchar_t* variable) {
  std::wstring value(64, L'\0');
  DWORD n = GetEnvironmentVariableW(variable, value.data(), static_cast<DWORD>(value.size()));
  // When the buffer is too small the call returns the size needed with the terminator, otherwise
  // the length without it. A value of 100 characters gives 101, then 100 after the resize.
  if (n >= value.size()) {
    value.resize(n);
    n = GetEnvironmentVariableW(variable, value.data(), static_cast<DWORD>(value.size()));
  }
  // An unset variable gives 0 and so an empty text, as does a value that grew between the two
  // calls.
  value.resize(n < value.size() ? n : 0);
  return Narrow(value);
}

// Asked with room for 5 characters; the result counts the terminator.
void ReadLocaleName(LCTYPE type, std::string& name, int& result) {
  wchar_t buffer[5] = {};
  result = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 5);
  // For "nl" the result is 3 and two characters are kept; a failed call gives 0 and an empty name.
  name = result > 0 ? Narrow(std::wstring_view(buffer, result - 1)) : std::string();
}

}  // namespace

std::vector<std::string> CatalogueFilesHeld() { return g_mappedFiles; }

void SetLocalizationProblemReport(std::function<void(const std::string&)> report) {
  g_problemReport = std::move(report);
}

// Must run on the user-interface thread, since BindTranslation records the calling thread as the
// owner.
void InitTranslation() {
  LocaleFacts facts;
  facts.lang_variable = Environment(L"LANG");
  ReadLocaleName(LOCALE_SISO639LANGNAME, facts.iso639, facts.iso639_result);
  ReadLocaleName(LOCALE_SISO3166CTRYNAME, facts.iso3166, facts.iso3166_result);
  facts.thread_lcid = GetThreadLocale();
  BindTranslation(std::make_unique<TextDomain>(std::make_unique<WinCatalogueHost>(),
                                               ProgramFolder() + "locale\\", ChooseLanguage(facts),
                                               '\\'));
}

}  // namespace platform
