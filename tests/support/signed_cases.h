#pragma once
// The table of signed and changed archives that signed-archives.py writes
// as cases.txt: one "FILE SERVED-AS VERDICT" line each, the verdict named as
// here.
#include <sstream>
#include <string>
#include <vector>

#include "platform/signature/archive_verify.h"

inline std::string VerdictName(platform::SignatureVerdict verdict) {
  switch (verdict) {
    case platform::SignatureVerdict::kValid:
      return "valid";
    case platform::SignatureVerdict::kNotSigned:
      return "not-signed";
    case platform::SignatureVerdict::kOtherKey:
      return "other-key";
    case platform::SignatureVerdict::kChanged:
      return "changed";
    case platform::SignatureVerdict::kUnreadable:
      return "unreadable";
  }
  return "?";
}

struct SignedCase {
  std::string file;      // in the cases folder
  std::string servedAs;  // the name it is checked for
  std::string verdict;   // as VerdictName gives it
};

// The table in the file's order.
inline std::vector<SignedCase> SignedCases(const std::string& casesTxt) {
  std::istringstream in(casesTxt);
  std::vector<SignedCase> table;
  SignedCase row;
  while (in >> row.file >> row.servedAs >> row.verdict) table.push_back(row);
  return table;
}
