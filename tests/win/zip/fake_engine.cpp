// A stand-in engine library for the component's tests. It unpacks nothing:
// it plays the reports that the test puts into FAKE_ENGINE_SCRIPT, returns
// what the script says, and leaves what it was given in FAKE_ENGINE_SEEN.
// Built several times with other versions or without an export.
#include <windows.h>

#include <string>
#include <vector>

#include "engine/engine_abi.h"

namespace {

volatile LONG aborted = 0;

std::string Env(const wchar_t* name) {
  wchar_t buf[4096];
  const DWORD n = GetEnvironmentVariableW(name, buf, 4096);
  if (n == 0 || n >= 4096) return {};
  std::string out;
  for (DWORD i = 0; i < n; ++i) out.push_back(static_cast<char>(buf[i]));
  return out;
}

void SetEnv(const wchar_t* name, const std::string& value) {
  SetEnvironmentVariableW(name, std::wstring(value.begin(), value.end()).c_str());
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
    parts.push_back(s.substr(start, at - start));
  parts.push_back(s.substr(start));
  return parts;
}

void Report(const DZExecParams& p, int32_t kind, int32_t error, int64_t bytes, const char* text,
            std::string& answer) {
  char reply[64] = "unchanged";
  DZReport r{};
  r.size = sizeof r;
  r.kind = kind;
  r.error = error;
  r.bytes = bytes;
  r.text = text;
  if (kind == DZ_REPORT_PASSWORD) {
    r.answer = reply;
    r.answer_size = sizeof reply;
  }
  if (p.callback) p.callback(&r, p.user);
  if (kind == DZ_REPORT_PASSWORD) answer = reply;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // The mode the loader ran under, for the test of quiet loading.
  if (reason == DLL_PROCESS_ATTACH)
    SetEnv(L"FAKE_ENGINE_ERROR_MODE", std::to_string(GetErrorMode()));
  return TRUE;
}

__declspec(dllexport) int32_t DZ_API DZ_UnzExec(const DZExecParams* p) {
  aborted = 0;
  int32_t result = 1;
  std::string answer = "none asked";
  // Steps: total:N, progress:N, message:E:TEXT, skip:E, password, result:N.
  for (const std::string& step : Split(Env(L"FAKE_ENGINE_SCRIPT"), ';')) {
    if (aborted) return DZ_RESULT_CANCELLED;
    const std::vector<std::string> f = Split(step, ':');
    if (f[0] == "total") Report(*p, DZ_REPORT_TOTAL, 0, std::stoll(f[1]), nullptr, answer);
    if (f[0] == "progress") Report(*p, DZ_REPORT_PROGRESS, 0, std::stoll(f[1]), nullptr, answer);
    if (f[0] == "message") {
      const std::string text = step.substr(step.find(':', 8) + 1);  // may hold ':' itself
      Report(*p, DZ_REPORT_MESSAGE, std::stoi(f[1]), 0, text.c_str(), answer);
    }
    if (f[0] == "skip") Report(*p, DZ_REPORT_SKIPPED, std::stoi(f[1]), 0, nullptr, answer);
    if (f[0] == "password") Report(*p, DZ_REPORT_PASSWORD, 0, 0, nullptr, answer);
    if (f[0] == "result") result = std::stoi(f[1]);
  }
  if (aborted) return DZ_RESULT_CANCELLED;
  SetEnv(L"FAKE_ENGINE_SEEN",
         std::string("archive=") + p->archive + "|base=" + p->base_folder + "|options=" +
             std::to_string(p->options) + "|password=[" + (p->password ? p->password : "(null)") +
             "]" + "|requests=" + std::to_string(p->password_req_count) +
             "|verbose=" + std::to_string(p->verbose) + "|trace=" + std::to_string(p->trace) +
             "|names=" + std::to_string(p->name_count) + "|answer=" + answer);
  return result;
}

__declspec(dllexport) int32_t DZ_API DZ_ZipExec(const DZExecParams*) {
  return DZ_RESULT_UNSUPPORTED;
}
__declspec(dllexport) int32_t DZ_API DZ_Version(void) { return FAKE_VERSION; }
__declspec(dllexport) int32_t DZ_API DZ_PrivVersion(void) { return FAKE_VERSION * 10000; }
__declspec(dllexport) void DZ_API DZ_Abort(void) { aborted = 1; }
#ifndef FAKE_WITHOUT_PATH
__declspec(dllexport) const char* DZ_API DZ_Path(void) { return "fake engine " FAKE_NAME; }
#endif

}  // extern "C"
