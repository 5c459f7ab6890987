// Whether a run with administrator's rights may act on an object, judged
// from its descriptor's text: a table of descriptors as Windows writes them
// for the folders a setup meets, and of text it must not be fooled by.
#include "platform/base/sddl_trust.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::TrustedAs;
using platform::WhyUntrusted;

// The whole SID has to match: the table refuses S-1-5-80-1-2-3-4-5 as an owner although it begins
// the same way.
constexpr char kTI[] = "S-1-5-80-956008885-3418522649-1831038044-1851658716-2147811883";

// One descriptor with the role it is judged in and the verdict expected. The reason is only a
// fragment, so the rest of the wording may change without touching the row.
struct Case {
  const char* what;
  std::string sddl;
  // The role changes the verdict: Users holding FRDT, read plus deleting entries, are accepted on
  // the object itself but refused on a folder above, where that right could remove the next folder
  // on the path.
  TrustedAs as;
  // Empty: trusted; else a part of the reason.
  const char* reason;
};

// C:\ as Windows sets it up: Authenticated Users may create folders there,
// and what is made below inherits Modify for them.
const std::string kDriveRootAces =
    "(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)"
    "(A;;LC;;;AU)";
// A folder made in C:\, with what it inherits from there.
const std::string kMadeInDriveRoot =
    "D:AI(A;ID;FA;;;BA)(A;OICIIOID;GA;;;BA)(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)"
    "(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)";
// The program folder of an all-users install: protected, nothing inherited.
const std::string kProgramFolder =
    "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The strings joined here must stay defined above the table, since they are initialised in order
