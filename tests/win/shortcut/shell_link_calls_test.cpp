// The exact calls TShellLink makes on the shell link object, and its errors,
// seen through a recording stand-in registered for CLSID_ShellLink in this
// process for the length of each test.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "shortcut/shell_link.h"
#include "tests/win/shortcut/test_support.h"

using platform::Narrow;
using platform::SetupError;
using platform::SystemText;
using platform::Widen;

using shortcut::TShellLink;
using shortcut::TWindowState;
using shortcut::wsMaximized;
using shortcut::wsMinimized;
using shortcut::wsNormal;

namespace {

struct Behaviour {
  bool hasShellLink = true;
  bool hasPersistFile = true;
  bool getsFail = false;
  int showCommand = 3;
  HRESULT saveResult = S_OK;
};

// Global because COM creates the recording object and the test never holds a pointer to it. SetUp
// clears the list, and tests with several cases clear it again for each.
std::vector<std::string> calls;
// Raised by the constructor and lowered by the destructor of RecordingLink; 0 after an operation
// means that its references were released.
int liveObjects = 0;

// Keeps a null pointer apart from an empty text in the record.
std::string Str(const wchar_t* text) { return text ? Narrow(text) : "<null>"; }

// Adds the buffer size to the entry that Get has just pushed and leaves the bracket open for Get
// to close. The size is recorded before a failure is returned, so failing calls leave the same
// record as successful ones. lstrcpynW cuts the text to the buffer and terminates it.
HRESULT PutText(LPWSTR buffer, int size, const char* text, bool fail) {
  calls.back() += "(" + std::to_string(size);
  if (fail) return E_FAIL;
  lstrcpynW(buffer, Widen(text).c_str(), size);
  return S_OK;
}

// The interfaces the component asks the object for, by name.
std::string InterfaceName(REFIID iid) {
  if (iid == IID_IShellLinkW) return "IShellLinkW";
  if (iid == IID_IPersistFile) return "IPersistFile";
  if (iid == IID_IUnknown) return "IUnknown";
  // An interface not listed above is recorded by its GUID, so an unexpected query can be read in
  // the failure.
  wchar_t text[64] = L"";
  StringFromGUID2(iid, text, 64);
  return Narrow(text);
}

// Stands in for the shell's link object. It starts with no references and deletes itself when the
// count falls back to 0, so a reference the component forgets keeps liveObjects above 0.
class RecordingLink final : public IShellLinkW, public IPersistFile {
 public:
  explicit RecordingLink(Behaviour behaviour) : behaviour_(behaviour) { ++liveObjects; }
  ~RecordingLink() { --liveObjects; }

  bool created_ = false;  // handed out by the factory

  // Recorded once the object has been handed out: the factory's own query
  // for the creation's interface is not the component's.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (created_) calls.push_back("QueryInterface(" + InterfaceName(iid) + ")");
    *out = nullptr;
    // Both bases derive from IUnknown, so the cast picks one. It must stay the same one, because
    // COM requires a single IUnknown pointer per object.
    if (iid == IID_IUnknown) *out = static_cast<IShellLinkW*>(this);
    if (iid == IID_IShellLinkW && behaviour_.hasShellLink) *out = static_cast<IShellLinkW*>(this);
    if (iid == IID_IPersistFile && behaviour_.hasPersistFile)
      *out = static_cast<IPersistFile*>(this);
    // Reached for an unknown interface or one that the behaviour switches off; no reference is
    // added then.
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied first, since refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Set calls: recorded with their values.
  STDMETHODIMP SetArguments(LPCWSTR v) override { return Log("SetArguments(" + Str(v) + ")"); }
  STDMETHODIMP SetDescription(LPCWSTR v) override { return Log("SetDescription(" + Str(v) + ")"); }
  STDMETHODIMP SetHotkey(WORD v) override { return Log("SetHotkey(" + std::to_string(v) + ")"); }
  STDMETHODIMP SetIconLocation(LPCWSTR v, int i) override {
    return Log("SetIconLocation(" + Str(v) + "," + std::to_string(i) + ")");
  }
  STDMETHODIMP SetPath(LPCWSTR v) override { return Log("SetPath(" + Str(v) + ")"); }
  STDMETHODIMP SetShowCmd(int v) override { return Log("SetShowCmd(" + std::to_string(v) + ")"); }
  STDMETHODIMP SetWorkingDirectory(LPCWSTR v) override {
    return Log("SetWorkingDirectory(" + Str(v) + ")");
  }
  STDMETHODIMP Save(LPCOLESTR name, BOOL remember) override {
    Log("Save(" + Narrow(name) + "," + std::to_string(remember) + ")");
    // The call is on record even when the save is refused.
    return behaviour_.saveResult;
  }
  STDMETHODIMP Load(LPCOLESTR name, DWORD mode) override {
    return Log("Load(" + Narrow(name) + "," + std::to_string(mode) + ")");
  }

