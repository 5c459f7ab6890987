// The check of a downloaded archive through the system's cryptography
// (CNG), against archives that the native `setuptool sign` made.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/utf.h"
#include "platform/signature/archive_verify.h"
#include "tests/support/signed_cases.h"
#include "tests/support/temp_folder.h"
#include "tests/win/zip/test_support.h"
#include "transfer/archive_check.h"

using platform::SetupError;
using platform::Widen;

using platform::kCommentSize;
using platform::ParseSignatureComment;
using platform::PublicKeyP256;
using platform::SignatureVerdict;
using platform::VerifyArchiveFile;
using transfer::BuiltInPublisherKey;
using transfer::CheckArchiveSignature;

namespace {

TEST(SignatureCng, EachChangedCopyGetsItsVerdict) {
  const PublicKeyP256* key = BuiltInPublisherKey();
  ASSERT_NE(key, nullptr);
  const auto table = SignedCases(ReadAll(FixturePath("cases.txt")));
  EXPECT_GE(table.size(), 20u);
  for (const SignedCase& row : table)
    EXPECT_EQ(VerdictName(VerifyArchiveFile(FixturePath(row.file), row.servedAs, *key)),
              row.verdict)
        << row.file << " as " << row.servedAs;
  EXPECT_EQ(VerifyArchiveFile(FixturePath("no-such.zip"), "main.zip", *key),
            SignatureVerdict::kUnreadable);
}

TEST(SignatureCng, TheBuiltInKeyIdIsTheOneSetuptoolWrites) {
  const std::string valid = ReadAll(FixturePath("valid.zip"));
  const auto comment = ParseSignatureComment(valid.substr(valid.size() - kCommentSize));
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->keyId, BuiltInPublisherKey()->id);
}

// The check reads the archive through the handle it hands on, which shares
// reading only: what was checked can be neither written, deleted nor
// renamed until the hold goes, while the ZIP component and the engine can
// still open it for reading.
TEST(SignatureCng, TheCheckedArchiveIsHeldUntilLetGo) {
  tests::TempFolder folder;
  const std::string archive = folder.Text() + "main.zip";
  CopyFixture("valid.zip", archive);
  auto held = CheckArchiveSignature("main.zip", archive);
  ASSERT_TRUE(held);
  EXPECT_EQ(ChangesAllowed(archive), std::vector<std::string>{});
  const HANDLE reader = CreateFileW(Widen(archive).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  held.reset();
  EXPECT_EQ(ChangesAllowed(archive), (std::vector<std::string>{"write", "delete", "rename"}));
}

TEST(SignatureCng, ARefusedArchiveIsDeletedWithTheDutchMessage) {
  tests::TempFolder folder;
  CopyFixture("valid.zip", folder.Text() + "main.zip");
  EXPECT_TRUE(CheckArchiveSignature("main.zip", folder.Text() + "main.zip"));
  EXPECT_TRUE(FileExists(folder.Text() + "main.zip"));

  // valid.zip is main.zip, signed for that name: served as upgrade.zip it
  // is refused like any changed archive.
  for (const char* changed :
       {"valid.zip", "directory-flipped.zip", "text-comment.zip", "other-key.zip"}) {
    CopyFixture(changed, folder.Text() + "upgrade.zip");
    try {
      (void)CheckArchiveSignature("upgrade.zip", folder.Text() + "upgrade.zip");
      ADD_FAILURE() << changed << " was accepted";
    } catch (const SetupError& e) {
      EXPECT_STREQ(e.what(),
                   "Het bestand upgrade.zip is niet door de uitgever ondertekend of is onderweg "
                   "gewijzigd.");
    }
    EXPECT_FALSE(FileExists(folder.Text() + "upgrade.zip")) << changed;
  }
}

}  // namespace
