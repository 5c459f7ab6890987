#include "shortcut/shell_link.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/utf.h"
#include "platform/i18n/translate.h"
#include "shortcut/com_ptr.h"

using platform::Format;
using platform::Narrow;
using platform::ResourceText;
using platform::SetupError;
using platform::SystemText;
using platform::Widen;

namespace shortcut {

namespace {

constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
constexpr int kShowMinimized = 6;
constexpr DWORD kTextBufferChars = 256;

// The system's own text for a COM result, or the formatted code when the
// system has none.
std::string OleErrorText(HRESULT hr) {
  const std::string message = SystemText(static_cast<unsigned long>(hr));
  if (!message.empty()) return message;
  return Format(ResourceText("OLE error %.8x").c_str(), static_cast<unsigned>(hr));
}

struct LinkInterfaces {
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
};

LinkInterfaces CreateShellLink() {
  ComPtr<IUnknown> object;
  const HRESULT hr =
      CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                       IID_IUnknown, object.Out());
  if (FAILED(hr)) throw SetupError(OleErrorText(hr));
  LinkInterfaces shell;
  if (FAILED(object->QueryInterface(IID_IShellLinkW, shell.link.Out())) ||
      FAILED(object->QueryInterface(IID_IPersistFile, shell.file.Out()))) {
    throw SetupError(ResourceText("Interface not supported"));
  }
  return shell;
}

int ShowCommandOf(TWindowState state) {
  switch (state) {
    case wsMinimized:
      return kShowMinimized;
    case wsMaximized:
      return kShowMaximized;
    case wsNormal:
      break;
  }
  return kShowNormal;
}

// A get call that fails may leave the buffer untouched, so it is cleared
// first: a failed read gives "" rather than the previous property's text.
struct TextBuffer {
  wchar_t chars[kTextBufferChars];
  wchar_t* Cleared() {
    chars[0] = L'\0';
    return chars;
  }
  std::string Text() const {
    return Narrow(std::wstring_view(chars, wcsnlen(chars, kTextBufferChars)));
  }
};

}  // namespace

// The set calls' results are not checked: each only stores a value. The
// save is: a shortcut that silently fails to appear is a failure the user
// must hear of.
void TShellLink::Write() {
  LinkInterfaces shell = CreateShellLink();
  shell.link->SetArguments(Widen(Arguments).c_str());
  shell.link->SetDescription(Widen(Description).c_str());
  shell.link->SetHotkey(HotKey);
  if (!IconFile.empty())
    shell.link->SetIconLocation(Widen(IconFile).c_str(), static_cast<int>(IconIndex));
  shell.link->SetPath(Widen(ProgramFile).c_str());
  shell.link->SetShowCmd(ShowCommandOf(WindowState));
  if (WorkingDirectory.empty()) WorkingDirectory = platform::FolderPart(ProgramFile);
  shell.link->SetWorkingDirectory(Widen(WorkingDirectory).c_str());
  const HRESULT saved = shell.file->Save(Widen(LinkFile).c_str(), FALSE);
  if (FAILED(saved)) {
    throw SetupError(Format(ResourceText("Cannot save the shortcut %s").c_str(), LinkFile.c_str()) +
                     "\r\n" + OleErrorText(saved));
  }
}

void TShellLink::Read() {
  LinkInterfaces shell = CreateShellLink();
  shell.file->Load(Widen(LinkFile).c_str(), STGM_READ);
  TextBuffer buffer;
  shell.link->GetArguments(buffer.Cleared(), kTextBufferChars);
  Arguments = buffer.Text();
  shell.link->GetDescription(buffer.Cleared(), kTextBufferChars);
  Description = buffer.Text();
  WORD hotKey = 0;
  shell.link->GetHotkey(&hotKey);
  HotKey = hotKey;
  int iconIndex = 0;
  shell.link->GetIconLocation(buffer.Cleared(), kTextBufferChars, &iconIndex);
  IconFile = buffer.Text();
  IconIndex = static_cast<uint32_t>(iconIndex);
  WIN32_FIND_DATAW findData;
  shell.link->GetPath(buffer.Cleared(), kTextBufferChars, &findData, SLGP_UNCPRIORITY);
  ProgramFile = buffer.Text();
  int showCommand = 0;
  shell.link->GetShowCmd(&showCommand);
  switch (showCommand) {
    case kShowNormal:
      WindowState = wsNormal;
      break;
    case kShowMaximized:
      WindowState = wsMaximized;
      break;
    case kShowMinimized:
      WindowState = wsMinimized;
      break;
    default:
      break;  // a command of another program's choosing: keep ours
  }
  shell.link->GetWorkingDirectory(buffer.Cleared(), kTextBufferChars);
  WorkingDirectory = buffer.Text();
}

}  // namespace shortcut
