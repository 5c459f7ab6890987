// Signing and verifying natively, with OpenSSL, over the same layout the
// wizard checks with CNG.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/file_system.h"
#include "platform/base/error.h"
#include "platform/signature/archive_sign.h"
#include "platform/signature/archive_verify.h"
#include "platform/signature/openssl_keys.h"
#include "tests/native/engine/test_support.h"
#include "tests/support/signed_cases.h"
#include "transfer/archive_check.h"

using platform::SetupError;

using platform::kSignedTailSize;
using transfer::CheckArchiveSignature;

using platform::kCommentSize;
using platform::ParseSignatureComment;
using platform::PrivateKeyP256;
using platform::PublicKeyP256;
using platform::ReadPublicKeyFile;
using platform::ReplacedComment;
using platform::SignatureComment;
using platform::SignatureVerdict;
using platform::SignedNamePrefix;

namespace {

const std::string kCases = SIGNED_CASES;

std::string Case(const std::string& name) { return kCases + "/" + name; }

// Both output streams are thrown away, since the tests look at the exit status alone.
std::string Setuptool(const std::string& command) {
  return std::string(SETUPTOOL) + " " + command + " > /dev/null 2>&1";
}

// A comment with fixed, recognisable bytes. The key id counts up from a0 and signature byte i is i
// * 7 modulo 256, so byte 2 is 0x0e and gives the test below a hexadecimal letter to put in upper
// case.
SignatureComment SomeComment() {
  SignatureComment comment;
  for (size_t i = 0; i < comment.keyId.size(); ++i)
    comment.keyId[i] = static_cast<uint8_t>(0xA0 + i);
  for (size_t i = 0; i < comment.signature.size(); ++i)
    comment.signature[i] = static_cast<uint8_t>(i * 7);
  return comment;
}

// The first 32 characters are the mark with its space (15), the key id in 16 digits and another
// space; the signature's digits fill the rest. The spoiled copies are shifted, too long, changed
// in the first character, in upper case, without the space after the key id, or marked as the
// first layout, and each must be refused as a whole.
TEST(SignatureComment, ReadsBackOnlyItsOwnExactLayout) {
  const std::string text = FormatSignatureComment(SomeComment());
  ASSERT_EQ(text.size(), kCommentSize);
  EXPECT_EQ(text.substr(0, 32), "MOLVENAR-SIG-2 a0a1a2a3a4a5a6a7 ");
  const auto parsed = ParseSignatureComment(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->keyId, SomeComment().keyId);
  EXPECT_EQ(parsed->signature, SomeComment().signature);

  // The signature's third byte is 0x0e; its digits are lower-case only.
  std::string upper = text;
  // The digits of signature byte n start at 32 + 2n, so byte 2 is at 36 and its letter at 37. The
  // assertion makes sure there is a letter to change.
  ASSERT_EQ(upper.substr(36, 2), "0e");
  upper[37] = 'E';
  // The first layout's mark is no longer taken.
  for (const std::string& bad :
       {text.substr(1), text + " ", "X" + text.substr(1), upper,
        text.substr(0, 31) + "0" + text.substr(32), "MOLVENAR-SIG-1 " + text.substr(15)})
    EXPECT_FALSE(ParseSignatureComment(bad)) << bad;
}

// The name comes first and ends in a zero byte, which no name holds, so no
// name and archive can pass for another name and archive.
TEST(SignatureComment, TheSignedNameEndsInAZeroByte) {
  // The length is passed explicitly because a string built from a plain literal would stop before
  // the zero byte: eight characters and the zero make 9.
  EXPECT_EQ(SignedNamePrefix("main.zip"), std::string("main.zip\0", 9));
  EXPECT_EQ(SignedNamePrefix("upgrade.zip"), std::string("upgrade.zip\0", 12));
  for (const std::string& bad :
       {std::string(), std::string("main\0.zip", 9), std::string("DATA/data.zip"),
        std::string("DATA\\data.zip"), std::string("C:data.zip")})
    EXPECT_FALSE(SignedNamePrefix(bad)) << bad;
}

TEST(SignedArchives, EachChangedCopyGetsItsVerdict) {
  const PublicKeyP256 key = ReadPublicKeyFile(Case("key.pub.pem"));
  const auto table = SignedCases(ReadBytes(Case("cases.txt")));
  // Keeps the loop from passing on an empty or badly cut table of cases.
  ASSERT_GE(table.size(), 20u);
  for (const SignedCase& row : table)
    EXPECT_EQ(VerdictName(VerifyArchiveFile(Case(row.file), row.servedAs, key)), row.verdict)
        << row.file << " as " << row.servedAs;
  // A file that is not there is reported as a verdict, not as an exception.
  EXPECT_EQ(VerifyArchiveFile(Case("no-such.zip"), "main.zip", key), SignatureVerdict::kUnreadable);
  // A name that cannot be published is never signed.
  EXPECT_EQ(VerifyArchiveFile(Case("valid.zip"), "", key), SignatureVerdict::kChanged);
}

// The layout as the README gives it: ECDSA P-256 over SHA-256 of the name,
// a zero byte and every byte before the comment, as OpenSSL's own command
// line checks it; without the name it fails.
TEST(SignedArchives, OpensslDgstAcceptsTheSignatureOverTheNameAndTheBytesBeforeTheComment) {
  // dgst reads the signed bytes from its standard input and exits with zero only when the
  // signature fits. It is the last command of the pipe, so its status becomes that of the whole
  // line.
  const std::string verify = " | " + std::string(OPENSSL) + " dgst -sha256 -verify " +
                             Quoted(Case("key.pub.pem")) + " -signature " +
                             Quoted(Case("valid.sig.der")) + " > /dev/null";
  // printf turns the backslash and 0 into the zero byte, and head with a negative count leaves out
  // the last 160 bytes, which are the comment. The two bytes giving the comment's length stay in,
  // so they are signed too.
  const auto covered = [&](const std::string& prefix, const std::string& file) {
    return "{ printf '" + prefix + "'; head -c -160 " + Quoted(Case(file)) + "; }" + verify;
  };
  EXPECT_EQ(Shell(covered("main.zip\\0", "valid.zip")), 0);
  EXPECT_NE(Shell(covered("main.zip\\0", "data-flipped.zip")), 0);
  // The same bytes under another name, and below that under none: only the prefix differs from the
  // call that succeeds.
  EXPECT_NE(Shell(covered("upgrade.zip\\0", "valid.zip")), 0);
  EXPECT_NE(Shell(covered("", "valid.zip")), 0);
}

// The two checks run the same key against both archives, so a signature made with a different key
// has to be told apart from a changed archive, which gives kChanged.
TEST(SignedArchives, VerifyWithTheOtherKeyAcceptsOnlyWhatItSigned) {
  const PublicKeyP256 other = ReadPublicKeyFile(Case("other.pub.pem"));
  EXPECT_EQ(VerifyArchiveFile(Case("other-key.zip"), "main.zip", other), SignatureVerdict::kValid);
  EXPECT_EQ(VerifyArchiveFile(Case("valid.zip"), "main.zip", other), SignatureVerdict::kOtherKey);
}

// The signature sits in the archive comment, so ordinary unpackers must still read the file. Whole
// trees are compared, and an empty TreeDiff means no difference.
TEST(SignedArchives, StillUnpackWithInfoZipAndSetuptool) {
  TempFolder dir;
  const Tree content = TreeOf(Case("content"));
  ASSERT_EQ(Shell(std::string(UNZIP) + " -q -P " + Quoted(ARCHIVE_PASSWORD) + " " +
                  Quoted(Case("valid.zip")) + " -d " + Quoted(dir / "unzip") + " > /dev/null"),
            0);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "unzip"), content), "");
  ASSERT_EQ(Shell(Setuptool("unpack --password-file " + Quoted(ARCHIVE_PASSWORD_FILE) + " " +
                            Quoted(Case("valid.zip")) + " " + Quoted(dir / "setuptool"))),
            0);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "setuptool"), content), "");
}

