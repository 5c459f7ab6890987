#pragma once
// One DZ_UnzExec call with every report it makes collected, so tests check
// the engine through the same binary interface the ZIP component uses.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_abi.h"

struct EngineRun {
  int32_t result = 0;
  std::vector<int32_t> kinds;  // every report's kind, in order
  int64_t total = -1;
  int64_t progress = 0;
  std::vector<std::string> errors;  // texts of messages with an error number
  std::set<int> error_numbers;
  std::set<int> skip_reasons;
  std::vector<std::string> skipped;
  int info_messages = 0;
  int password_requests = 0;
};

struct EngineCall {
  EngineCall(std::string archive_path, std::string base_folder, const char* password_bytes,
             uint32_t option_bits = DZ_OPT_DIR_NAMES | DZ_OPT_OVERWRITE)
      : archive(std::move(archive_path)),
        base(std::move(base_folder)),
        password(password_bytes),
        options(option_bits) {}

  std::string archive;
  std::string base;
  const char* password;
  uint32_t options;
  int32_t password_req_count = 0;
  int32_t verbose = 0;
  const char* answer = nullptr;  // given to every password request
  std::vector<const char*> names;
  // Called at each progress report, e.g. to call DZ_Abort.
  std::function<void()> on_progress;
};

EngineRun RunEngine(const EngineCall& call);
