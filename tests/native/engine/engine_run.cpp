/*
 * Turns one DZ_UnzExec call into a plain record of what it reported: RunEngine fills the parameter
 * block from an EngineCall and hands a Context through the user pointer, and Collect files each
 * report in the EngineRun by its kind.
 */
#include "tests/native/engine/engine_run.h"

#include <cstring>

namespace {

struct Context {
  const EngineCall& call;
  EngineRun& run;
};

void DZ_API Collect(const DZReport* r, void* user) {
  auto& ctx = *static_cast<Context*>(user);
  EngineRun& run = ctx.run;
  run.kinds.push_back(r->kind);
  switch (r->kind) {
    case DZ_REPORT_TOTAL:
      run.total = r->bytes;
      break;
    case DZ_REPORT_PROGRESS:
      // Progress comes in increments, so they add up here, while the total is stored as given.
      run.progress += r->bytes;
      if (ctx.call.on_progress) ctx.call.on_progress();
      break;
    case DZ_REPORT_MESSAGE:
      if (r->error == 0) {
        ++run.info_messages;
      } else {
        run.errors.emplace_back(r->text);
        run.error_numbers.insert(r->error);
      }
      break;
    case DZ_REPORT_SKIPPED:
      run.skip_reasons.insert(r->error);
      run.skipped.emplace_back(r->entry);
      break;
    case DZ_REPORT_PASSWORD:
      ++run.password_requests;
      // Writes at most answer_size - 1 bytes, so the buffer's last byte stays as the engine left
      // it; without an answer the whole buffer does.
      if (ctx.call.answer) std::strncpy(r->answer, ctx.call.answer, r->answer_size - 1);
      break;
  }
}

}  // namespace

EngineRun RunEngine(const EngineCall& call) {
  EngineRun run;
  Context ctx{call, run};
  DZExecParams p{};
  p.size = sizeof p;
  p.archive = call.archive.c_str();
  p.base_folder = call.base.c_str();
  p.options = call.options;
  p.password = call.password;
  p.password_req_count = call.password_req_count;
  p.verbose = call.verbose;
  p.names = call.names.empty() ? nullptr : call.names.data();
  p.name_count = static_cast<int32_t>(call.names.size());
  p.callback = Collect;
  p.user = &ctx;
  run.result = DZ_UnzExec(&p);
  return run;
}
