// The release an archive carries in its first central directory header:
// written by ZipWriter and by CopyWithRelease, read back, refused when
// damaged, and passed over by the directory reader the engine uses.
#include "zipformat/zip_release.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "tests/support/zip_craft.h"
#include "zipformat/byte_source.h"
#include "zipformat/format_error.h"
#include "zipformat/zip_directory.h"

using tests::CentralRecords;
using tests::Patch16;
using tests::StringSink;
using tests::WriteArchive;
using zipformat::EndRecord;
using zipformat::Fault;
using zipformat::FormatError;
using zipformat::MemorySource;
using zipformat::ReleaseVersion;
using zipformat::ZipEntry;

namespace {

// The tests find the release field by the length of the first name, 12 characters, so they take it
// from here rather than writing it out.
const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"Molvenar.EXE", std::string(5000, 'm')}, {"bin/", ""}, {"bin/tool.dll", "tool"}};
const ReleaseVersion kRelease{{2, 1, 0, 7}};

EndRecord EndOf(const std::string& zip) {
  MemorySource source(zip);
  const std::optional<EndRecord> end = zipformat::FindEndRecord(source);
  // Throwing lets the helpers below use the record directly; a test whose archive has no end
  // record fails through the exception.
  if (!end) throw std::runtime_error("no end record");
  return *end;
}

// Gives nullopt for an archive without the field, but lets the FormatError for a damaged one
// through, so callers can tell the two apart.
std::optional<ReleaseVersion> ReleaseOf(const std::string& zip) {
  MemorySource source(zip);
  return zipformat::ReadArchiveRelease(source, EndOf(zip));
}

std::vector<ZipEntry> EntriesOf(const std::string& zip) {
  MemorySource source(zip);
  return zipformat::ReadCentralDirectory(source, EndOf(zip));
}

// What the engine takes from each entry, to hold two archives side by side.
void ExpectSameEntries(const std::vector<ZipEntry>& actual, const std::vector<ZipEntry>& expected) {
  // Guards the indexing below. It leaves only this helper, so the calling test runs on after a
  // mismatch.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(actual[i].raw_name, expected[i].raw_name);
    EXPECT_EQ(actual[i].flags, expected[i].flags);
    EXPECT_EQ(actual[i].method, expected[i].method);
    EXPECT_EQ(actual[i].crc32, expected[i].crc32);
    EXPECT_EQ(actual[i].compressed_size, expected[i].compressed_size);
    EXPECT_EQ(actual[i].uncompressed_size, expected[i].uncompressed_size);
    // Can be equal because the release goes into the central directory, which lies behind the
    // local parts and so does not move them.
    EXPECT_EQ(actual[i].local_header_offset, expected[i].local_header_offset);
  }
}

std::string Copied(const std::string& zip, const ReleaseVersion& version) {
  std::string out;
  StringSink sink(out);
  MemorySource source(zip);
  zipformat::CopyWithRelease(source, sink, version);
  return out;
}

// Built byte by byte because these fields contain zeros, at which a string made from a plain
// literal would end.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text.push_back(static_cast<char>(b));
  return text;
}

// 2.1.0.7 as the field stores it: ID 0x4D52, size 9, layout 1, four uint16.
const std::string kField2107 =
    Bytes({0x52, 0x4D, 0x09, 0x00, 0x01, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00});

TEST(ZipRelease, TheFieldIsLaidOutAsDocumented) {
  EXPECT_EQ(zipformat::ReleaseExtraField(kRelease), kField2107);
  EXPECT_EQ(zipformat::ReleaseExtraField(ReleaseVersion{{0x1234, 0xFFFF, 0, 0x0100}}),
            Bytes({0x52, 0x4D, 0x09, 0x00, 0x01, 0x34, 0x12, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01}));
}

TEST(ZipRelease, WrittenIntoTheFirstCentralHeaderOnlyAndReadBack) {
  const std::string plain = WriteArchive(kEntries, "");
  const std::string versioned = WriteArchive(kEntries, "", kRelease);
  EXPECT_EQ(ReleaseOf(versioned), kRelease);
  EXPECT_EQ(ReleaseOf(plain), std::nullopt);

  // Local headers and data as without the release; the first central
  // header carries the field after its name, the others nothing new.
  const EndRecord end = EndOf(versioned);
  EXPECT_EQ(end.directory_offset, EndOf(plain).directory_offset);
  EXPECT_EQ(versioned.substr(0, end.directory_offset), plain.substr(0, end.directory_offset));
  // The field takes 13 bytes, 4 for ID and size and 9 of data, and the directory must grow by
  // exactly that.
  EXPECT_EQ(end.directory_size, EndOf(plain).directory_size + kField2107.size());
  const size_t first = CentralRecords(versioned)[0];
  // Offset 30 of a central header is the length of its extra fields. A value of 13 also shows that
  // nothing but the release is in there.
  EXPECT_EQ(versioned.substr(first + 30, 2), Bytes({13, 0}));
  // The fixed part of a central header is 46 bytes and the name follows it, so with a name of 12
  // the field starts 58 bytes in.
  EXPECT_EQ(versioned.substr(first + 46 + kEntries[0].first.size(), kField2107.size()), kField2107);
  // Takes everything from the second header to the end of the directory. The end record is left
  // out because its directory size does differ between the two archives.
  const auto laterRecords = [](const std::string& zip) {
    const EndRecord e = EndOf(zip);
    const size_t second = CentralRecords(zip)[1];
    return zip.substr(second, e.directory_offset + e.directory_size - second);
  };
  EXPECT_EQ(laterRecords(versioned), laterRecords(plain));
  // The reader the engine and the ZIP component use steps over it.
  ExpectSameEntries(EntriesOf(versioned), EntriesOf(plain));
}