  // Get calls: recorded with their buffer sizes and flags; they give back
  // texts that tell the calls apart, or fail without touching anything.
  STDMETHODIMP GetArguments(LPWSTR b, int n) override {
    return Get("GetArguments", [&] { return PutText(b, n, "-arguments", Fails()); });
  }
  STDMETHODIMP GetDescription(LPWSTR b, int n) override {
    return Get("GetDescription", [&] { return PutText(b, n, "description", Fails()); });
  }
  STDMETHODIMP GetHotkey(WORD* v) override {
    // The comma expression stores the value and then yields S_OK. On failure *v is left untouched.
    return Get("GetHotkey", [&] { return Fails() ? E_FAIL : (*v = 0x0641, S_OK); });
  }
  STDMETHODIMP GetIconLocation(LPWSTR b, int n, int* i) override {
    return Get("GetIconLocation", [&] {
      // The failing branch still goes through PutText to record the buffer size, but leaves the
      // index and the buffer alone.
      return Fails() ? (PutText(b, n, "", true)) : (*i = 4, PutText(b, n, "icons.dll", false));
    });
  }
  STDMETHODIMP GetPath(LPWSTR b, int n, WIN32_FIND_DATAW*, DWORD flags) override {
    return Get("GetPath", [&] {
      const HRESULT hr = PutText(b, n, "C:\\P\\p.exe", Fails());
      // Added after PutText, so the flags follow the size. With 256 and 2 the entry grows from
      // "GetPath" to "GetPath(256", then "GetPath(256,2", and Get closes it.
      calls.back() += "," + std::to_string(flags);
      return hr;
    });
  }
  STDMETHODIMP GetShowCmd(int* v) override {
    return Get("GetShowCmd",
               [&] { return Fails() ? E_FAIL : (*v = behaviour_.showCommand, S_OK); });
  }
  STDMETHODIMP GetWorkingDirectory(LPWSTR b, int n) override {
    return Get("GetWorkingDirectory", [&] { return PutText(b, n, "C:\\P\\", Fails()); });
  }

  // Not used by the component; a call to any of them is itself a finding.
  STDMETHODIMP GetIDList(LPITEMIDLIST*) override { return Log("GetIDList"); }
  STDMETHODIMP SetIDList(LPCITEMIDLIST) override { return Log("SetIDList"); }
  STDMETHODIMP SetRelativePath(LPCWSTR, DWORD) override { return Log("SetRelativePath"); }
  STDMETHODIMP Resolve(HWND, DWORD) override { return Log("Resolve"); }
  STDMETHODIMP GetClassID(CLSID*) override { return Log("GetClassID"); }
  STDMETHODIMP IsDirty() override { return Log("IsDirty"); }
  STDMETHODIMP SaveCompleted(LPCOLESTR) override { return Log("SaveCompleted"); }
  STDMETHODIMP GetCurFile(LPOLESTR*) override { return Log("GetCurFile"); }

 private:
  HRESULT Log(const std::string& call) {
    calls.push_back(call);
    return S_OK;
  }
  template <typename F>
  HRESULT Get(const char* name, F body) {
    // Pushed before the body runs, because the body extends the last entry.
    calls.push_back(name);
    const HRESULT hr = body();
    // Closes the bracket only if the body opened one: GetHotkey and GetShowCmd have no buffer and
    // stay bare names.
    if (calls.back().find('(') != std::string::npos) calls.back() += ")";
    return hr;
  }
  bool Fails() const { return behaviour_.getsFail; }

  Behaviour behaviour_;
  ULONG refs_ = 0;
};

// A member of the fixture and not a heap object, so AddRef and Release return fixed numbers and
// never delete it. Tests change behaviour and createResult between operations.
class RecordingFactory : public IClassFactory {
 public:
  Behaviour behaviour;
  HRESULT createResult = S_OK;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = (iid == IID_IUnknown || iid == IID_IClassFactory) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Fails before an object exists, which is why the creation failures expect an empty call list.
    if (FAILED(createResult)) return createResult;
    auto* link = new RecordingLink(behaviour);
    // Holds the object during the query. On success the count goes 1, 2 and back to 1, the
    // caller's reference; when the query fails it goes from 1 to 0 and the object is deleted.
    link->AddRef();
    const HRESULT hr = link->QueryInterface(iid, out);
    // Has to come after the query, which must not be recorded, and before Release, which may
    // delete the object.
    link->created_ = true;
    link->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

class ShellLinkCalls : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(com.ok());
    calls.clear();
    liveObjects = 0;
    // From here on, creating CLSID_ShellLink in this process reaches the factory above.
    // REGCLS_MULTIPLEUSE lets one registration serve the several creations of a test.
    ASSERT_HRESULT_SUCCEEDED(CoRegisterClassObject(CLSID_ShellLink, &factory, CLSCTX_INPROC_SERVER,
                                                   REGCLS_MULTIPLEUSE, &cookie));
  }
  // Runs before the members are destroyed, so COM lets go of the factory while both the factory
  // and the apartment still exist.
  void TearDown() override { CoRevokeClassObject(cookie); }

