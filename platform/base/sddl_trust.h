#pragma once
// Whether a run with administrator's rights may act on what it finds on the
// disk: a journal a run cut short left, an install record, the folders they
// lie in. Such a run acts as an administrator (or as the system account), so
// anything a standard account could have written or swapped there is
// hostile input, and Setup leaves it alone.
//
// The judgement reads one object's security descriptor as SDDL text, as
// Windows writes it (ConvertSecurityDescriptorToStringSecurityDescriptor),
// owner and DACL:
//
//   O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)
//
// An object is trusted when
//  - its owner is Administrators (BA), the system account (SY) or
//    TrustedInstaller: any other owner may rewrite the DACL at any time;
//  - no account but those holds, through an allow ACE that applies to the
//    object itself, the right to write its data or add a file (0x2), to
//    append or add a folder (0x4), to delete it (SD), to change its DACL
//    (WD) or its owner (WO); for a folder above another one on the path,
//    also the right to delete what lies in it (DT, 0x40). Generic rights
//    count as what they stand for on a file (GA, GW).
// Not counted, since they give no one else a right on the object itself:
// inherit-only ACEs (IO: they reach only what is made below it later, which
// is judged itself), CREATOR OWNER and CREATOR GROUP (stand-ins that only
// inheritance replaces), OWNER RIGHTS (the owner is one of the three), and
// audit and label ACEs. A deny ACE takes its rights away from the ACEs after
// it only when it names everyone (WD) or every signed-in account (AU), or
// the same account as the allow: for any other group Setup cannot know who
// is in it, so the allow is counted (the judgement errs towards distrust).
// No DACL at all (a null DACL, or "NO_ACCESS_CONTROL") gives everyone every
// right; an empty one gives no one any. Text that cannot be read is not
// trusted.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where the object lies on the path Setup judges.
enum class TrustedAs {
  kItself,       // the journal, the record, the protected folder itself
  kFolderAbove,  // a folder above one of those: deleting its entries counts too
};

// Nothing when the object described by sddl may be acted on; else why not,
// in a sentence for the log ("owned by S-1-5-21-...-1001", "BU may write
// its data", ...).
std::optional<std::string> WhyUntrusted(std::string_view sddl, TrustedAs as);

}  // namespace platform