// The directory reader walks the extra fields only for a Zip64 entry; ours
// in front of the Zip64 field is stepped over there too.
TEST(ZipRelease, TheDirectoryReaderStepsOverItToAZip64Field) {
  tests::CraftedEntry entry{"a.txt", "abc"};
  entry.zip64 = true;
  const std::string plain = tests::CraftStored({entry});
  const size_t record = CentralRecords(plain)[0];
  // The extra fields follow the fixed 46 bytes and the name, so inserting here puts the release in
  // front of the Zip64 field.
  const size_t extra = record + 46 + entry.name.size();
  std::string versioned = plain.substr(0, extra) + kField2107 + plain.substr(extra);
  // The header must declare what it now holds: the 28 bytes already there plus 13 make 41. With
  // the old length the reader would look for the next record 13 bytes too early.
  Patch16(versioned, record + 30, static_cast<uint16_t>(28 + kField2107.size()));
  // The end record is the last 22 bytes and its directory size is at offset 12, hence 10 from the
  // end. The directory's offset stays right, as the insertion lies behind its start.
  tests::Patch32(versioned, versioned.size() - 10,
                 static_cast<uint32_t>(EndOf(plain).directory_size + kField2107.size()));
  EXPECT_EQ(ReleaseOf(versioned), kRelease);
  ExpectSameEntries(EntriesOf(versioned), EntriesOf(plain));
  // Checks the size of "abc" itself, since the comparison above would also pass if both archives
  // were misread in the same way.
  EXPECT_EQ(EntriesOf(versioned)[0].uncompressed_size, 3u);
}

TEST(ZipRelease, AnArchiveWithoutTheFieldOrWithoutEntriesCarriesNone) {
  EXPECT_EQ(ReleaseOf(WriteArchive(kEntries, "Proef12 ")), std::nullopt);
  EXPECT_EQ(ReleaseOf(tests::CraftStored({{"a.txt", "a"}, {"b.txt", "b"}})), std::nullopt);
  EXPECT_EQ(ReleaseOf(WriteArchive({}, "")), std::nullopt);
}

// The release lives in the first central header; without entries there is no such header, and the
// writer must report that rather than drop the release.
TEST(ZipRelease, AWriterWithoutEntriesRefusesARelease) {
  EXPECT_THROW(WriteArchive({}, "", kRelease), platform::SetupError);
}

// Other extra fields around ours are stepped over and kept.
TEST(ZipRelease, FoundAmongOtherFields) {
  // Both neighbours are well formed: this one declares 5 data bytes and has them, the next
  // declares 0 and ends after its header. A walk has to advance by 9 and by 4 bytes to land on the
  // next field.
  const std::string other = Bytes({0x55, 0x54, 0x05, 0x00, 0x03, 0x01, 0x02, 0x03, 0x04});
  const std::string empty = Bytes({0x75, 0x78, 0x00, 0x00});
  for (const std::string& extra :
       {kField2107, other + kField2107, kField2107 + other, other + kField2107 + empty}) {
    EXPECT_EQ(zipformat::ReleaseInExtraFields(extra), kRelease);
  }
  EXPECT_EQ(zipformat::ReleaseInExtraFields(""), std::nullopt);
  EXPECT_EQ(zipformat::ReleaseInExtraFields(other + empty), std::nullopt);
}

struct DamagedCase {
  const char* what;
  std::string extra;
  // A part of the expected message, searched for within the whole text.
  const char* said;
};

// Most rows change one thing in the good field, where bytes 0-1 are the ID, 2-3 the size and 4 the
// layout. Cut to 10 bytes, it has 6 of the 9 data bytes it declares. In the last row the release
// itself is intact, but the field before it claims 0x40, or 64, bytes while only 14 follow, so the
// walk cannot go on.
const DamagedCase kDamaged[] = {
    {"eight data bytes",
     Bytes({0x52, 0x4D, 0x08, 0x00, 0x01, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07}),
     "holds 8 bytes, not 9"},
    {"ten data bytes", kField2107.substr(0, 2) + Bytes({0x0A, 0x00}) + kField2107.substr(4) + "x",
     "holds 10 bytes, not 9"},
    {"another layout", kField2107.substr(0, 4) + Bytes({0x02}) + kField2107.substr(5),
     "its layout is 2, not 1"},
    {"there twice", kField2107 + kField2107, "it is there twice"},
    {"cut short", kField2107.substr(0, 10), "runs past the end"},
    {"a stray byte after it", kField2107 + "x", "end inside a field header"},
    {"an unknown field running past the end before it",
     Bytes({0x55, 0x54, 0x40, 0x00, 0x03}) + kField2107, "runs past the end"},
};

