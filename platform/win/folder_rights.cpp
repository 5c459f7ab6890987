#include "platform/win/folder_rights.h"

#include <windows.h>
#include <winternl.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <cctype>
#include <cwchar>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/system_library.h"
#include "platform/base/utf.h"
#include "platform/win/account.h"
#include "platform/win/owner_and_dacl.h"

namespace platform {

// 0x1200a9: read and run (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE).
const char kProgramFolderRights[] =
    "O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

namespace {

// What lies below a program folder: the same entries, handed down from it.
constexpr wchar_t kFolderBelow[] =
    L"O:BAD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)";
constexpr wchar_t kFileBelow[] = L"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1200a9;;;BU)";
// A folder users may change (0x1301bf: read, write, run and delete), below
// a program folder: made with the one entry of its own, the program
// folder's handed down by the system; an existing one gets both written.
constexpr wchar_t kUsersChangeNew[] = L"O:BAD:(A;OICI;0x1301bf;;;BU)";
constexpr wchar_t kUsersChangeExisting[] =
    L"O:BAD:AI(A;OICI;0x1301bf;;;BU)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)"
    L"(A;OICIID;0x1200a9;;;BU)";

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kLook = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kChangeRights = kLook | READ_CONTROL | WRITE_DAC | WRITE_OWNER;

[[noreturn]] void Refused(const std::string& path, DWORD error) {
  throw SetupError(
      WithSystemText("De rechten van " + path + " kunnen niet worden gezet.", error));
}

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() {
    if (Valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE Get() const { return h_; }

 private:
  HANDLE h_;
};

class Descriptor {
 public:
  Descriptor(const std::wstring& sddl, const std::string& path) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd_,
                                                              nullptr))
      Refused(path, GetLastError());
  }
  ~Descriptor() { LocalFree(sd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  PSECURITY_DESCRIPTOR Get() const { return sd_; }

 private:
  PSECURITY_DESCRIPTOR sd_ = nullptr;
};

// A path as named by its opener, without following it should it be a
// reparse point itself.
HANDLE OpenByName(const std::string& path, DWORD access) {
  return CreateFileW(Widen(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// An entry of an open folder, opened relative to that folder's handle:
// no name above it is looked up again. 0, or the system's reason.
DWORD OpenIn(HANDLE folder, const std::wstring& name, bool isFolder, DWORD access, HANDLE& out) {
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK status{};
  const ULONG options = FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT |
                        FILE_SYNCHRONOUS_IO_NONALERT |
                        (isFolder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE);
  // ntdll is no known DLL: it is taken from the system folder, never by a
  // static import a planted copy beside Setup.exe could answer.
  static const auto create =
      SystemFunction<decltype(&NtCreateFile)>(L"ntdll.dll", "NtCreateFile");
  static const auto toDosError =
      SystemFunction<decltype(&RtlNtStatusToDosError)>(L"ntdll.dll", "RtlNtStatusToDosError");
  out = INVALID_HANDLE_VALUE;
  if (!create || !toDosError) return ERROR_PROC_NOT_FOUND;
  const NTSTATUS opened = create(&out, access, &attributes, &status, nullptr, 0, kShareAll,
                                 FILE_OPEN, options, nullptr, 0);
  if (opened >= 0) return 0;
  out = INVALID_HANDLE_VALUE;
  return toDosError(opened);
}

BY_HANDLE_FILE_INFORMATION InfoOf(HANDLE h, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) Refused(path, GetLastError());
  return info;
}

bool IsReparsePoint(HANDLE h, const std::string& path) {
  return (InfoOf(h, path).dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

struct Entry {
  std::wstring name;
  DWORD attributes;
};

// What an open folder holds, read through its handle.
std::vector<Entry> EntriesOf(HANDLE folder, const std::string& path) {
  std::vector<Entry> entries;
  std::vector<unsigned char> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, kind, buffer.data(),
                                      static_cast<DWORD>(buffer.size()))) {
    kind = FileIdBothDirectoryInfo;
    for (size_t at = 0;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") entries.push_back({std::move(name), info->FileAttributes});
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) Refused(path, error);
  return entries;
}

void SetRights(HANDLE h, const wchar_t* sddl, const std::string& path) {
  const Descriptor descriptor(sddl, path);
  // Set on this object alone: the system hands nothing down by name, the
  // walk gives each entry below its rights itself.
  if (!SetKernelObjectSecurity(h, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                               descriptor.Get()))
    Refused(path, GetLastError());
}

std::string ReadBack(HANDLE h, const std::string& path) {
  DWORD size = 0;
  const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  GetKernelObjectSecurity(h, what, nullptr, 0, &size);
  std::vector<unsigned char> bytes(size ? size : 1);
  if (!GetKernelObjectSecurity(h, what, bytes.data(), size, &size)) Refused(path, GetLastError());
  LPWSTR text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(bytes.data(), SDDL_REVISION_1, what,
                                                            &text, nullptr))
    Refused(path, GetLastError());
  const std::string narrow = Narrow(text);
  LocalFree(text);
  return narrow;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct Walk {
  std::string leftAlone;  // upper case, with a closing backslash
  bool change = false;
  TakeOver result;

  // Goes through what the open folder at path (with its closing backslash)
  // holds; false once a reparse point is found.
  bool Below(HANDLE folder, const std::string& path) {
    for (const Entry& entry : EntriesOf(folder, path)) {
      const bool isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const std::string entryPath = path + Narrow(entry.name) + (isFolder ? "\\" : "");
      if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        result.reparsePoint = entryPath;
        return false;
      }
      HANDLE opened = INVALID_HANDLE_VALUE;
      const DWORD access =
          (change ? kChangeRights : kLook) | (isFolder ? FILE_LIST_DIRECTORY : 0);
      if (const DWORD error = OpenIn(folder, entry.name, isFolder, access, opened)) {
        // Gone since the folder was read: nothing left to give rights.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
        Refused(entryPath, error);
      }
      const Handle h(opened);
      const BY_HANDLE_FILE_INFORMATION info = InfoOf(h.Get(), entryPath);
      if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        result.reparsePoint = entryPath;
        return false;
      }
      if (isFolder && Upper(entryPath) == leftAlone) continue;
      // A file's rights are the file's, whichever of its names they are
      // set through: one with a name elsewhere too (a hard link anyone may
      // make to a file they can open) keeps its rights, or they would
      // change outside the folder.
      if (!isFolder && info.nNumberOfLinks > 1) {
        if (change) result.otherNames.push_back(entryPath);
        continue;
      }
      if (change) {
        SetRights(h.Get(), isFolder ? kFolderBelow : kFileBelow, entryPath);
        ++result.changed;
      }
      if (isFolder && !Below(h.Get(), entryPath)) return false;
    }
    return true;
  }
};

std::string WithBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

}  // namespace

bool MakeFolderWithRights(const std::string& folder, const std::string& sddl) {
  const Descriptor descriptor(Widen(sddl), folder);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
  if (CreateDirectoryW(Widen(folder).c_str(), &attributes)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return false;
  throw SetupError(WithSystemText("De map " + folder + " kan niet worden gemaakt.", error));
}

TakeOver TakeOverProgramFolder(const std::string& folder, const std::string& leftAlone) {
  EnableOwnerPrivileges();
  const std::string top = WithBackslash(folder);
  Walk walk;
  walk.leftAlone = leftAlone.empty() ? std::string() : Upper(WithBackslash(leftAlone));
  for (const bool change : {false, true}) {
    walk.change = change;
    const Handle h(OpenByName(top, (change ? kChangeRights : kLook) | FILE_LIST_DIRECTORY));
    if (!h.Valid()) Refused(top, GetLastError());
    // The handle tells on Windows; Wine's handles follow a host's link
    // and only its name lookup shows one.
    const DWORD byName = GetFileAttributesW(Widen(top.substr(0, top.size() - 1)).c_str());
    if (IsReparsePoint(h.Get(), top) ||
        (byName != INVALID_FILE_ATTRIBUTES && (byName & FILE_ATTRIBUTE_REPARSE_POINT))) {
      walk.result.reparsePoint = top;
      break;
    }
    if (change) {
      const std::wstring rights = Widen(kProgramFolderRights);
      SetRights(h.Get(), rights.c_str(), top);
      ++walk.result.changed;
      walk.result.readBack = ReadBack(h.Get(), top);
    }
    if (!walk.Below(h.Get(), top)) break;
  }
  return walk.result;
}

RightsGiven LetUsersChange(const std::string& folder) {
  EnableOwnerPrivileges();
  if (MakeFolderWithRights(folder, Narrow(kUsersChangeNew)))
    return {Narrow(kUsersChangeNew), ReadOwnerAndDacl(folder).sddl};
  const Handle h(OpenByName(folder, kChangeRights));
  if (!h.Valid()) Refused(folder, GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.Get(), &info)) Refused(folder, GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    throw SetupError("De map " + folder +
                     " is een koppeling naar een andere plaats (of geen map): de rechten worden "
                     "er niet gezet.");
  SetRights(h.Get(), kUsersChangeExisting, folder);
  return {Narrow(kUsersChangeExisting), ReadBack(h.Get(), folder)};
}

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix) {
  const std::string account = AccountSidText();
  if (account.empty()) Refused(parent, GetLastError());
  const std::string sddl =
      "O:" + account + "D:P(A;OICI;FA;;;" + account + ")(A;OICI;FA;;;BA)";
  // A name taken by someone else is refused by the system, never reused:
  // a few tries with new random names.
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned char random[12];
    if (!RtlGenRandom(random, sizeof random)) Refused(parent, GetLastError());
    std::string name = prefix;
    for (unsigned char byte : random) name += Format("%02x", byte);
    const std::string folder = WithBackslash(parent) + name;
    if (MakeFolderWithRights(folder, sddl)) return folder + "\\";
  }
  throw SetupError(WithSystemText(
      "Er kan geen eigen map worden gemaakt in " + parent + ".", ERROR_ALREADY_EXISTS));
}

}  // namespace platform
