// Archives that carry their release, as setuptool makes them with
// `sign --version`: still accepted by the signature check Setup.exe runs,
// and unpacked by the engine and by Info-ZIP unzip to exactly the files of
// the same archive without a release.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/engine_abi.h"
#include "platform/signature/archive_verify.h"
#include "platform/signature/openssl_keys.h"
#include "tests/native/engine/engine_run.h"
#include "tests/native/tools/publisher.h"
#include "zipformat/byte_source.h"
#include "zipformat/release_version.h"
#include "zipformat/zip_directory.h"
#include "zipformat/zip_release.h"

using zipformat::ReleaseVersion;

namespace {

// Throws when the file has no end record instead of returning nullopt, so that a broken archive
// cannot pass for one without a release. The checks against nullopt further down depend on that
// difference.
std::optional<ReleaseVersion> ReleaseOf(const fs::path& archive) {
  zipformat::InputFile file(archive.string());
  const std::optional<zipformat::EndRecord> end = zipformat::FindEndRecord(file);
  if (!end) throw std::runtime_error(archive.string() + " is not a ZIP archive");
  return zipformat::ReadArchiveRelease(file, *end);
}

// Where the central directory starts, which is also the length of the local headers and data
// before it. Use it only on a file known to be an archive: the end record is dereferenced without
// a test.
uint64_t DirectoryOffset(const fs::path& archive) {
  zipformat::InputFile file(archive.string());
  return zipformat::FindEndRecord(file)->directory_offset;
}

// Beside the Publisher's key and password: main/ packed into plain.zip and
// versioned.zip, both signed as main.zip, versioned.zip with a release.
class VersionedArchive : public ::testing::Test {
 protected:
  // The copy is made before plain.zip is signed, so versioned.zip starts out unsigned. Copying,
  // not packing a second time, gives both archives the same local bytes, which the byte comparison
  // below needs. A failed ASSERT here keeps the test body from running at all.
  void SetUp() override {
    p.WriteSources();
    ASSERT_EQ(Setuptool(p.root(), "pack --password-file password.txt plain.zip main").status, 0);
    fs::copy_file(p.root() / "plain.zip", p.root() / "versioned.zip");
    ASSERT_EQ(Setuptool(p.root(), "sign --key uitgever.pem --name main.zip plain.zip").status, 0);
  }

  // Signs under the name main.zip whatever the file is called. The version goes into the command
  // line unquoted, so it must not contain blanks. The caller judges the returned status, because
  // nothing is checked here.
  ToolRun SignVersion(const std::string& version, const std::string& archive = "versioned.zip") {
    return Setuptool(p.root(), "sign --key uitgever.pem --name main.zip --version " + version +
                                   " " + Quoted(archive));
  }