// of definition. ACEs count in order, so a deny only helps against later allows. The deny mask
// 0xd0006 is write data 0x2, append 0x4, delete 0x10000, change rights 0x40000 and take ownership
// 0x80000. Taken from FA (0x1f01ff) it leaves 0x40, deleting entries, which is why the same text
// passes for kItself and fails for kFolderAbove. Conditions lean towards refusal: a conditional
// allow counts in full, a conditional deny not at all.
const Case kCases[] = {
    {"the drive root itself, as a folder above", "O:S-1-5-80-1-2-3-4-5D:PAI" + kDriveRootAces,
     TrustedAs::kFolderAbove, "owned by S-1-5-80-1-2-3-4-5"},
    {"C:\\ owned by TrustedInstaller: users may add folders", std::string("O:") + kTI +
     "D:PAI" + kDriveRootAces, TrustedAs::kFolderAbove, "AU may append or add folders"},
    {"a folder an administrator made in C:\\", "O:BA" + kMadeInDriveRoot, TrustedAs::kItself,
     "AU may write data or add files, append or add folders, delete (0x001301bf)"},
    {"a folder a user made in C:\\", "O:S-1-5-21-1004336348-1177238915-682003330-1001" +
     kMadeInDriveRoot, TrustedAs::kItself, "owned by S-1-5-21-1004336348-1177238915-682003330-1001"},
    {"owned by Users", "O:BU" + kProgramFolder, TrustedAs::kItself, "owned by BU"},
    {"Wine's one user", "O:S-1-5-21-0-0-0-1000G:S-1-5-21-0-0-0-1000"
     "D:(A;;0x1f01ff;;;SY)(A;;0x1f01ff;;;S-1-5-21-0-0-0-1000)(A;;0x1200a9;;;WD)",
     TrustedAs::kItself, "owned by S-1-5-21-0-0-0-1000"},
    {"the program folder", "O:BA" + kProgramFolder, TrustedAs::kItself, ""},
    {"the program folder, above", "O:BAG:SY" + kProgramFolder, TrustedAs::kFolderAbove, ""},
    {"owned by the system account, by its full SID", "O:S-1-5-18" + kProgramFolder,
     TrustedAs::kFolderAbove, ""},
    {"owned by Administrators, by its full SID", "O:S-1-5-32-544" + kProgramFolder,
     TrustedAs::kItself, ""},
    {"owned by TrustedInstaller", std::string("O:") + kTI + "D:P(A;;FA;;;" + kTI +
     ")(A;;0x1200a9;;;BU)", TrustedAs::kFolderAbove, ""},
    {"the all-users DATA folder, users may change it",
     "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)", TrustedAs::kItself,
     "BU may write data or add files"},
    {"one user may change its rights",
     "O:BAD:P(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;;WD;;;S-1-5-21-1-2-3-1001)",
     TrustedAs::kItself, "S-1-5-21-1-2-3-1001 may change the rights"},
    {"one user may take ownership, in hex", "O:BAD:P(A;;FA;;;BA)(A;;0x80000;;;IU)",
     TrustedAs::kItself, "IU may take ownership"},
    {"generic write", "O:BAD:P(A;;FA;;;BA)(A;;GW;;;BU)", TrustedAs::kItself,
     "BU may write data or add files, append or add folders"},
    {"generic all, as a number", "O:BAD:P(A;;FA;;;BA)(A;;0x10000000;;;WD)", TrustedAs::kItself,
     "WD may write data"},
    {"generic read and run", "O:BAD:P(A;;FA;;;BA)(A;;GRGX;;;BU)", TrustedAs::kFolderAbove, ""},
    {"delete alone", "O:BAD:P(A;;FA;;;BA)(A;;SD;;;AU)", TrustedAs::kItself, "AU may delete"},
    {"delete what lies in it: harmless on the object itself",
     "O:BAD:P(A;;FA;;;BA)(A;;FRDT;;;BU)", TrustedAs::kItself, ""},
    {"delete what lies in it, on a folder above", "O:BAD:P(A;;FA;;;BA)(A;;FRDT;;;BU)",
     TrustedAs::kFolderAbove, "BU may delete what lies in it"},
    {"inherit-only: reaches only what is made below",
     "O:BAD:P(A;;FA;;;BA)(A;OICIIO;GA;;;AU)(A;CIIO;FA;;;BU)", TrustedAs::kFolderAbove, ""},
    {"inherit-only and inherited", "O:BAD:AI(A;OICIIOID;GA;;;AU)(A;ID;FA;;;BA)",
     TrustedAs::kItself, ""},
    {"creator owner, creator group, owner rights",
     "O:BAD:P(A;OICIIO;GA;;;CO)(A;;FA;;;CO)(A;;FA;;;CG)(A;;FA;;;OW)(A;;FA;;;SY)",
     TrustedAs::kFolderAbove, ""},
    {"a deny for everyone first takes the writes away",
     "O:BAD:P(D;;0xd0006;;;WD)(A;;FA;;;BA)(A;;FA;;;AU)", TrustedAs::kItself, ""},
    {"... but not deleting entries, above", "O:BAD:P(D;;0xd0006;;;WD)(A;;FA;;;BA)(A;;FA;;;AU)",
     TrustedAs::kFolderAbove, "AU may delete what lies in it"},
    {"a deny after the allow comes too late",
     "O:BAD:P(A;;FA;;;AU)(D;;FA;;;WD)", TrustedAs::kItself, "AU may write data"},
    {"a deny that leaves some of the writes", "O:BAD:P(D;;FW;;;AU)(A;;FA;;;AU)",
     TrustedAs::kItself, "AU may delete, change the rights, take ownership"},
    {"a deny for another group is not trusted to cover the account",
     "O:BAD:P(D;;FA;;;BU)(A;;FA;;;AU)", TrustedAs::kItself, "AU may write data"},
    {"a deny for the same account", "O:BAD:P(D;;0xd0006;;;S-1-5-21-9-9-9-1001)"
     "(A;;FA;;;s-1-5-21-9-9-9-1001)", TrustedAs::kItself, ""},
    {"an inherit-only deny covers nothing", "O:BAD:P(D;OICIIO;FA;;;WD)(A;;FA;;;AU)",
     TrustedAs::kItself, "AU may write data"},
    {"a conditional allow counts", "O:BAD:P(XA;;FW;;;WD;(@User.Title == \"x\"))",
     TrustedAs::kItself, "WD may write data"},
    {"a conditional allow to read", "O:BAD:P(XA;;FR;;;WD;((@User.a == 1) && (@User.b == 2)))",
     TrustedAs::kItself, ""},
    {"a conditional deny takes nothing away", "O:BAD:P(XD;;FA;;;WD;(@User.a == 1))(A;;FA;;;AU)",
     TrustedAs::kItself, "AU may write data"},
    {"audit and label ACEs grant nothing",
     "O:BAD:P(AU;SA;FA;;;WD)(A;;FA;;;BA)S:(AU;SAFA;FA;;;WD)(ML;;NW;;;LW)", TrustedAs::kItself, ""},
    {"an empty DACL: no one", "O:BAD:P", TrustedAs::kFolderAbove, ""},
    {"a null DACL: everyone", "O:BAD:NO_ACCESS_CONTROL", TrustedAs::kItself, "no DACL"},
    {"no DACL in the text", "O:BAG:BA", TrustedAs::kItself, "no DACL"},
    {"no owner", "D:P(A;;FA;;;BA)", TrustedAs::kItself, "owner cannot be read"},
    {"empty text", "", TrustedAs::kItself, "owner cannot be read"},
    {"an owner that is no account", "O:../D:P", TrustedAs::kItself, "owner cannot be read"},
    {"two owners", "O:BAO:BUD:P", TrustedAs::kItself, "cannot be read"},
    {"text before the owner", "xO:BAD:P", TrustedAs::kItself, "cannot be read"},
    {"an unknown right", "O:BAD:P(A;;ZZ;;;BU)", TrustedAs::kItself, "cannot be read"},
    {"a cut ACE", "O:BAD:P(A;;FA;;BU", TrustedAs::kItself, "cannot be read"},
    {"an ACE with too few fields", "O:BAD:P(A;;FA;;BU)", TrustedAs::kItself, "cannot be read"},
    {"an ACE type no file has", "O:BAD:P(QQ;;FA;;;BU)", TrustedAs::kItself, "cannot read (QQ)"},
    {"an overlong number", "O:BAD:P(A;;0x1000000000;;;BU)", TrustedAs::kItself,
     "cannot be read"},
};

