// The check of a downloaded archive through the system's cryptography
// (CNG), against archives that the native `setuptool sign` made.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/base/error.h"
#include "platform/signature/archive_verify.h"
#include "tests/win/zip/test_folder.h"
#include "transfer/archive_check.h"

namespace {

std::string VerdictName(SignatureVerdict verdict) {
  switch (verdict) {
    case SignatureVerdict::Valid: return "valid";
    case SignatureVerdict::NotSigned: return "not-signed";
    case SignatureVerdict::OtherKey: return "other-key";
    case SignatureVerdict::Changed: return "changed";
    case SignatureVerdict::Unreadable: return "unreadable";
  }
  return "?";
}

TEST(SignatureCng, EachChangedCopyGetsItsVerdict) {
  const PublicKeyP256* key = BuiltInPublisherKey();
  ASSERT_NE(key, nullptr);
  std::istringstream table(ReadAll(FixturePath("cases.txt")));
  std::string name, expected;
  int cases = 0;
  while (table >> name >> expected) {
    EXPECT_EQ(VerdictName(VerifyArchiveFile(FixturePath(name), *key)), expected) << name;
    ++cases;
  }
  EXPECT_GE(cases, 15);
  EXPECT_EQ(VerifyArchiveFile(FixturePath("no-such.zip"), *key), SignatureVerdict::Unreadable);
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
  EXPECT_NO_THROW(CheckArchiveSignature(folder.Path() + "main.zip"));
  EXPECT_TRUE(FileExists(folder.Path() + "main.zip"));

  for (const char* changed : {"directory-flipped.zip", "text-comment.zip", "other-key.zip"}) {
    CopyFixture(changed, folder.Path() + "upgrade.zip");
    try {
      CheckArchiveSignature(folder.Path() + "upgrade.zip");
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
