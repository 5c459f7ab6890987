// libFuzzer target for the engine's reader: end record, central directory,
// local headers, entry names, decryption and inflate, into a sink that
// only counts; and the release the archive carries. Any input must give
// entries, EngineError or FormatError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zipformat/byte_sink.h"
#include "zipformat/byte_source.h"
#include "engine/engine_error.h"
#include "engine/entry_decoder.h"
#include "engine/entry_path.h"
#include "zipformat/zip_directory.h"
#include "zipformat/zip_release.h"

namespace {

class CountingSink : public zipformat::ByteSink {
 public:
  void Write(const void*, size_t n) override { written += n; }
  uint64_t written = 0;
};

// The seeds are encrypted with this password, so the fuzzer reaches the
// inflate of decrypted data and not only the password check.
constexpr std::string_view kPassword = "Fuzz pw ";
constexpr size_t kMaxEntries = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zipformat::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
  static engine::EntryDecoder decoder;
  try {
    const auto end = zipformat::FindEndRecord(source);
    if (!end) return 0;
    try {
      zipformat::ReadArchiveRelease(source, *end);
    } catch (const zipformat::FormatError&) {
    }
    const auto entries = zipformat::ReadCentralDirectory(source, *end);
    for (size_t i = 0; i < entries.size() && i < kMaxEntries; ++i) {
      const zipformat::ZipEntry& entry = entries[i];
      try {
        engine::EntryPathParts(entry.name);
        if (entry.IsFolder()) continue;
        const uint64_t offset = engine::LocateEntryData(source, entry);
        std::optional<zipformat::ZipCrypto> crypto;
        if (entry.IsEncrypted()) {
          crypto = engine::OpenEncryption(source, entry, offset, kPassword);
          if (!crypto) continue;
        }
        CountingSink sink;
        decoder.Decode(source, entry, offset, crypto ? &*crypto : nullptr, sink);
        if (sink.written != entry.uncompressed_size) __builtin_trap();
      } catch (const engine::EngineError&) {
      } catch (const zipformat::FormatError&) {
      }
    }
  } catch (const engine::EngineError&) {
  } catch (const zipformat::FormatError&) {
  }
  return 0;
}
