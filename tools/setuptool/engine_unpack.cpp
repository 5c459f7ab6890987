/*
 * Runs the engine's unpack call on one archive and turns its callback reports into an error count
 * and calls to the caller's handler. A Listener passed as the user pointer links the callback to
 * both, and the engine's own result is returned beside the count.
 */
#include "tools/setuptool/engine_unpack.h"

#include "engine/engine_abi.h"

namespace tools {

namespace {

struct Listener {
  EngineUnpack* outcome;
  const std::function<void(int, const std::string&)>* onError;
};

void DZ_API OnReport(const DZReport* r, void* user) {
  const auto& listener = *static_cast<Listener*>(user);
  // Other reports are ignored. An error is counted even when onError is empty, and a null text
  // reaches the handler as an empty string.
  if (r->kind == DZ_REPORT_MESSAGE && r->error != 0) {
    ++listener.outcome->errors;
    if (*listener.onError) (*listener.onError)(r->error, r->text ? r->text : "");
  }
}

}  // namespace

EngineUnpack UnpackWithEngine(const std::string& archive, const std::string& folder,
                              const std::string& password,
                              const std::function<void(int, const std::string&)>& onError) {
  EngineUnpack outcome;
  Listener listener{&outcome, &onError};
  DZExecParams p{};
  p.size = sizeof p;
  p.archive = archive.c_str();
  p.base_folder = folder.c_str();
  p.options = DZ_OPT_DIR_NAMES | DZ_OPT_OVERWRITE;
  p.password = password.c_str();
  p.callback = OnReport;
  p.user = &listener;
  outcome.result = DZ_UnzExec(&p);
  return outcome;
}

}  // namespace tools
