// What an archive is (its release and SHA-256) and the rule that keeps a
// keyed Setup.exe from installing an older release or a mix of two.
#include "transfer/release_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/zip_craft.h"
#include "zipformat/byte_source.h"

namespace {

using transfer::ReleaseRefusal;
using zipformat::ReleaseVersion;
using Release = std::optional<ReleaseVersion>;

// Returns the same optional type as the table's fields, where {} stands for no release.
Release R(const char* text) { return ReleaseVersion::Parse(text); }

// Sets the release only; the hash and the damaged mark keep their defaults, so the rule is tested
// on the release alone.
transfer::ArchiveIdentity Carrying(Release release) {
  transfer::ArchiveIdentity identity;
  identity.release = release;
  return identity;
}

// An empty refused means the install goes on. mainRelease counts only when isUpgrade is set.
struct RuleCase {
  const char* what;
  Release installed;
  Release archive;
  bool isUpgrade;
  Release mainRelease;
  std::optional<ReleaseRefusal> refused;
};

TEST(ReleaseRule, OlderNoneAndMixedAreRefusedTheRestGoesOn) {
  const RuleCase cases[] = {
      {"first install, no release anywhere", {}, {}, false, {}, {}},
      {"first install of a release", {}, R("1.0.0.1"), false, {}, {}},
      {"the same release again", R("1.0.0.2"), R("1.0.0.2"), false, {}, {}},
      {"a newer release", R("1.0.0.1"), R("1.0.0.2"), false, {}, {}},
      {"newer in a later number only", R("1.9.65535.65535"), R("2.0.0.0"), false, {}, {}},
      {"an older release", R("1.0.0.2"), R("1.0.0.1"), false, {}, ReleaseRefusal::kOlder},
      {"older by its first number",
       R("2.0.0.0"),
       R("1.65535.0.0"),
       false,
       {},
       ReleaseRefusal::kOlder},
      {"none once one is installed", R("1.0.0.1"), {}, false, {}, ReleaseRefusal::kNone},
      {"upgrade.zip of main.zip's release", R("1.0.0.1"), R("1.0.0.2"), true, R("1.0.0.2"), {}},
      {"upgrade.zip of another release",
       {},
       R("1.0.0.1"),
       true,
       R("1.0.0.2"),
       ReleaseRefusal::kMixed},
      {"upgrade.zip newer than main.zip",
       {},
       R("1.0.0.3"),
       true,
       R("1.0.0.2"),
       ReleaseRefusal::kMixed},
      {"upgrade.zip without one beside a versioned main.zip",
       {},
       {},
       true,
       R("1.0.0.2"),
       ReleaseRefusal::kMixed},
      {"both without a release", {}, {}, true, {}, {}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A null pointer says that this is not upgrade.zip. A pointer to an empty release says
    // something else: that it is, beside a main.zip without a release.
    EXPECT_EQ(transfer::RefusedRelease(c.installed, Carrying(c.archive),
                                       c.isUpgrade ? &c.mainRelease : nullptr),
              c.refused);
  }
}

TEST(ArchiveIdentity, ReadsTheReleaseAndTheSha256OfTheWholeFile) {
  const std::string carrying =
      tests::WriteArchive({{"Molvenar.EXE", "program"}}, "geheim", R("1.2.3.4"));
  zipformat::MemorySource source(carrying);
  const transfer::ArchiveIdentity identity = transfer::IdentifyArchive(source);
  // An ASSERT, because the next check dereferences the release.
  ASSERT_TRUE(identity.release);
  EXPECT_EQ(identity.release->Text(), "1.2.3.4");
  EXPECT_FALSE(identity.releaseDamaged);
  EXPECT_EQ(identity.sha256.size(), 64u);

  // The SHA-256 is of the bytes, as sha256sum gives it: "abc".
  const std::string text = "abc";
  zipformat::MemorySource abc(text);
  // These three bytes are no archive at all, yet they are still hashed and simply carry no
  // release.
  const transfer::ArchiveIdentity plain = transfer::IdentifyArchive(abc);
  EXPECT_FALSE(plain.release);
  EXPECT_EQ(plain.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ArchiveIdentity, ADamagedReleaseFieldCountsAsNone) {
  std::string archive = tests::WriteArchive({{"a.txt", "a"}}, "", R("1.0.0.1"));
  // The field's layout byte, found after its ID and size in the directory.
  const size_t field = archive.rfind(std::string("\x52\x4d\x09\x00", 4));
  ASSERT_NE(field, std::string::npos);
  // Four bytes past the match is the first byte of the field's data; ID and size stay intact, so
  // the field is still found.
  archive[field + 4] = 7;
  zipformat::MemorySource source(archive);
  const transfer::ArchiveIdentity identity = transfer::IdentifyArchive(source);
  EXPECT_FALSE(identity.release);
  // This flag is what tells a damaged field from an archive that never had a release, since both
  // leave the release empty.
  EXPECT_TRUE(identity.releaseDamaged);
}

}  // namespace
