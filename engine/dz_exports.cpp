// The library's exports: they translate the binary interface into an
// UnpackArchive batch and its reports into callback calls.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "engine/engine_abi.h"
#include "engine/file_system.h"
#include "engine/unpack_archive.h"

namespace engine {
namespace {

constexpr int32_t kPrivVersion = 1790101;  // 1.79.1.1
constexpr size_t kMaxPassword = 256;

// One flag for the whole library, atomic because DZ_Abort may come from another thread than the
// batch. The batch polls it through Cancelled.
std::atomic<bool> abort_requested{false};

// The library's own file, found once as it loads (before any caller can
// ask from two threads at once).
const std::string library_path =
    platform::FileContaining(reinterpret_cast<const void*>(&DZ_Path));

// Each report is a zeroed block on the stack whose pointers lead to strings or a buffer that the
// engine owns, so a callback that wants to keep a text must copy it before returning.
class CallbackReporter : public UnpackReporter {
 public:
  explicit CallbackReporter(const DZExecParams& p) : p_(p) {}

  void Total(uint64_t bytes) override {
    DZReport r = Make(DZ_REPORT_TOTAL);
    r.bytes = static_cast<int64_t>(bytes);
    Send(r);
  }
  void Progress(uint64_t bytes) override {
    DZReport r = Make(DZ_REPORT_PROGRESS);
    r.bytes = static_cast<int64_t>(bytes);
    Send(r);
  }
  void Message(int error, const std::string& text, const std::string* entry) override {
    DZReport r = Make(DZ_REPORT_MESSAGE);
    r.error = error;
    r.text = text.c_str();
    r.entry = entry ? entry->c_str() : nullptr;
    Send(r);
  }
  void Skipped(int reason, const std::string& entry) override {
    DZReport r = Make(DZ_REPORT_SKIPPED);
    r.error = reason;
    r.entry = entry.c_str();
    Send(r);
  }
  std::optional<std::string> AskPassword(const std::string& entry) override {
    // Zeroed, so a callback that writes nothing, or no callback at all, reads back as length 0 and
    // gives no password.
    char answer[kMaxPassword] = {};
    DZReport r = Make(DZ_REPORT_PASSWORD);
    r.entry = entry.c_str();
    r.answer = answer;
    r.answer_size = sizeof answer;
    Send(r);
    // The search ends with the buffer, so an answer without a NUL counts as 256 bytes.
    const size_t n = strnlen(answer, sizeof answer);
    std::string password(answer, n);
    std::memset(answer, 0, sizeof answer);
    if (n == 0) return std::nullopt;
    return password;
  }
  bool Cancelled() override { return abort_requested.load(); }

 private:
  static DZReport Make(int32_t kind) {
    DZReport r{};
    r.size = sizeof r;
    r.kind = kind;
    return r;
  }
  void Send(const DZReport& r) {
    if (p_.callback) p_.callback(&r, p_.user);
  }

  // A reference, so the block must outlive the reporter; DZ_UnzExec declares its copy first.
  const DZExecParams& p_;
};

// A caller built against an older, shorter block gets the defaults (zero)
// for the fields it does not know; a newer caller's extra fields are ignored.
bool ReadParams(const DZExecParams* given, DZExecParams& p) {
  // The fields before options must be there; with 8-byte pointers and their usual alignment that
  // is 24 bytes.
  if (!given || given->size < offsetof(DZExecParams, options)) return false;
  // A block that ends before callback leaves it null, and then no reports are sent.
  std::memset(&p, 0, sizeof p);
  std::memcpy(&p, given, std::min<size_t>(given->size, sizeof p));
  return p.archive && p.base_folder;
}

UnpackOptions ToOptions(const DZExecParams& p) {
  UnpackOptions o;
  o.archive = p.archive;
  o.base_folder = p.base_folder;
  o.dir_names = (p.options & DZ_OPT_DIR_NAMES) != 0;
  o.overwrite = (p.options & DZ_OPT_OVERWRITE) != 0;
  if (p.password) o.password = p.password;
  o.password_requests = p.password_req_count;
  o.verbose = p.verbose != 0;
  o.trace = p.trace != 0;
  // A null list, or a zero or negative count, leaves names empty, which the interface defines as
  // all entries.
  for (int32_t i = 0; p.names && i < p.name_count; ++i)
    if (p.names[i]) o.names.emplace_back(p.names[i]);
  return o;
}

}  // namespace
}  // namespace engine

extern "C" {

int32_t DZ_API DZ_UnzExec(const DZExecParams* params) {
  DZExecParams p;
  if (!engine::ReadParams(params, p)) return DZ_RESULT_BAD_PARAMS;
  // Forgets an abort asked for before this batch, so that one does not cancel it.
  engine::abort_requested = false;
  // Exceptions must not cross the C interface, so they become result codes here.
  try {
    engine::CallbackReporter reporter(p);
    const engine::UnpackResult result = engine::UnpackArchive(engine::ToOptions(p), reporter);
    if (result.cancelled) return DZ_RESULT_CANCELLED;
    // Capped so that a large count cannot turn into a negative result code: 2147483648 entries
    // return 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(result.written, INT32_MAX));
  } catch (const std::bad_alloc&) {
    return DZ_RESULT_NO_MEMORY;
  } catch (...) {
    return DZ_RESULT_INTERNAL;
  }
}

int32_t DZ_API DZ_ZipExec(const DZExecParams*) { return DZ_RESULT_UNSUPPORTED; }

int32_t DZ_API DZ_Version(void) { return DZ_ENGINE_VERSION; }

int32_t DZ_API DZ_PrivVersion(void) { return engine::kPrivVersion; }

void DZ_API DZ_Abort(void) { engine::abort_requested = true; }

const char* DZ_API DZ_Path(void) { return engine::library_path.c_str(); }

}  // extern "C"
