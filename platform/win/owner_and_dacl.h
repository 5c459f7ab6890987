#pragma once
// An object's owner and DACL as the system holds them, in the descriptor
// language ("O:BAD:PAI(A;OICI;FA;;;BA)..."), for the judgement of
// platform/base/sddl_trust.h. Read through a handle opened on the name
// itself, never through a junction or symbolic link it may be: such a link
// is reported as one, and its target is never looked at.
#include <string>

namespace platform {

struct OwnerAndDacl {
  enum class Read {
    kRead,          // sddl holds the owner and the DACL
    kMissing,       // nothing of that name
    kReparsePoint,  // a junction, a symbolic link or another reparse point
    kFailed,        // the system refused: why says so
  };
  Read read = Read::kFailed;
  std::string sddl;
  std::string why;
};

OwnerAndDacl ReadOwnerAndDacl(const std::string& path);

}  // namespace platform