// What the signature covers ends where the comment starts: signing again,
// or over another comment, changes nothing before it.
TEST(SignArchive, ReplacesAnyCommentAndKeepsTheArchiveBeforeIt) {
  TempFolder dir;
  const PrivateKeyP256 key = PrivateKeyP256::ReadFile(Case("key.pem"));
  MakeTree(dir.path() / "src", {{"a.txt", "aaa"}, {"sub/", "<folder>"}, {"sub/b.txt", "bb"}});
  const std::string zip = dir / "commented.zip";
  // With -z zip reads the archive comment from standard input, which is where the echo goes.
  ASSERT_EQ(Shell("cd " + Quoted(dir / "src") + " && echo 'een opmerking' | zip -q -r -z " +
                  Quoted(zip) + " . > /dev/null"),
            0);
  const std::string before = ReadBytes(zip);
  // The return value tells what was replaced: another text here, a signature the second time.
  EXPECT_EQ(SignArchiveFile(key, zip, "main.zip"), ReplacedComment::kOtherText);
  const std::string once = ReadBytes(zip);
  EXPECT_EQ(VerifyArchiveFile(zip, "main.zip", key.PublicKey()), SignatureVerdict::kValid);
  EXPECT_EQ(SignArchiveFile(key, zip, "main.zip"), ReplacedComment::kSignature);
  const std::string twice = ReadBytes(zip);
  EXPECT_EQ(VerifyArchiveFile(zip, "main.zip", key.PublicKey()), SignatureVerdict::kValid);
  ASSERT_EQ(once.size(), twice.size());
  // Only the part before the comment is compared between the two runs, since two ECDSA signatures
  // over the same bytes need not be equal.
  const size_t signedLength = once.size() - kCommentSize;
  EXPECT_EQ(once.substr(0, signedLength), twice.substr(0, signedLength));
  // Start of the end record, which is 22 bytes long without its comment. Its first 20 bytes must
  // be as zip wrote them; the two after those are the comment's length and do change, to A0 00,
  // which is 160 with the low byte first.
  const size_t end = once.size() - kSignedTailSize;
  EXPECT_EQ(once.substr(0, end + 20), before.substr(0, end + 20));
  EXPECT_EQ(once.substr(end + 20, 2), std::string("\xA0\x00", 2));
  // The working file beside the archive must be gone after a successful signing.
  EXPECT_FALSE(platform::PathExists(zip + ".~sign"));

  // An archive without entries is an end record alone.
  const std::string empty = dir / "empty.zip";
  // Four bytes of signature and 18 zeros form the 22-byte end record, with no entries and a
  // comment length of zero. Signed, it is the record and the comment and nothing else, so its size
  // equals kSignedTailSize.
  WriteBytes(empty, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  EXPECT_EQ(SignArchiveFile(key, empty, "data.zip"), ReplacedComment::kNone);
  EXPECT_EQ(VerifyArchiveFile(empty, "data.zip", key.PublicKey()), SignatureVerdict::kValid);
  EXPECT_EQ(ReadBytes(empty).size(), kSignedTailSize);

  // A signature of the first layout is a signature all the same.
  std::string first = ReadBytes(zip);
  // The mark has 13 characters before its digit, so this turns SIG-2 into SIG-1 and leaves the
  // rest of the comment alone. Such a comment no longer verifies, yet signing must recognise it
  // and report kSignature rather than kOtherText.
  first[first.size() - kCommentSize + 13] = '1';
  WriteBytes(zip, first);
  EXPECT_EQ(SignArchiveFile(key, zip, "main.zip"), ReplacedComment::kSignature);
  EXPECT_EQ(ReadBytes(zip).substr(0, signedLength), twice.substr(0, signedLength));
  EXPECT_EQ(VerifyArchiveFile(zip, "main.zip", key.PublicKey()), SignatureVerdict::kValid);
}

// Works on copies because signing rewrites the file it is given. A refusal must throw, leave each
// byte in place and leave no working file behind.
TEST(SignArchive, RefusesAFileThatDoesNotEndInItsEndRecordAndLeavesItAlone) {
  TempFolder dir;
  const PrivateKeyP256 key = PrivateKeyP256::ReadFile(Case("key.pem"));
  for (const std::string& name : {"appended-byte.zip", "truncated.zip", "empty.zip"}) {
    const std::string copy = dir / name;
    WriteBytes(copy, ReadBytes(Case(name)));
    EXPECT_THROW(SignArchiveFile(key, copy, "main.zip"), SetupError) << name;
    EXPECT_EQ(ReadBytes(copy), ReadBytes(Case(name))) << name;
    EXPECT_FALSE(platform::PathExists(copy + ".~sign")) << name;
  }
}

// Covers the three outcomes: true for an accepted archive, which stays on disk, false for one that
// is not there, and a SetupError for a refused one, which is deleted before the caller sees the
// error.
TEST(CheckArchiveSignature, DeletesARefusedArchiveAndSaysWhichInDutch) {
  TempFolder dir;
  const PublicKeyP256 key = ReadPublicKeyFile(Case("key.pub.pem"));
  for (const std::string& name : {"main.zip", "data-flipped.zip", "unsigned.zip"})
    WriteBytes(dir.path() / name, ReadBytes(Case(name == "main.zip" ? "valid.zip" : name)));
  // The signed main.zip served as upgrade.zip.
  WriteBytes(dir.path() / "upgrade.zip", ReadBytes(Case("valid.zip")));

  EXPECT_TRUE(CheckArchiveSignature(&key, "main.zip", dir / "main.zip"));
  EXPECT_TRUE(platform::PathExists(dir / "main.zip"));
  // A build without a key checks nothing and keeps every archive.
  EXPECT_TRUE(CheckArchiveSignature(nullptr, "main.zip", dir / "unsigned.zip"));
  EXPECT_TRUE(platform::PathExists(dir / "unsigned.zip"));
  // Even without a key the file has to exist, and its absence is reported by the return value and
  // not by an exception.
  EXPECT_FALSE(CheckArchiveSignature(nullptr, "main.zip", dir / "no-such.zip"));

  // The first two are checked as main.zip, so their contents are what gets them refused.
  // upgrade.zip holds a validly signed archive and is checked under its own name, so there the
  // name alone is wrong. The message takes its name from the file on disk: data-flipped.zip, not
  // main.zip.
  for (const std::string& name : {"data-flipped.zip", "unsigned.zip", "upgrade.zip"}) {
    try {
      (void)CheckArchiveSignature(&key, name == "upgrade.zip" ? name : "main.zip", dir / name);
      ADD_FAILURE() << name << " was accepted";
    } catch (const SetupError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Het bestand " + name +
                    " is niet door de uitgever ondertekend of is onderweg gewijzigd.");
    }
    // The file must be gone once the exception has arrived.
    EXPECT_FALSE(platform::PathExists(dir / name)) << name;
  }
}

