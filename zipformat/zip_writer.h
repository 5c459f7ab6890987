#pragma once
// Writes a ZIP archive entry by entry, each file compressed with Deflate
// and, with a password, under the traditional encryption. CRC and sizes
// follow each entry's data in a descriptor, so every entry takes one pass
// over its content. Info-ZIP unzip reads what it writes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zipformat/byte_sink.h"
#include "zipformat/byte_source.h"
#include "zipformat/release_version.h"

struct z_stream_s;

namespace zipformat {

class ZipWriter {
 public:
  // An empty password writes the entries unencrypted.
  ZipWriter(ByteSink& out, std::string password);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Names are UTF-8 with "/" between folders, stored as given; a folder's
  // name ends with "/". Dates and times are MS-DOS ones, local time.
  void AddFolder(const std::string& name, uint16_t dos_date, uint16_t dos_time);
  // Compresses everything content holds. Throws SetupError for a file of
  // 4 GiB or more, which would need Zip64.
  void AddFile(const std::string& name, uint16_t dos_date, uint16_t dos_time, ByteSource& content);
  // The release the archive belongs to, written by Finish into the first
  // entry's central directory header (see zipformat/zip_release.h). May be
  // called at any time before Finish.
  void SetRelease(const ReleaseVersion& version);
  // Writes the central directory and the end record. Throws SetupError for
  // a release set on an archive without entries.
  void Finish();

 private:
  struct Entry;
  void Emit(const void* data, size_t n);
  void EmitLocalHeader(const Entry& e);
  void DeflateContent(ByteSource& content, Entry& e);
  void Remember(const Entry& e);

  ByteSink& out_;
  std::string password_;
  std::unique_ptr<z_stream_s> zs_;
  std::vector<uint8_t> in_, out_buf_;
  std::vector<uint8_t> central_;
  uint64_t offset_ = 0;
  uint32_t count_ = 0;
  size_t first_header_size_ = 0;
  std::optional<ReleaseVersion> release_;
};

}  // namespace zipformat
