/*
 * Gives the platform's new file the engine's error reporting. Failures to create or close it, and
 * the WriteFailed override, all end in CannotWrite, so they share one error number and wording. A
 * caller creates the file, writes through the sink base, then closes it.
 */
#include "engine/file_system.h"

#include <utility>

#include "engine/engine_abi.h"
#include "engine/engine_error.h"
#include "platform/base/format.h"

using platform::Format;

namespace engine {
namespace {

[[noreturn]] void CannotWrite(const std::string& shownAs) {
  throw EngineError(DZ_E_WRITE, Format("Cannot write %s", shownAs.c_str()));
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& path,
                                                  const std::string& shownAs) {
  unsigned long error = 0;
  std::unique_ptr<platform::NewFile> file = platform::NewFile::CreateNew(path, error);
  if (!file) {
    // The one failure not thrown: TempFile takes null as the cue to try its next name.
    if (platform::IsExistsError(error)) return nullptr;
    CannotWrite(shownAs);
  }
  return std::unique_ptr<OutputFile>(new OutputFile(std::move(file), shownAs));
}

// The sink keeps a reference to the file, which stays where it is while
// file_ takes it over.
OutputFile::OutputFile(std::unique_ptr<platform::NewFile> file, std::string shownAs)
    : FileSink(*file, std::move(shownAs)), file_(std::move(file)) {}

void OutputFile::Close(uint16_t dos_date, uint16_t dos_time) {
  // The time is set while the file is still open.
  file_->SetTime(dos_date, dos_time);
  if (!file_->Close()) WriteFailed();
}

void OutputFile::WriteFailed() const { CannotWrite(shownAs()); }

}  // namespace engine