  ComApartment com;
  RecordingFactory factory;
  DWORD cookie = 0;
};

// Runs Write with and without an icon file and compares the complete record, so an extra, missing
// or reordered call fails. With an empty IconFile, SetIconLocation must not be called at all,
// although IconIndex is 9.
TEST_F(ShellLinkCalls, WriteMakesTheCallsInOrder) {
  struct Case {
    const char* iconFile;
    TWindowState state;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"",
       wsMinimized,
       {"QueryInterface(IShellLinkW)", "QueryInterface(IPersistFile)", "SetArguments()",
        "SetDescription(Molvenar)", "SetHotkey(1601)", "SetPath(C:\\MOLVENAR\\Molvenar.EXE)",
        "SetShowCmd(6)", "SetWorkingDirectory(C:\\MOLVENAR\\)", "Save(C:\\x\\Molvenar.lnk,0)"}},
      {"C:\\i.dll",
       wsMaximized,
       {"QueryInterface(IShellLinkW)", "QueryInterface(IPersistFile)", "SetArguments()",
        "SetDescription(Molvenar)", "SetHotkey(1601)", "SetIconLocation(C:\\i.dll,9)",
        "SetPath(C:\\MOLVENAR\\Molvenar.EXE)", "SetShowCmd(3)",
        "SetWorkingDirectory(C:\\MOLVENAR\\)", "Save(C:\\x\\Molvenar.lnk,0)"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    TShellLink link;
    link.Description = "Molvenar";
    // 0x0641 is 6 * 256 + 65 = 1601, the number in the expected SetHotkey call.
    link.HotKey = 0x0641;
    link.IconFile = c.iconFile;
    link.IconIndex = 9;
    link.LinkFile = "C:\\x\\Molvenar.lnk";
    link.ProgramFile = "C:\\MOLVENAR\\Molvenar.EXE";
    link.WindowState = c.state;
    link.Write();
    EXPECT_EQ(calls, c.expected) << "icon file '" << c.iconFile << "'";
    // The link variable is still in scope here, so Write itself must have released the object, not
    // the destructor of TShellLink.
    EXPECT_EQ(liveObjects, 0);
  }
}

// Runs Read once with gets that succeed and once with gets that fail.
TEST_F(ShellLinkCalls, ReadMakesTheCallsInOrder) {
  struct Case {
    bool getsFail;
    std::string arguments, description, iconFile, program, folder;
    uint16_t hotKey;
    uint32_t iconIndex;
    TWindowState state;
  };
  // Failing gets leave every text empty and the window state as it was.
  const Case cases[] = {
      {false, "-arguments", "description", "icons.dll", "C:\\P\\p.exe", "C:\\P\\", 0x0641, 4,
       wsMaximized},
      {true, "", "", "", "", "", 0, 0, wsMinimized},
  };
  // One list serves both cases: a failing get must not stop the ones after it.
  const std::vector<std::string> expected = {"QueryInterface(IShellLinkW)",
                                             "QueryInterface(IPersistFile)",
                                             "Load(C:\\x\\Molvenar.lnk,0)",
                                             "GetArguments(256)",
                                             "GetDescription(256)",
                                             "GetHotkey",
                                             "GetIconLocation(256)",
                                             "GetPath(256,2)",
                                             "GetShowCmd",
                                             "GetWorkingDirectory(256)"};
  for (const Case& c : cases) {
    calls.clear();
    factory.behaviour.getsFail = c.getsFail;
    TShellLink link;
    link.LinkFile = "C:\\x\\Molvenar.lnk";
    // Filled with values that neither case expects, so a field that Read leaves alone is noticed.
    // After failing gets the texts must be empty and the numbers 0.
    link.Arguments = link.Description = link.IconFile = link.ProgramFile = "old";
    link.WorkingDirectory = "old";
    link.HotKey = 1;
    link.IconIndex = 1;
    // Differs from the wsMaximized of the first case, and is the state that the second case must
    // keep.
    link.WindowState = wsMinimized;
    link.Read();
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(link.Arguments, c.arguments);
    EXPECT_EQ(link.Description, c.description);
    EXPECT_EQ(link.HotKey, c.hotKey);
    EXPECT_EQ(link.IconFile, c.iconFile);
    EXPECT_EQ(link.IconIndex, c.iconIndex);
    EXPECT_EQ(link.ProgramFile, c.program);
    EXPECT_EQ(link.WindowState, c.state);
    EXPECT_EQ(link.WorkingDirectory, c.folder);
    EXPECT_EQ(liveObjects, 0);
  }
}

// In the first three rows the state before differs from the one after, so the mapping must really
// happen; in the last three both are the same, so a change would show.
TEST_F(ShellLinkCalls, ReadMapsShowCommands) {
  struct Case {
    int showCommand;
    TWindowState before, after;
  };
  // Commands other than 1, 3 and 6 were chosen by some other program: the
  // component keeps the state it had.
  const Case cases[] = {
      {1, wsMaximized, wsNormal},    {3, wsNormal, wsMaximized},    {6, wsNormal, wsMinimized},
      {0, wsMaximized, wsMaximized}, {2, wsMinimized, wsMinimized}, {7, wsMaximized, wsMaximized},
  };
  for (const Case& c : cases) {
    factory.behaviour.showCommand = c.showCommand;
    TShellLink link;
    link.WindowState = c.before;
    link.Read();
    EXPECT_EQ(link.WindowState, c.after) << "show command " << c.showCommand;
  }
}

// The system's text for a result code, as the error box should show it.
std::string SystemText(HRESULT hr) {
  // Stays empty when the system knows no text for the code, and the function then returns an empty
  // string. Inserts are ignored because no arguments are passed for them. The loop after it strips
  // the line end that system messages carry.
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 static_cast<DWORD>(hr), 0, text, sizeof text, nullptr);
  std::string s = text;
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

// Four ways in which getting hold of the shell object can fail, tried with both Write and Read.
// The expected calls are the same for both and end at the query that failed, so no property may be
// set or read on an object that was only half obtained.
TEST_F(ShellLinkCalls, FailuresRaiseAndReleaseEverything) {
  struct Case {
    const char* what;
    HRESULT createResult;
    bool hasShellLink, hasPersistFile;
    std::string message;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"creation fails, system has a text",
       E_OUTOFMEMORY,
       true,
       true,
       SystemText(E_OUTOFMEMORY),
       {}},
      {"creation fails, system has no text",
       static_cast<HRESULT>(0x8004F123),
       true,
       true,
       "OLE error 8004f123",
       {}},
      {"no IShellLinkW",
       S_OK,
       false,
       true,
       "Interface not supported",
       {"QueryInterface(IShellLinkW)"}},
      {"no IPersistFile",
       S_OK,
       true,
       false,
       "Interface not supported",
       {"QueryInterface(IShellLinkW)", "QueryInterface(IPersistFile)"}},
  };
  // Makes sure that this system has a text for the first code and none for the second; otherwise
  // the two creation cases would not test different messages.
  ASSERT_FALSE(SystemText(E_OUTOFMEMORY).empty());
  ASSERT_TRUE(SystemText(0x8004F123).empty());
  for (const Case& c : cases) {
    // All three settings are assigned for each case, so nothing carries over from the case before.
    factory.createResult = c.createResult;
    factory.behaviour.hasShellLink = c.hasShellLink;
    factory.behaviour.hasPersistFile = c.hasPersistFile;
    for (auto operation : {&TShellLink::Write, &TShellLink::Read}) {
      calls.clear();
      TShellLink link;
      try {
        (link.*operation)();
        // Reached only when the operation returns normally. The checks after the catch still run,
        // so a failure also shows which calls were made.
        ADD_FAILURE() << c.what << ": no error";
      } catch (const SetupError& e) {
        EXPECT_EQ(e.what(), c.message) << c.what;
      }
      EXPECT_EQ(calls, c.calls) << c.what;
      // Holds after the exception too. In the last case the IShellLinkW reference was already
      // obtained and has to be given back.
      EXPECT_EQ(liveObjects, 0) << c.what;
    }
  }
}

// The shell's refusal to save reaches the caller with its reason, for the
// default error display: a silently missing shortcut is no result.
TEST_F(ShellLinkCalls, RefusedSaveRaisesWithTheReason) {
  factory.behaviour.saveResult = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  TShellLink link;
  // The UTF-8 bytes of an accented letter: the name must survive the way to the wide Save call and
  // into the message.
  link.LinkFile = "C:\\x\\M\xC3\xA9lvenar.lnk";
  try {
    link.Write();
    ADD_FAILURE() << "no error";
  } catch (const SetupError& e) {
    // The message is the file's name, a line break and then the system's own text for the code.
    EXPECT_EQ(e.what(), "Cannot save the shortcut C:\\x\\M\xC3\xA9lvenar.lnk\r\n" +
                            SystemText(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)));
  }
  // The refused Save is the last call on the object, with no second try.
  EXPECT_EQ(calls.back(), "Save(C:\\x\\M\xC3\xA9lvenar.lnk,0)");
  EXPECT_EQ(liveObjects, 0);
}

}  // namespace
