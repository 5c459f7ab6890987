/*
 * Reads the central directory of archives held in memory, on disk or behind a failing source, and
 * checks the status and entries that come back. The external zip program builds one archive per
 * test suite, which the fixture keeps as bytes. Damage cases change a copy of those bytes at
 * offsets the fixture derives from the end record, then read the result through the same helper as
 * the sound archive. The fixture must have built the archive before either offset is asked for.
 */
#include "platform/zip/directory_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "zipformat/format_error.h"
#include "tests/support/temp_folder.h"

using platform::ReadArchiveFile;
using zipformat::ByteSource;

using platform::DirectoryRead;
using platform::DirectoryStatus;
using platform::ReadArchiveDirectory;
using zipformat::MemorySource;
using zipformat::ZipEntry;

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites two bytes in place, low byte first as ZIP stores its numbers; both positions must
// already exist in the string.
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t Get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Goes from the highest byte down. The cast keeps a byte of 0x80 or more from being
  // sign-extended and setting the bits above it.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// An archive made by Info-ZIP with a file, a folder and a file in it.
class DirectoryReadTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const tests::TempFolder folder("zip-directory-read");
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "content" / "sub");
    std::ofstream(dir / "content" / "a.txt") << "alpha";
    std::ofstream(dir / "content" / "sub" / "b.txt") << "beta beta beta";
    // Running zip inside the content folder makes the stored names relative, and -r adds an entry
    // for the folder itself, hence the three names a.txt, sub/ and sub/b.txt. The contents are
    // encrypted, but the names can be listed without the password.
    const std::string cmd =
        "cd '" + (dir / "content").string() + "' && zip -q -r -P 'pass wd ' ../test.zip a.txt sub";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The bytes are copied out because the folder object is local to this function, while the
    // tests run after it returns.
    archive_ = new std::string(ReadFile(dir / "test.zip"));
  }
  static void TearDownTestSuite() { delete archive_; }

  // The end record lies last: the archive has no comment.
  static size_t EndAt() { return archive_->size() - 22; }
  // Bytes 16 to 19 of the end record hold the offset at which the central directory starts.
  static size_t DirectoryAt() { return Get32(*archive_, EndAt() + 16); }

  static std::string* archive_;
};

std::string* DirectoryReadTest::archive_ = nullptr;

DirectoryRead Read(const std::string& bytes) {
  MemorySource source(bytes);
  return ReadArchiveDirectory(source);
}

TEST_F(DirectoryReadTest, ListsEveryEntryOfASoundArchive) {
  const DirectoryRead read = Read(*archive_);
  ASSERT_EQ(read.status, DirectoryStatus::kRead);
  std::vector<std::string> names;
  for (const ZipEntry& e : read.entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
}

struct DamageCase {
  const char* what;
  std::function<std::string(const std::string& archive, size_t endAt, size_t dirAt)> change;
  DirectoryStatus expected;
};

class DirectoryDamageTest : public DirectoryReadTest,
                            public testing::WithParamInterface<DamageCase> {};

TEST_P(DirectoryDamageTest, StatusTellsWhatWasFound) {
  const std::string changed = GetParam().change(*archive_, EndAt(), DirectoryAt());
  const DirectoryRead read = Read(changed);
  EXPECT_EQ(read.status, GetParam().expected);
  // A refused archive must not hand over a partial listing that a caller could mistake for the
  // whole.
  if (read.status != DirectoryStatus::kRead) EXPECT_TRUE(read.entries.empty());
}

const DamageCase kDamage[] = {
    {"comment after the end record",
     [](std::string a, size_t end, size_t) {
       // Offset 20 is the comment length; 7 matches the letters of "comment" appended next.
       Put16(a, end + 20, 7);
       return a + "comment";
     },
     DirectoryStatus::kRead},
    {"no end record", [](std::string a, size_t end, size_t) { return a.substr(0, end); },
     DirectoryStatus::kNoEndRecord},
    {"plain text", [](const std::string&, size_t, size_t) { return std::string(300, 'x'); },
     DirectoryStatus::kNoEndRecord},
    {"empty file", [](const std::string&, size_t, size_t) { return std::string(); },
     DirectoryStatus::kNoEndRecord},
    {"entry signature broken",
     [](std::string a, size_t, size_t dir) {
       // Spoils the first byte of the first central header, whose signature starts with 'P'.
       a[dir] = 'X';
       return a;
     },
     DirectoryStatus::kDamaged},
    {"more entries than records",
     [](std::string a, size_t end, size_t) {
       // Offsets 8 and 10 are the entry counts for this disk and for the whole archive. The
       // archive has three entries, so with 4 in both the reader looks for a fourth header where
       // the end record begins.
       Put16(a, end + 8, 4);
       Put16(a, end + 10, 4);
       return a;
     },
     DirectoryStatus::kDamaged},
    {"directory beyond the end record",
     [](std::string a, size_t end, size_t) {
       // Offset 12 is the directory size. 0x10000 is 65536 bytes, more than this small archive has
       // in front of its end record.
       Put32(a, end + 12, 0x10000);
       return a;
     },
     DirectoryStatus::kDamaged},
    {"split over disks",
     [](std::string a, size_t end, size_t) {
       // Offset 4 is the number of this disk; anything but 0 means that the archive has earlier
       // parts.
       Put16(a, end + 4, 1);
       return a;
     },
     DirectoryStatus::kDamaged},
    {"only an end record, no entries",
     [](const std::string& a, size_t end, size_t) {
       // The copy starts at the end record, so the offsets now count from 0. With counts, size and
       // offset all zero these 22 bytes are a valid empty archive, which is read without entries
       // rather than refused.
       std::string e = a.substr(end);
       Put16(e, 8, 0);
       Put16(e, 10, 0);
       Put32(e, 12, 0);
       Put32(e, 16, 0);
       return e;
     },
     DirectoryStatus::kRead},
};

INSTANTIATE_TEST_SUITE_P(Cases, DirectoryDamageTest, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(DirectoryReadTest, FilesAreOpenedReadAndClosed) {
  const tests::TempFolder folder("zip-read-file");
  const fs::path& dir = folder.path();
  std::ofstream(dir / "test.zip", std::ios::binary) << *archive_;
  const struct {
    std::string path;
    DirectoryStatus expected;
  } cases[] = {{(dir / "test.zip").string(), DirectoryStatus::kRead},
               {(dir / "missing.zip").string(), DirectoryStatus::kUnreadable},
               {dir.string(), DirectoryStatus::kUnreadable},
               {"", DirectoryStatus::kUnreadable}};
  // A missing file, a folder and an empty path must come back as a status, the same one for all
  // three, not as an exception.
  for (const auto& c : cases) EXPECT_EQ(ReadArchiveFile(c.path).status, c.expected) << c.path;
}

// A source whose reads fail, as a file on a vanished share does.
class FailingSource : public ByteSource {
 public:
  // A size above zero makes the reader go on to ReadAt; an empty source is already answered with
  // kNoEndRecord, as the empty file case shows.
  uint64_t Size() const override { return 1000; }
  size_t ReadAt(uint64_t, void*, size_t) override {
    throw zipformat::FormatError(zipformat::Fault::kUnreadable, "gone");
  }
};

TEST(DirectoryRead, FailedReadIsUnreadableNotDamaged) {
  FailingSource source;
  EXPECT_EQ(ReadArchiveDirectory(source).status, DirectoryStatus::kUnreadable);
}

}  // namespace
