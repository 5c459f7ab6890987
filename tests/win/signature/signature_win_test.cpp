// The check of a downloaded archive through the system's cryptography
// (CNG), against archives that the native `setuptool sign` made.
#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/signature/archive_verify.h"
#include "tests/support/signed_cases.h"
#include "tests/win/zip/test_folder.h"
#include "transfer/archive_check.h"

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
            SignatureVerdict::Unreadable);
}

TEST(SignatureCng, TheBuiltInKeyIdIsTheOneSetuptoolWrites) {
  const std::string valid = ReadAll(FixturePath("valid.zip"));
  const auto comment = ParseSignatureComment(valid.substr(valid.size() - kCommentSize));
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->keyId, BuiltInPublisherKey()->id);
}

TEST(SignatureCng, ARefusedArchiveIsDeletedWithTheDutchMessage) {
  TestFolder folder;
  CopyFixture("valid.zip", folder.Path() + "main.zip");
  EXPECT_NO_THROW(CheckArchiveSignature("main.zip", folder.Path() + "main.zip"));
  EXPECT_TRUE(FileExists(folder.Path() + "main.zip"));

  // valid.zip is main.zip, signed for that name: served as upgrade.zip it
  // is refused like any changed archive.
  for (const char* changed :
       {"valid.zip", "directory-flipped.zip", "text-comment.zip", "other-key.zip"}) {
    CopyFixture(changed, folder.Path() + "upgrade.zip");
    try {
      CheckArchiveSignature("upgrade.zip", folder.Path() + "upgrade.zip");
      ADD_FAILURE() << changed << " was accepted";
    } catch (const SetupError& e) {
      EXPECT_STREQ(e.what(),
                   "Het bestand upgrade.zip is niet door de uitgever ondertekend of is onderweg "
                   "gewijzigd.");
    }
    EXPECT_FALSE(FileExists(folder.Path() + "upgrade.zip")) << changed;
  }
}

}  // namespace