TEST(SetuptoolSignature, KeygenSignVerifyFromTheCommandLine) {
  TempFolder dir;
  const std::string priv = dir / "uitgever.pem", pub = dir / "uitgever.pub.pem";
  ASSERT_EQ(Shell(Setuptool("keygen " + Quoted(priv) + " " + Quoted(pub))), 0);
  struct stat st;
  ASSERT_EQ(stat(priv.c_str(), &st), 0);
  // Masks out the file type and keeps the permission bits: only the owner may read and write the
  // private key.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second keygen never overwrites the publisher's private key.
  const std::string key = ReadBytes(priv);
  // The public key goes to a new path, so the existing private key is the one thing that can make
  // this fail. Reading it back shows that it was not touched before the refusal.
  EXPECT_EQ(Shell(Setuptool("keygen " + Quoted(priv) + " " + Quoted(dir / "x.pem"))), 1);
  EXPECT_EQ(ReadBytes(priv), key);

  const std::string zip = dir / "main.zip";
  WriteBytes(zip, ReadBytes(Case("unsigned.zip")));
  // Exit status 1 stands for a check or action that failed; 2, further down, for a command line
  // without its required --key.
  EXPECT_EQ(Shell(Setuptool("verify --key " + Quoted(pub) + " " + Quoted(zip))), 1);
  ASSERT_EQ(Shell(Setuptool("sign --key " + Quoted(priv) + " " + Quoted(zip))), 0);
  EXPECT_EQ(Shell(Setuptool("verify --key " + Quoted(pub) + " " + Quoted(zip))), 0);
  // Signed for its own name, main.zip; --name gives the name to check for
  // (or to sign for) when the file is called otherwise.
  EXPECT_EQ(Shell(Setuptool("verify --key " + Quoted(pub) + " --name main.zip " + Quoted(zip))), 0);
  EXPECT_EQ(Shell(Setuptool("verify --key " + Quoted(pub) + " --name upgrade.zip " + Quoted(zip))),
            1);
  const std::string release = dir / "release-upgrade.zip";
  WriteBytes(release, ReadBytes(Case("unsigned.zip")));
  ASSERT_EQ(
      Shell(Setuptool("sign --key " + Quoted(priv) + " --name upgrade.zip " + Quoted(release))), 0);
  // Without --name the file's own name is what counts, here release-upgrade.zip, while the
  // signature was made for upgrade.zip.
  EXPECT_EQ(Shell(Setuptool("verify --key " + Quoted(pub) + " " + Quoted(release))), 1);
  EXPECT_EQ(
      Shell(Setuptool("verify --key " + Quoted(pub) + " --name upgrade.zip " + Quoted(release))),
      0);
  // A name with a folder in it cannot be signed for, as in the SignedNamePrefix cases.
  EXPECT_EQ(
      Shell(Setuptool("sign --key " + Quoted(priv) + " --name DATA/data.zip " + Quoted(release))),
      1);
  EXPECT_EQ(Shell(Setuptool("sign --name main.zip " + Quoted(release))), 2);
  EXPECT_EQ(Shell(Setuptool("verify --key " + Quoted(Case("key.pub.pem")) + " " + Quoted(zip))), 1);
  // The private key is not a public key, and the other way round.
  EXPECT_EQ(Shell(Setuptool("verify --key " + Quoted(priv) + " " + Quoted(zip))), 1);
  EXPECT_EQ(Shell(Setuptool("sign --key " + Quoted(pub) + " " + Quoted(zip))), 1);
  // The attempt to sign with the public key failed and must have left the earlier signature
  // intact.
  EXPECT_EQ(Shell(Setuptool("verify --key " + Quoted(pub) + " " + Quoted(zip))), 0);
}

}  // namespace
