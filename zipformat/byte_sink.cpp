/*
 * Passes bytes on to the caller's NewFile, which must outlive the sink, and reports a refused
 * write through WriteFailed, which subclasses can override.
 */
#include "zipformat/byte_sink.h"

#include <utility>

#include "platform/base/error.h"

namespace zipformat {

FileSink::FileSink(platform::NewFile& file, std::string shownAs)
    : file_(file), shown_as_(std::move(shownAs)) {}

void FileSink::Write(const void* data, size_t n) {
  if (!file_.Write(data, n)) WriteFailed();
}

void FileSink::WriteFailed() const { throw platform::SetupError("Cannot write " + shown_as_); }

}  // namespace zipformat