TEST(SddlTrust, TableOfDescriptors) {
  for (const Case& c : kCases) {
    // All rows share the assertions below, so this trace is what tells which row failed.
    SCOPED_TRACE(std::string(c.what) + ": " + c.sddl);
    const std::optional<std::string> why = WhyUntrusted(c.sddl, c.as);
    // Accepted rows need their own branch: searching for an empty reason matches at position 0 of
    // any text, so the other branch would pass whatever the reason said.
    if (*c.reason == '\0') {
      // The message is built only on failure, when there is a value, so an empty optional is not
      // dereferenced here.
      EXPECT_FALSE(why) << *why;
    } else {
      // ASSERT, not EXPECT, because the next line dereferences the value; a failure here ends the
      // test and leaves the later rows unchecked.
      ASSERT_TRUE(why);
      EXPECT_NE(why->find(c.reason), std::string::npos) << *why;
    }
  }
}

}  // namespace

namespace {

// Text cut short, as a damaged or hostile descriptor might read: a cut
// inside an ACE is never trusted (and no cut reads past the text, which the
// sanitizer build checks).
TEST(SddlTrust, TextCutInsideAnAceIsNotTrusted) {
  // Rows added to the table are cut here as well, each judged in its own role.
  for (const Case& c : kCases) {
    // An audit list is not read: a cut there changes nothing.
    if (c.sddl.find("S:(") != std::string::npos) continue;
    // Stops one short of the full text, which the table test already covers.
    for (size_t cut = 0; cut < c.sddl.size(); ++cut) {
      // A string of its own, so the rest of the row does not lie behind the cut for a stray read
      // to find.
      const std::string part = c.sddl.substr(0, cut);
      // Counts the parentheses still open at the cut. Conditions nest, so the last character is
      // not enough: "O:BAD:P(XD;;FA;;;WD;(@User.a == 1)" ends in ")" but has depth 1 and is still
      // inside its ACE.
      int depth = 0;
      for (const char ch : part) depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
      const std::optional<std::string> why = WhyUntrusted(part, c.as);
      // At depth 0 either verdict is allowed: "O:BA" has no DACL and is refused, while "O:BAD:P"
      // is a complete descriptor with an empty one and is accepted. The call above is still made
      // for those cuts, so reads past the end would show there too.
      if (depth > 0) EXPECT_TRUE(why) << part;
    }
  }
}

}  // namespace
