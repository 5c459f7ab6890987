#pragma once
// What a fuzz target asks of the code it feeds: a rule that does not hold
// stops the run with the rule named, for libFuzzer to keep the input.
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void Require(bool holds, const char* area, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s: %s\n", area, what);
  std::abort();
}

}  // namespace fuzz
