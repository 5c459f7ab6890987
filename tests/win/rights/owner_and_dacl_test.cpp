// An object's owner and DACL read as text through a handle on the name
// itself: what the start of a run judges before it acts on a leftover.
#include "platform/win/owner_and_dacl.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/sddl_trust.h"
#include "platform/base/utf.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::OwnerAndDacl;
using platform::ReadOwnerAndDacl;
using platform::Widen;
using Read = platform::OwnerAndDacl::Read;

// Wine keeps no descriptor it was given: what it reads back is made up
// from the file's mode, and its one user owns everything.
bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(OwnerAndDacl, ReadsFoldersAndFilesAndTellsWhatIsMissing) {
  tests::TempFolder temp("owner");
  const std::string folder = temp / "SETUP-JOURNAL";
  // Made as the journal of an all-users install is: the administrators'
  // alone.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1, &descriptor, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  ASSERT_TRUE(CreateDirectoryW(Widen(folder).c_str(), &attributes));
  LocalFree(descriptor);
  std::ofstream(std::filesystem::path(Widen(folder + "\\journal.txt"))) << "x";

  for (const std::string& path : {folder, folder + "\\journal.txt"}) {
    SCOPED_TRACE(path);
    const OwnerAndDacl read = ReadOwnerAndDacl(path);
    ASSERT_EQ(read.read, Read::kRead) << read.why;
    EXPECT_EQ(read.sddl.rfind("O:", 0), 0u) << read.sddl;
    EXPECT_NE(read.sddl.find("D:"), std::string::npos) << read.sddl;
    // On Windows, run as an administrator: what the descriptor says.
    if (!UnderWine())
      EXPECT_FALSE(platform::WhyUntrusted(read.sddl, platform::TrustedAs::kItself)) << read.sddl;
  }
  EXPECT_EQ(ReadOwnerAndDacl(temp / "none").read, Read::kMissing);
  EXPECT_EQ(ReadOwnerAndDacl(temp / "none\\journal.txt").read, Read::kMissing);
}

}  // namespace
