// Linked into the two shipped programs only, Setup.exe and DelZip179.dll
// (platform_quiet_terminate). std::terminate is reached only by a fault:
// an exception nothing catches. The static runtime's default handler then
// prints the exception's type, demangled, to the standard error of a
// program that has no console, and carries a whole C++ name demangler for
// it: some 45 KB of each program. This one ends the process as that
// handler does after its message.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
