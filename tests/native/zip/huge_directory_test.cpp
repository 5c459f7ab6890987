// A central directory that declares 2 to 4 GiB: more than a 32-bit program
// can hold at once. Its read is the component's own failure, never a
// library exception, on every build.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/zip/directory_read.h"

using platform::DirectoryRead;
using platform::DirectoryStatus;
using platform::ReadArchiveDirectory;
using zipformat::ByteSource;

namespace {

// An archive of `size` bytes that are all zero but for an end record at
// its end declaring a directory of `directory` bytes just before it.
class HugeArchive : public ByteSource {
 public:
  HugeArchive(uint64_t size, uint32_t directory) : size_(size) {
    const uint8_t record[22] = {0x50,
                                0x4B,
                                0x05,
                                0x06,
                                0,
                                0,
                                0,
                                0,
                                0xFF,
                                0xFE,
                                0xFF,
                                0xFE,
                                static_cast<uint8_t>(directory),
                                static_cast<uint8_t>(directory >> 8),
                                static_cast<uint8_t>(directory >> 16),
                                static_cast<uint8_t>(directory >> 24)};
    std::memcpy(end_, record, sizeof record);
    const uint64_t offset = size - 22 - directory;
    for (int i = 0; i < 4; ++i) end_[16 + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t n) override {
    if (offset >= size_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::memset(buffer, 0, n);
    for (size_t i = 0; i < n; ++i)
      if (offset + i >= size_ - 22)
        static_cast<uint8_t*>(buffer)[i] = end_[offset + i - (size_ - 22)];
    return n;
  }

 private:
  uint64_t size_;
  uint8_t end_[22] = {};
};

TEST(DirectoryRead, HugeDeclaredDirectoryIsDamaged) {
  for (const uint32_t directory : {0x80000000u, 0xC0000000u, 0xFFFFFF00u}) {
    HugeArchive archive(uint64_t{directory} + 1000, directory);
    DirectoryRead read;
    EXPECT_NO_THROW(read = ReadArchiveDirectory(archive)) << directory;
    EXPECT_EQ(read.status, DirectoryStatus::kDamaged) << directory;
    EXPECT_TRUE(read.entries.empty());
  }
}

}  // namespace