  // GoogleTest builds a new fixture object for each test, so every test has its own Publisher, and
  // SetUp packs and signs again.
  Publisher p;
};

TEST_F(VersionedArchive, SignedWithItsReleaseItVerifiesAndKeepsItsLocalPart) {
  const ToolRun run = SignVersion("2.1.0.7");
  // An ASSERT, because everything after it reads versioned.zip as a signed archive.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Signed versioned.zip as main.zip with key "), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(", release 2.1.0.7\n"), std::string::npos) << run.out;
  EXPECT_EQ(ReleaseOf(p.root() / "versioned.zip"), ReleaseVersion::Parse("2.1.0.7"));
  // plain.zip was signed too, but without --version: signing alone adds no release.
  EXPECT_EQ(ReleaseOf(p.root() / "plain.zip"), std::nullopt);

  // The check Setup.exe runs, with the public key.
  const platform::PublicKeyP256 key = platform::ReadPublicKeyFile(p / "uitgever.pub.pem");
  // The name given is the one the archive was signed under, not the name of the file on disk.
  EXPECT_EQ(platform::VerifyArchiveFile(p / "versioned.zip", "main.zip", key),
            platform::SignatureVerdict::kValid);
  EXPECT_EQ(
      Setuptool(p.root(), "verify --key uitgever.pub.pem --name main.zip versioned.zip").status, 0);

  // Local headers and data byte for byte; the directory 13 bytes longer.
  const std::string plain = ReadBytes(p.root() / "plain.zip");
  const std::string versioned = ReadBytes(p.root() / "versioned.zip");
  const uint64_t directory = DirectoryOffset(p.root() / "plain.zip");
  // An equal offset shows that nothing was inserted before the directory, so the prefixes compared
  // next have the same length.
  EXPECT_EQ(DirectoryOffset(p.root() / "versioned.zip"), directory);
  EXPECT_EQ(versioned.substr(0, directory), plain.substr(0, directory));
  // One extra field: two bytes of ID, two of size and nine of data make 13. Both archives are
  // signed with the same key and name, so their signatures must take equal room for the difference
  // to be the release alone.
  EXPECT_EQ(versioned.size(), plain.size() + 13);
}

TEST_F(VersionedArchive, TheEngineAndInfoZipUnpackTheSameFilesAsWithoutIt) {
  ASSERT_EQ(SignVersion("2.1.0.7").status, 0);
  // plain.zip goes through the same steps as a control: a failure on versioned.zip alone points at
  // the release.
  for (const char* archive : {"plain.zip", "versioned.zip"}) {
    SCOPED_TRACE(archive);
    const fs::path zip = p.root() / archive;
    // Through the engine's own exports, as the ZIP component calls it.
    const fs::path byEngine = p.root() / (std::string("engine-") + archive);
    fs::create_directories(byEngine);
    const EngineRun run =
        RunEngine(EngineCall(zip.string(), byEngine.string() + "/", Publisher::kPassword.c_str()));
    // On success the engine's result is a count, here one for each item in p.main.
    EXPECT_EQ(run.result, static_cast<int32_t>(p.main.size()))
        << ::testing::PrintToString(run.errors);
    EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
    // TreeDiff returns text that is empty when the trees are equal, so a failure prints what
    // differs.
    EXPECT_EQ(TreeDiff(TreeOf(byEngine), p.main), "");
    // Info-ZIP unzip, which tests every entry's CRC on the way.
    const fs::path byUnzip = p.root() / (std::string("unzip-") + archive);
    const ToolRun unzip =
        RunIn(p.root(), std::string(UNZIP) + " -P " + Quoted(Publisher::kPassword) + " " +
                            Quoted(zip.string()) + " -d " + Quoted(byUnzip.string()));
    EXPECT_EQ(unzip.status, 0) << unzip.out << unzip.err;
    EXPECT_EQ(TreeDiff(TreeOf(byUnzip), p.main), "");
  }
  EXPECT_EQ(TreeOf(p.root() / "engine-versioned.zip"), TreeOf(p.root() / "engine-plain.zip"));
  EXPECT_EQ(TreeOf(p.root() / "unzip-versioned.zip"), TreeOf(p.root() / "unzip-plain.zip"));
}

TEST_F(VersionedArchive, SigningAgainWithAnotherVersionReplacesTheRelease) {
  ASSERT_EQ(SignVersion("2.1.0.7").status, 0);
  const std::string first = ReadBytes(p.root() / "versioned.zip");
  const ToolRun run = SignVersion("2.1.0.8");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(", release 2.1.0.8 (replacing its earlier signature)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(ReleaseOf(p.root() / "versioned.zip"), ReleaseVersion::Parse("2.1.0.8"));
  // An equal size shows that the old release and signature were replaced, not added to: a second
  // release field alone would make the file 13 bytes longer.
  EXPECT_EQ(ReadBytes(p.root() / "versioned.zip").size(), first.size());
  // The new signature has to fit the archive with the new release in it; one left over from the
  // first run would fail here.
  EXPECT_EQ(
      Setuptool(p.root(), "verify --key uitgever.pub.pem --name main.zip versioned.zip").status, 0);
  // Signed without --version, the release stays.
  ASSERT_EQ(Setuptool(p.root(), "sign --key uitgever.pem --name main.zip versioned.zip").status, 0);
  EXPECT_EQ(ReleaseOf(p.root() / "versioned.zip"), ReleaseVersion::Parse("2.1.0.8"));
}

// Nothing changes unless both the release and the signature went in.
TEST_F(VersionedArchive, AFailedSignLeavesTheArchiveAsItWas) {
  // At 300 bytes the file is well over the 22 of an end record, so its length is not what gets it
  // refused.
  WriteBytes(p.root() / "text.zip", std::string(300, 't'));
  WriteBytes(p.root() / "empty-key.pem", "");
  // An archive without entries, as Info-ZIP zip leaves none: the end record alone.
  WriteBytes(p.root() / "empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  // The text in said is only searched for in the error output, so a part is enough. The unreadable
  // key's case checks just the opening and leaves the cause open.
  const struct {
    const char* what;
    std::string archive;
    std::string args;
    const char* said;
  } cases[] = {
      {"not a ZIP archive", "text.zip",
       "sign --key uitgever.pem --name main.zip --version 2.1.0.7 text.zip",
       "sign failed: text.zip: not a ZIP archive\n"},
      {"no entries", "empty.zip",
       "sign --key uitgever.pem --name main.zip --version 2.1.0.7 empty.zip",
       "sign failed: empty.zip: an archive without entries cannot carry a release\n"},
      {"a key that cannot be read", "versioned.zip",
       "sign --key empty-key.pem --name main.zip --version 2.1.0.7 versioned.zip", "sign failed: "},
      {"a name that cannot be published", "versioned.zip",
       "sign --key uitgever.pem --name DATA/data.zip --version 2.1.0.7 versioned.zip",
       "cannot be published"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = ReadBytes(p.root() / c.archive);
    // The whole folder is recorded as well as the archive, so a temporary file left behind fails
    // the test. In the last two cases versioned.zip is still the unsigned copy from SetUp, so a
    // release or signature written alone would show too.
    const Tree folder = TreeOf(p.root());
    const ToolRun run = Setuptool(p.root(), c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(p.root() / c.archive), before);
    EXPECT_EQ(TreeDiff(TreeOf(p.root()), folder), "");
  }
}

TEST_F(VersionedArchive, SignRefusesAVersionItCannotRead) {
  // In turn: three numbers instead of four, a number one above 65535, the option given twice even
  // with the same value, the option taking the archive's name as its value, and no key.
  for (const char* args :
       {"sign --key uitgever.pem --version 2.1.0 versioned.zip",
        "sign --key uitgever.pem --version 2.1.0.65536 versioned.zip",
        "sign --key uitgever.pem --version 2.1.0.7 --version 2.1.0.7 versioned.zip",
        "sign --key uitgever.pem --version versioned.zip",
        "sign --version 2.1.0.7 versioned.zip"}) {
    SCOPED_TRACE(args);
    const ToolRun run = Setuptool(p.root(), args);
    // Status 2 stands for a wrong command line; a sign that was started and failed gives 1, as in
    // the test above.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: setuptool sign --key PRIVATE [--name NAME] [--version A.B.C.D] "
                           "ARCHIVE"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(ReleaseOf(p.root() / "versioned.zip"), std::nullopt);
}

// setuptool inspect on archives: each one's release and SHA-256 as the
// wizard logs them; status 1 with a warning when main.zip and upgrade.zip
// carry different releases, or when a file is no archive.
TEST_F(VersionedArchive, InspectNamesEachReleaseAndWarnsWhenThePairDisagrees) {
  // Copied before either is signed, so newer.zip and versioned.zip hold the same files and differ
  // by what signing adds.
  fs::copy_file(p.root() / "versioned.zip", p.root() / "newer.zip");
  ASSERT_EQ(SignVersion("2.1.0.7").status, 0);
  ASSERT_EQ(SignVersion("2.1.0.8", "newer.zip").status, 0);
  for (const char* set : {"same", "mixed"}) fs::create_directories(p.root() / set);
  fs::copy_file(p.root() / "versioned.zip", p.root() / "same/main.zip");
  fs::copy_file(p.root() / "versioned.zip", p.root() / "same/upgrade.zip");
  fs::copy_file(p.root() / "versioned.zip", p.root() / "mixed/main.zip");
  fs::copy_file(p.root() / "newer.zip", p.root() / "mixed/upgrade.zip");
  // Builds the exact block expected for one archive. The sum comes from sha256sum, whose output
  // starts with 64 hex digits, so the tool's own hash is checked against another program.
  auto shown = [&](const std::string& path, const std::string& release) {
    const std::string sum = RunIn(p.root(), "sha256sum " + Quoted(path)).out.substr(0, 64);
    return path + "\n  release:                 " + release + "\n  SHA-256:                 " + sum +
           "\n";
  };

  // plain.zip has no release, yet draws no warning and leaves the status at 0: only main.zip and
  // upgrade.zip are compared with each other.
  const ToolRun same = Setuptool(p.root(), "inspect same/main.zip same/upgrade.zip plain.zip");
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, shown("same/main.zip", "2.1.0.7") + shown("same/upgrade.zip", "2.1.0.7") +
                          shown("plain.zip", "none"));

  const ToolRun mixed = Setuptool(p.root(), "inspect mixed/main.zip mixed/upgrade.zip");
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(mixed.out, shown("mixed/main.zip", "2.1.0.7") + shown("mixed/upgrade.zip", "2.1.0.8") +
                           "warning: main.zip and upgrade.zip carry different releases; a "
                           "Setup.exe with a publisher key refuses the pair\n");

  // The first file decides that archives are meant; a later one that is
  // none is named.
  WriteBytes(p.root() / "not.zip", "PK but no archive");
  const ToolRun broken = Setuptool(p.root(), "inspect same/main.zip not.zip");
  EXPECT_EQ(broken.status, 1);
  // The good archive's block is still printed to standard output; the complaint about not.zip goes
  // to standard error.
  EXPECT_EQ(broken.out, shown("same/main.zip", "2.1.0.7"));
  EXPECT_NE(broken.err.find("setuptool inspect: not.zip: "), std::string::npos) << broken.err;
}

}  // namespace
