/*
 * Pins down how an entry name becomes path parts below the base folder, and which names are
 * refused. Accepted names are compared part by part; a refused name must throw an EngineError with
 * DZ_E_UNSAFE_NAME and a text that speaks of the base folder.
 */
#include "engine/entry_path.h"

#include <gtest/gtest.h>

#include "engine/engine_error.h"
#include "engine/engine_abi.h"

using engine::EngineError;
using engine::EntryPathParts;

namespace {

struct AcceptedCase {
  const char* name;
  std::vector<std::string> parts;
};

class AcceptedName : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedName, SplitsIntoPartsBelowTheBase) {
  EXPECT_EQ(EntryPathParts(GetParam().name), GetParam().parts);
}

// Both kinds of slash separate, and empty and "." parts vanish: "./a//b/./c.txt" gives a, b and
// c.txt, and "./" gives no parts. Near misses of device names stay allowed, such as COM10 with its
// two digits.
INSTANTIATE_TEST_SUITE_P(
    Names, AcceptedName,
    testing::Values(AcceptedCase{"tool.dll", {"tool.dll"}},
                    AcceptedCase{"bin/tool.dll", {"bin", "tool.dll"}},
                    AcceptedCase{"bin\\tool.dll", {"bin", "tool.dll"}},
                    AcceptedCase{"./a//b/./c.txt", {"a", "b", "c.txt"}},
                    AcceptedCase{"FOTO/", {"FOTO"}}, AcceptedCase{"./", {}},
                    AcceptedCase{"..a/b..c/.hidden", {"..a", "b..c", ".hidden"}},
                    AcceptedCase{"CONSOLE.txt", {"CONSOLE.txt"}},
                    AcceptedCase{"COM10/LPT/CONIN$x", {"COM10", "LPT", "CONIN$x"}},
                    AcceptedCase{"COM\xE2\x81\xB4.txt", {"COM\xE2\x81\xB4.txt"}},  // COM⁴
                    AcceptedCase{"xCOM1/COMx.txt", {"xCOM1", "COMx.txt"}},
                    AcceptedCase{"caf\xC3\xA9/\xCE\x98.txt", {"caf\xC3\xA9", "\xCE\x98.txt"}}));

class RefusedName : public testing::TestWithParam<const char*> {};

TEST_P(RefusedName, IsRefusedAsUnsafe) {
  try {
    EntryPathParts(GetParam());
    FAIL() << "accepted " << GetParam();
  } catch (const EngineError& e) {
    EXPECT_EQ(e.code(), DZ_E_UNSAFE_NAME);
    EXPECT_NE(std::string(e.what()).find("outside the base folder"), std::string::npos);
  }
}

// A bare "." is refused although "./" above is accepted. One ".." part is enough to refuse a name,
// even in "a/..", which would stay at the base. A device name counts in a folder part too, as in
// "a/Nul .txt/b".
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedName,
    testing::Values("", "/etc/passwd", "\\Windows\\evil.dll", "\\\\server\\share\\x",
                    "//server/share/x", "C:/evil.txt", "c:evil.txt", "C:\\evil.txt", "../evil.txt",
                    "a/../../evil.txt", "a/..", "a\\..\\..\\evil.txt", "...", "a/.../b",
                    ".. /evil.txt", "a/evil. ", "file.txt:stream", "NUL", "sub/com1.txt", "lpt9",
                    "aux .txt", "a\x01z", "a*b", "a?b", "a|b", "a<b", "a>b", "a\"b", ".",
                    // Devices as Windows sees them: superscript digits,
                    // digit 0, consoles, any case, any extension.
                    "COM\xC2\xB2", "LPT\xC2\xB9.txt", "bin/COM\xC2\xB3.log", "com0", "Lpt0.log",
                    "CONIN$", "conout$.txt", "prn.a.b", "a/Nul .txt/b"));

}  // namespace
