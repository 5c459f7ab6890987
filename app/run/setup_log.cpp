/*
 * Writes the setup log through one file-wide handle, open from OpenSetupLog to CloseSetupLog.
 * LogLine stamps each event with the local time, folds its line breaks and appends it to the file;
 * while no log is open it does nothing, so callers need no check of their own.
 */
#include "app/run/setup_log.h"

#include <windows.h>

#include "platform/base/format.h"
#include "platform/base/utf.h"

using platform::Format;
using platform::Narrow;
using platform::Widen;

namespace app {

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;
std::string g_logPath;

std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      line += "\xE2\x86\xB5";  // U+21B5
      // Skips the LF of a CR LF pair, so the pair gets one mark and not two.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace

std::string DefaultLogPath() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string name = Format("Molvenar Setup %04u-%02u-%02u %02u%02u%02u.log", now.wYear,
                                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small. In both
  // cases folder holds no usable path, and the bare name is then relative to the current
  // directory.
  if (length == 0 || length > MAX_PATH) return name;
  return Narrow(std::wstring_view(folder, length)) + name;
}

bool OpenSetupLog(const std::string& path) {
  // Closing first also clears the path, so a failed open leaves no log and an empty path.
  CloseSetupLog();
  // Others may read it while the run goes on; an earlier run's lines stay.
  g_log = CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_log != INVALID_HANDLE_VALUE) g_logPath = path;
  return g_log != INVALID_HANDLE_VALUE;
}

const std::string& SetupLogPath() { return g_logPath; }

void CloseSetupLog() {
  if (g_log != INVALID_HANDLE_VALUE) CloseHandle(g_log);
  g_log = INVALID_HANDLE_VALUE;
  g_logPath.clear();
}

void LogLine(std::string_view text) {
  if (g_log == INVALID_HANDLE_VALUE) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string line =
      Format("%04u-%02u-%02u %02u:%02u:%02u.%03u ", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, now.wMilliseconds) +
      OneLine(text) + "\r\n";
  // One write per line: what was logged is in the file even if the process
  // is killed next.
  DWORD written = 0;
  WriteFile(g_log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace app
