#pragma once
// The table of signed and changed archives that signed-archives.py writes
// as cases.txt: one "NAME VERDICT" line each, the verdict named as here.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/signature/archive_verify.h"

inline std::string VerdictName(SignatureVerdict verdict) {
  switch (verdict) {
    case SignatureVerdict::Valid: return "valid";
    case SignatureVerdict::NotSigned: return "not-signed";
    case SignatureVerdict::OtherKey: return "other-key";
    case SignatureVerdict::Changed: return "changed";
    case SignatureVerdict::Unreadable: return "unreadable";
  }
  return "?";
}

// Archive name and expected verdict name, in the file's order.
inline std::vector<std::pair<std::string, std::string>> SignedCases(const std::string& casesTxt) {
  std::istringstream in(casesTxt);
  std::vector<std::pair<std::string, std::string>> table;
  std::string name, verdict;
  while (in >> name >> verdict) table.emplace_back(name, verdict);
  return table;
}
