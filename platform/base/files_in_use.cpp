// A program folder is upgraded file by file; a file that a running program
// holds fails its replacement half-way through, after the files before it
// were already replaced. Looking first costs one walk of the tree.
#include "platform/base/files_in_use.h"

#include <windows.h>
#include <restartmanager.h>

#include <algorithm>
#include <iterator>

#include "platform/base/files.h"
#include "platform/base/system_library.h"
#include "platform/base/utf.h"

namespace platform {

namespace {

using RmStartSessionFn = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR[]);
using RmEndSessionFn = DWORD(WINAPI*)(DWORD);
using RmRegisterResourcesFn = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR[], UINT, RM_UNIQUE_PROCESS[],
                                             UINT, LPCWSTR[]);
using RmGetListFn = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO[], LPDWORD);

constexpr wchar_t kRestartManager[] = L"rstrtmgr.dll";
// Files handed to the Restart Manager per call; it takes them in any number
// of calls.
constexpr size_t kRegisterBatch = 1024;
// The list can grow between the call that sizes it and the call that fills
// it; a few rounds settle it.
constexpr int kListRounds = 5;

std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return path;
  full.resize(written);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return full;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool Listed(const std::vector<std::wstring>& list, const std::wstring& path) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::wstring& p) { return SamePath(p, path); });
}

std::vector<std::wstring> FullPaths(const std::vector<std::string>& paths) {
  std::vector<std::wstring> full;
  for (const std::string& p : paths) full.push_back(FullPath(Widen(p)));
  return full;
}

class TreeWalk {
 public:
  explicit TreeWalk(const InUseSearch& search)
      : skippedFolders_(FullPaths(search.skippedFolders)),
        skippedFiles_(FullPaths(search.skippedFiles)),
        passing_(search.passing) {}

  // Every file below folder, its own folder's files before its subfolders'.
  std::vector<std::wstring> Files(const std::wstring& folder) {
    std::vector<std::wstring> files;
    Walk(folder, files);
    return files;
  }

  // Counts one file met; passes now and then.
  void Met() {
    if (++met_ % kInUsePassEvery == 0 && passing_) passing_();
  }

 private:
  void Walk(const std::wstring& folder, std::vector<std::wstring>& files) {
    if (Listed(skippedFolders_, folder)) return;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> folders;
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // A linked folder leads out of the tree, or round in it.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(path);
      } else if (!Listed(skippedFiles_, path)) {
        files.push_back(path);
        Met();
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const std::wstring& sub : folders) Walk(sub, files);
  }

  std::vector<std::wstring> skippedFolders_;
  std::vector<std::wstring> skippedFiles_;
  const std::function<void()>& passing_;
  size_t met_ = 0;
};

// The holders' names, this process left out. False when the Restart
// Manager is missing or fails; the probe then answers.
bool AskRestartManager(const std::vector<std::wstring>& files, std::vector<std::string>& names) {
  const auto start = SystemFunction<RmStartSessionFn>(kRestartManager, "RmStartSession");
  const auto end = SystemFunction<RmEndSessionFn>(kRestartManager, "RmEndSession");
  const auto registerFiles =
      SystemFunction<RmRegisterResourcesFn>(kRestartManager, "RmRegisterResources");
  const auto getList = SystemFunction<RmGetListFn>(kRestartManager, "RmGetList");
  if (!start || !end || !registerFiles || !getList) return false;

  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (start(&session, 0, key) != ERROR_SUCCESS) return false;
  struct Ender {
    RmEndSessionFn end;
    DWORD session;
    ~Ender() { end(session); }
  } ender{end, session};

  for (size_t at = 0; at < files.size(); at += kRegisterBatch) {
    const size_t n = std::min(kRegisterBatch, files.size() - at);
    std::vector<LPCWSTR> batch;
    for (size_t i = at; i < at + n; ++i) batch.push_back(files[i].c_str());
    if (registerFiles(session, static_cast<UINT>(n), batch.data(), 0, nullptr, 0, nullptr) !=
        ERROR_SUCCESS)
      return false;
  }

  std::vector<RM_PROCESS_INFO> info;
  UINT count = 0;
  for (int round = 0;; ++round) {
    UINT needed = 0;
    count = static_cast<UINT>(info.size());
    DWORD reasons = 0;
    const DWORD result =
        getList(session, &needed, &count, info.empty() ? nullptr : info.data(), &reasons);
    if (result == ERROR_SUCCESS) break;
    if (result != ERROR_MORE_DATA || round == kListRounds) return false;
    info.resize(needed);
  }
  count = std::min<UINT>(count, static_cast<UINT>(info.size()));

  const DWORD self = GetCurrentProcessId();
  for (UINT i = 0; i < count; ++i) {
    const RM_PROCESS_INFO& p = info[i];
    if (p.Process.dwProcessId == self) continue;
    std::wstring name(p.strAppName, wcsnlen(p.strAppName, CCH_RM_MAX_APP_NAME + 1));
    if (name.empty())
      name.assign(p.strServiceShortName, wcsnlen(p.strServiceShortName, CCH_RM_MAX_SVC_NAME + 1));
    if (name.empty()) continue;
    const std::string narrow = Narrow(name);
    if (std::find(names.begin(), names.end(), narrow) == names.end()) names.push_back(narrow);
  }
  return true;
}

bool Probe(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // Opened as its replacement meets it: the rename needs to delete it, and
  // a running program's image refuses writing (not deleting, which renames
  // it away). A read-only file refuses both for its mark alone, so there a
  // read without sharing finds the other openers; the replacement clears
  // the mark first.
  const DWORD access =
      (attributes & FILE_ATTRIBUTE_READONLY) ? GENERIC_READ : DELETE | FILE_WRITE_DATA;
  const HANDLE h = CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// A held file the walk met under another name than the one it was told to
// leave out (a short name, another spelling of the folder, a hard link):
// the same file all the same. Asked only of the few files found held.
bool IsSkippedFile(const std::string& held, const InUseSearch& search) {
  return std::any_of(search.skippedFiles.begin(), search.skippedFiles.end(),
                     [&](const std::string& skipped) { return SameFileObject(held, skipped); });
}

}  // namespace

bool IsFileInUse(const std::string& path) { return Probe(Widen(path)); }

std::vector<std::string> FilesBelow(const std::string& folder, const InUseSearch& search) {
  TreeWalk walk(search);
  std::vector<std::string> files;
  for (const std::wstring& file : walk.Files(FullPath(Widen(folder)))) files.push_back(Narrow(file));
  return files;
}

FilesInUse FindFilesInUse(const std::string& folder, const InUseSearch& search) {
  FilesInUse found;
  TreeWalk walk(search);
  const std::vector<std::wstring> files = walk.Files(FullPath(Widen(folder)));
  if (files.empty()) return found;

  if (AskRestartManager(files, found.programs) && !found.programs.empty()) {
    found.foundBy = InUseFinder::kRestartManager;
    return found;
  }
  found.programs.clear();
  for (const std::wstring& file : files) {
    if (Probe(file) && !IsSkippedFile(Narrow(file), search)) found.files.push_back(Narrow(file));
    walk.Met();
  }
  if (!found.files.empty()) found.foundBy = InUseFinder::kProbe;
  return found;
}

}  // namespace platform
