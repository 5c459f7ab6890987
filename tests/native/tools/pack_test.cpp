// setuptool pack when the system refuses its writes: the refusal names the
// archive, and an earlier archive of that name stays as it was, with no
// half-written copy left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/native/tools/publisher.h"

namespace {

TEST(SetuptoolPack, RefusesAFailedWriteAndLeavesTheEarlierArchive) {
  Publisher p;
  p.WriteSources();
  WriteBytes(p.root() / "main.zip", "an earlier archive");
  // Files are held to 16 blocks (8 KiB in dash's blocks), and a write past
  // that fails instead of raising the signal; the program folder holds
  // 88 KiB that do not compress.
  const ToolRun run = RunIn(p.root(), "trap '' XFSZ; ulimit -f 16; " + std::string(SETUPTOOL) +
                                          " pack --password-file password.txt main.zip main");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pack failed: Cannot write main.zip\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadBytes(p.root() / "main.zip"), "an earlier archive");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(p.root()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data", "main", "main.zip", "password.txt",
                                             "uitgever.pem", "uitgever.pub.pem", "upgrade"}));

  // The same command without the limit packs.
  const ToolRun again = Setuptool(p.root(), "pack --password-file password.txt main.zip main");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "Packed 4 entries into main.zip\n");
}

}  // namespace
