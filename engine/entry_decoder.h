#pragma once
// Turns one entry's stored bytes back into its content: local header check,
// decryption in place, raw inflate, size and CRC-32 check. It streams
// through two fixed buffers, so no entry is ever held whole in memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "zipformat/byte_sink.h"
#include "zipformat/byte_source.h"
#include "zipformat/zip_crypto.h"
#include "zipformat/zip_directory.h"

struct z_stream_s;

namespace engine {

// Checks the entry's local header against the central directory and returns
// the offset of its data (the encryption header included). Throws
// EngineError: DZ_E_LOCAL_HEADER when they disagree, DZ_E_DATA when the data
// runs past the end of the archive.
uint64_t LocateEntryData(zipformat::ByteSource& source, const zipformat::ZipEntry& entry);

// Tries password on the 12-byte encryption header at data_offset; when it
// fits, returns the cipher state for the data after that header.
std::optional<zipformat::ZipCrypto> OpenEncryption(zipformat::ByteSource& source,
                                                   const zipformat::ZipEntry& entry,
                                                   uint64_t data_offset, std::string_view password);

class EntryDecoder {
 public:
  EntryDecoder();
  ~EntryDecoder();
  EntryDecoder(const EntryDecoder&) = delete;
  EntryDecoder& operator=(const EntryDecoder&) = delete;

  // Writes the entry's content to out. crypto is the state OpenEncryption
  // gave for an encrypted entry, else null. Stops at the first byte beyond
  // the declared size. Throws EngineError: DZ_E_METHOD, DZ_E_DATA, DZ_E_SIZE,
  // DZ_E_CRC, or whatever out throws.
  void Decode(zipformat::ByteSource& source, const zipformat::ZipEntry& entry, uint64_t data_offset,
              zipformat::ZipCrypto* crypto, zipformat::ByteSink& out);

 private:
  class Output;
  void Inflate(zipformat::ByteSource& source, const zipformat::ZipEntry& entry, uint64_t offset,
               uint64_t size, zipformat::ZipCrypto* crypto, Output& out);
  void Copy(zipformat::ByteSource& source, const zipformat::ZipEntry& entry, uint64_t offset,
            uint64_t size, zipformat::ZipCrypto* crypto, Output& out);
  size_t ReadBlock(zipformat::ByteSource& source, const zipformat::ZipEntry& entry, uint64_t offset,
                   uint64_t remaining, zipformat::ZipCrypto* crypto);

  std::unique_ptr<z_stream_s> zs_;
  std::vector<uint8_t> in_;
  std::vector<uint8_t> out_;
};

}  // namespace engine