TEST(ZipRelease, ADamagedFieldIsRefusedNotTakenForNone) {
  for (const DamagedCase& c : kDamaged) {
    SCOPED_TRACE(c.what);
    try {
      zipformat::ReleaseInExtraFields(c.extra);
      // Reached only when nothing was thrown; without this line an accepted field would pass
      // unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.fault(), Fault::kDamagedDirectory);
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

TEST(ZipRelease, ADamagedFieldInAnArchiveIsRefused) {
  std::string zip = WriteArchive(kEntries, "", kRelease);
  // Counts past the fixed 46 bytes and the name of the first header; the layout byte then comes
  // after the field's own 4 bytes of ID and size.
  const size_t field = CentralRecords(zip)[0] + 46 + kEntries[0].first.size();
  zip[field + 4] = 7;  // the layout
  try {
    ReleaseOf(zip);
    ADD_FAILURE() << "accepted";
  } catch (const FormatError& e) {
    EXPECT_EQ(e.fault(), Fault::kDamagedDirectory);
    EXPECT_NE(std::string(e.what()).find("its layout is 7, not 1"), std::string::npos) << e.what();
  }
}

TEST(ZipRelease, CopyAddsTheReleaseAndLeavesLocalPartsAndCommentAlone) {
  std::string plain = WriteArchive(kEntries, "Proef12 ");
  // A comment, as a signature or a note would be.
  Patch16(plain, plain.size() - 2, 5);
  // The length 5 patched in above covers these letters. The patch has to come first, because it
  // finds the length field as the last two bytes of an archive without a comment.
  plain += "notes";
  const std::string copy = Copied(plain, kRelease);
  EXPECT_EQ(ReleaseOf(copy), kRelease);
  const EndRecord end = EndOf(copy);
  EXPECT_EQ(end.directory_offset, EndOf(plain).directory_offset);
  EXPECT_EQ(end.directory_size, EndOf(plain).directory_size + kField2107.size());
  EXPECT_EQ(copy.substr(0, end.directory_offset), plain.substr(0, end.directory_offset));
  EXPECT_EQ(copy.size(), plain.size() + kField2107.size());
  // The last seven bytes are the comment length and the comment, so both came through the copy
  // unchanged.
  EXPECT_EQ(copy.substr(copy.size() - 7), Bytes({5, 0}) + "notes");
  ExpectSameEntries(EntriesOf(copy), EntriesOf(plain));
}

TEST(ZipRelease, CopyReplacesAnEarlierRelease) {
  const std::string first = Copied(WriteArchive(kEntries, ""), ReleaseVersion{{1, 0, 0, 0}});
  const std::string second = Copied(first, kRelease);
  EXPECT_EQ(ReleaseOf(second), kRelease);
  // The field has the same length whatever the version, so a replaced release leaves the size
  // alone; a second field beside the first would add 13 bytes.
  EXPECT_EQ(second.size(), first.size());
  // Stronger than reading the release back: the copy must match, byte for byte, an archive written
  // with this release from the start. That needs WriteArchive to give the same bytes for the same
  // input.
  EXPECT_EQ(second, WriteArchive(kEntries, "", kRelease));
}

TEST(ZipRelease, CopyRefusesWhatCannotTakeARelease) {
  const struct {
    const char* what;
    std::string zip;
  } cases[] = {
      {"no entries", WriteArchive({}, "")},
      {"a Zip64 end record", tests::CraftStored({{"a.txt", "a"}}, true)},
      {"not an archive", "just some text, long enough to hold an end record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    StringSink sink(out);
    MemorySource source(c.zip);
    EXPECT_THROW(zipformat::CopyWithRelease(source, sink, kRelease), platform::SetupError);
  }
  // A damaged field already there is not silently replaced.
  std::string damaged = WriteArchive(kEntries, "", kRelease);
  // Sets the layout byte of the existing field to 2, which the reader does not accept.
  damaged[CentralRecords(damaged)[0] + 46 + kEntries[0].first.size() + 4] = 2;
  std::string out;
  StringSink sink(out);
  MemorySource source(damaged);
  // The copy has to read the field it would replace, and so fails with the same FormatError as
  // reading the release of such an archive.
  EXPECT_THROW(zipformat::CopyWithRelease(source, sink, kRelease), FormatError);
}

}  // namespace
