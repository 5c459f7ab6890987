/*
 * Exercises the reading of a ZIP archive's central directory on small archives crafted in memory.
 * Most tests go through one helper, which first locates the end record and then reads the
 * directory that this record describes. Variants are made by overwriting header fields in a
 * crafted archive at fixed offsets, so the expected results depend on the ZIP record layout.
 */
#include "zipformat/zip_directory.h"

#include <gtest/gtest.h>

#include "zipformat/format_error.h"
#include "tests/support/zip_craft.h"

using zipformat::MemorySource;
using zipformat::ZipEntry;

namespace {

using tests::CentralRecords, tests::CraftStored, tests::Patch16, tests::Patch32;

std::vector<ZipEntry> ReadAll(const std::string& zip) {
  MemorySource source(zip);
  const auto end = FindEndRecord(source);
  // Throws because a fatal gtest assertion cannot be used in a function that returns a value.
  if (!end) throw std::runtime_error("no end record");
  return ReadCentralDirectory(source, *end);
}

TEST(FindEndRecord, FindsNothingWhereThereIsNoRecord) {
  for (const std::string& bytes :
       {std::string(), std::string("PK\x05\x06", 4), std::string(100000, 'x'),
        // a comment longer than what follows the record
        std::string("PK\x05\x06") + std::string(16, '\0') + "\x09" + '\0' + "comment"}) {
    MemorySource source(bytes);
    EXPECT_FALSE(FindEndRecord(source)) << bytes.size() << " bytes";
  }
}

TEST(FindEndRecord, ReadsOverATrailingComment) {
  std::string zip = CraftStored({{"a.txt", "alpha"}, {"b/c.txt", "gamma"}});
  // The comment length is the last field of the end record, so it must be patched before the seven
  // bytes of "comment" are appended and move the end.
  Patch16(zip, zip.size() - 2, 7);
  zip += "comment";
  const auto entries = ReadAll(zip);
  // Stops the test here on a wrong count, since indexing entry 1 would otherwise run past the
  // vector.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].name, "b/c.txt");
  EXPECT_EQ(entries[1].uncompressed_size, 5u);
}

TEST(ReadCentralDirectory, ReadsZip64RecordsAndFields) {
  const std::string zip =
      CraftStored({{"plain.txt", "plain"}, {"big.bin", std::string(3000, 'b'), -1, true}}, true);
  const auto entries = ReadAll(zip);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].uncompressed_size, 3000u);
  EXPECT_EQ(entries[1].compressed_size, 3000u);
  EXPECT_EQ(entries[1].local_header_offset, 30u + 9 + 5);  // after header, name, data of the first
}

TEST(ReadCentralDirectory, DecodesNamesByTheirFlag) {
  std::string zip = CraftStored({{"l\xE9gume.txt", "x"}, {"caf\xC3\xA9.txt", "y"}});
  // Offset 8 of a central record holds the flags, and bit 11 (0x0800) marks the name as UTF-8.
  // Only the second entry gets it.
  Patch16(zip, CentralRecords(zip)[1] + 8, 0x0800);
  const auto entries = ReadAll(zip);
  EXPECT_EQ(entries[0].name, "l\xCE\x98gume.txt");  // CP437 0xE9 is capital theta
  EXPECT_EQ(entries[1].name, "caf\xC3\xA9.txt");
}

// Each damage makes the directory unreadable to its end.
TEST(ReadCentralDirectory, RefusesADamagedDirectory) {
  const std::string sound = CraftStored({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  // An end record without a comment is 22 bytes, so this is where it starts.
  const size_t end = sound.size() - 22;
  const size_t second = CentralRecords(sound)[1];
  struct Damage {
    const char* what;
    size_t at;
    uint32_t value;
    // True patches four bytes, false two, so that neighbouring fields stay intact.
    bool wide;
  };
  for (const Damage d : {Damage{"more entries than there are", end + 10, 3, false},
                         Damage{"directory past the end", end + 16, 0x7FFFFFFF, true},
                         Damage{"directory size past the end record", end + 12, 0x1000, true},
                         Damage{"lost signature", second, 0x12345678, true},
                         Damage{"name longer than the directory", second + 28, 500, false},
                         Damage{"split over disks", end + 4, 1, false}}) {
    // A fresh copy for each case keeps the damages from adding up.
    std::string zip = sound;
    if (d.wide)
      Patch32(zip, d.at, d.value);
    else
      Patch16(zip, d.at, static_cast<uint16_t>(d.value));
    try {
      ReadAll(zip);
      ADD_FAILURE() << d.what << ": read without complaint";
    } catch (const zipformat::FormatError& e) {
      EXPECT_EQ(e.fault(), zipformat::Fault::kDamagedDirectory) << d.what;
    }
  }
}

}  // namespace
