/*
 * Builds ZIP archives in memory and finds or overwrites fields in them. CraftStored writes the
 * records byte by byte, so that an entry can declare a size its data does not have, while
 * WriteArchive goes through ZipWriter. To change an archive afterwards, CentralRecords walks the
 * directory from the end record, LocalRecord follows an entry to its local header, and DataStart
 * goes on to its bytes. Patch16 and Patch32 overwrite in place, so offsets found earlier still
 * hold.
 */
#include "tests/support/zip_craft.h"

#include <zlib.h>

#include "zipformat/byte_sink.h"
#include "zipformat/zip_writer.h"

using zipformat::MemorySource;
using zipformat::ZipWriter;

namespace {

void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

constexpr uint32_t kAll = 0xFFFFFFFF;

uint16_t Read16(const std::string& zip, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(zip.at(at)) |
                               (static_cast<uint8_t>(zip.at(at + 1)) << 8));
}

}  // namespace

namespace tests {

std::string CraftStored(const std::vector<CraftedEntry>& entries, bool zip64_end) {
  std::string zip, central;
  for (const CraftedEntry& e : entries) {
    const uint64_t offset = zip.size();
    // A negative declared_size stands for the true one. Only the uncompressed size can be false
    // this way; the compressed size and the CRC follow the data.
    const uint64_t usize = e.declared_size < 0 ? e.data.size() : e.declared_size;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    // The local Zip64 field carries both sizes; the central one the offset too.
    std::string local_extra, extra;
    // Here the uncompressed size comes before the compressed one, the reverse of the fixed header.
    // The lengths 16 and 24 leave out the four bytes of id and length.
    if (e.zip64) {
      Put(local_extra, 1, 2);
      Put(local_extra, 16, 2);
      Put(local_extra, usize, 8);
      Put(local_extra, e.data.size(), 8);
      Put(extra, 1, 2);
      Put(extra, 24, 2);
      Put(extra, usize, 8);
      Put(extra, e.data.size(), 8);
      Put(extra, offset, 8);
    }
    Put(zip, 0x04034b50, 4);
    Put(zip, e.zip64 ? 45 : 10, 2);
    Put(zip, 0, 2);  // flags
    Put(zip, 0, 2);  // stored
    Put(zip, 0, 4);  // time and date
    Put(zip, crc, 4);
    // All ones sends a reader to the Zip64 field for the value.
    Put(zip, e.zip64 ? kAll : e.data.size(), 4);
    Put(zip, e.zip64 ? kAll : usize, 4);
    Put(zip, e.name.size(), 2);
    Put(zip, local_extra.size(), 2);
    zip += e.name + local_extra + e.data;

    Put(central, 0x02014b50, 4);
    Put(central, 45, 2);
    Put(central, e.zip64 ? 45 : 10, 2);
    Put(central, 0, 2);
    Put(central, 0, 2);
    Put(central, 0, 4);
    Put(central, crc, 4);
    Put(central, e.zip64 ? kAll : e.data.size(), 4);
    Put(central, e.zip64 ? kAll : usize, 4);
    Put(central, e.name.size(), 2);
    Put(central, extra.size(), 2);
    Put(central, 0, 2);  // comment
    Put(central, 0, 2);  // disk
    Put(central, 0, 2);  // internal attributes
    Put(central, 0, 4);  // external attributes
    Put(central, e.zip64 ? kAll : offset, 4);
    central += e.name + extra;
  }
  const uint64_t directory_offset = zip.size();
  zip += central;
  if (zip64_end) {
    const uint64_t record = zip.size();
    Put(zip, 0x06064b50, 4);
    // Counts what follows this field: 2 + 2 + 8 + 4 * 8 = 44.
    Put(zip, 44, 8);
    Put(zip, 45, 2);
    Put(zip, 45, 2);
    Put(zip, 0, 4 + 4);
    Put(zip, entries.size(), 8);
    Put(zip, entries.size(), 8);
    Put(zip, central.size(), 8);
    Put(zip, directory_offset, 8);
    // The locator gives the offset of the record above, which a reader cannot work out from the
    // classic end record.
    Put(zip, 0x07064b50, 4);
    Put(zip, 0, 4);
    Put(zip, record, 8);
    Put(zip, 1, 4);
  }
  Put(zip, 0x06054b50, 4);
  Put(zip, 0, 2 + 2);
  Put(zip, zip64_end ? 0xFFFF : entries.size(), 2);
  Put(zip, zip64_end ? 0xFFFF : entries.size(), 2);
  Put(zip, zip64_end ? kAll : central.size(), 4);
  Put(zip, zip64_end ? kAll : directory_offset, 4);
  Put(zip, 0, 2);
  return zip;
}

std::string WriteArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                         const std::string& password,
                         const std::optional<zipformat::ReleaseVersion>& release) {
  std::string zip;
  StringSink sink(zip);
  ZipWriter writer(sink, password);
  if (release) writer.SetRelease(*release);
  for (const auto& [name, content] : entries) {
    // back() needs a name that is not empty.
    if (name.back() == '/') {
      writer.AddFolder(name, 0x5A21, 0x6000);
    } else {
      MemorySource source(content);
      writer.AddFile(name, 0x5A21, 0x6000, source);
    }
  }
  writer.Finish();
  return zip;
}

uint32_t Read32(const std::string& zip, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(zip.at(at + i));
  return v;
}

std::vector<size_t> CentralRecords(const std::string& zip) {
  // The end record is 22 bytes long only without an archive comment. An archive with a Zip64 end
  // does not work here either, as CraftStored fills these fields with ones.
  const size_t end = zip.size() - 22;
  size_t pos = Read32(zip, end + 16);
  std::vector<size_t> records;
  for (uint16_t i = 0, n = Read16(zip, end + 10); i < n; ++i) {
    records.push_back(pos);
    // The fixed part is 46 bytes, followed by name, extra field and comment: a 5-byte name alone
    // moves pos on by 51.
    pos += 46 + Read16(zip, pos + 28) + Read16(zip, pos + 30) + Read16(zip, pos + 32);
  }
  return records;
}

size_t LocalRecord(const std::string& zip, size_t index) {
  // For a crafted Zip64 entry this gives 0xFFFFFFFF, since the real offset is in the extra field.
  return Read32(zip, CentralRecords(zip).at(index) + 42);
}

size_t DataStart(const std::string& zip, size_t index) {
  const size_t local = LocalRecord(zip, index);
  // The lengths must come from the local header, as its extra field can differ: for Zip64,
  // CraftStored writes 20 bytes here and 28 in the directory. With a 5-byte name the data then
  // starts at local + 55.
  return local + 30 + Read16(zip, local + 26) + Read16(zip, local + 28);
}

void Patch16(std::string& zip, size_t at, uint16_t value) {
  zip.at(at) = static_cast<char>(value);
  zip.at(at + 1) = static_cast<char>(value >> 8);
}

void Patch32(std::string& zip, size_t at, uint32_t value) {
  // Low half first: 0x11223344 is stored as 44 33 22 11.
  Patch16(zip, at, static_cast<uint16_t>(value));
  Patch16(zip, at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace tests
