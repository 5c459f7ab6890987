#include "engine/file_system.h"

#include <utility>

#include "engine/engine_abi.h"
#include "engine/engine_error.h"
#include "platform/base/format.h"

using platform::Format;

namespace engine {
namespace {

[[noreturn]] void WriteFailed(const std::string& path) {
  throw EngineError(DZ_E_WRITE, Format("Cannot write %s", path.c_str()));
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::CreateNew(const std::string& path,
                                                  const std::string& shownAs) {
  unsigned long error = 0;
  std::unique_ptr<platform::NewFile> file = platform::NewFile::CreateNew(path, error);
  if (!file) {
    if (platform::IsExistsError(error)) return nullptr;
    WriteFailed(shownAs);
  }
  return std::unique_ptr<OutputFile>(new OutputFile(std::move(file), shownAs));
}

OutputFile::OutputFile(std::unique_ptr<platform::NewFile> file, std::string shownAs)
    : owned_(std::move(file)), file_(owned_.get()), shown_as_(std::move(shownAs)) {}

OutputFile::OutputFile(platform::NewFile& file, std::string shownAs)
    : file_(&file), shown_as_(std::move(shownAs)) {}

OutputFile::~OutputFile() = default;

void OutputFile::Write(const void* data, size_t n) {
  if (!file_->Write(data, n)) WriteFailed(shown_as_);
}

void OutputFile::Close(uint16_t dos_date, uint16_t dos_time) {
  file_->SetTime(dos_date, dos_time);
  if (!file_->Close()) WriteFailed(shown_as_);
}

}  // namespace engine
