// The engine through its binary interface, on archives made at test time
// by Info-ZIP zip, by setuptool pack and by crafting.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <set>

#include "engine/entry_decoder.h"
#include "platform/base/format.h"
#include "engine/engine_abi.h"
#include "tests/support/zip_craft.h"
#include "tests/native/engine/engine_run.h"
#include "tests/native/engine/test_support.h"

using platform::Format;

using engine::LocateEntryData;
using engine::OpenEncryption;
using zipformat::MemorySource;
using zipformat::ZipEntry;

namespace {

using tests::CentralRecords, tests::CraftedEntry, tests::CraftStored, tests::DataStart,
    tests::kCentralCrc, tests::kCentralMethod, tests::kCentralUsize, tests::kLocalMethod,
    tests::LocalRecord, tests::Patch16, tests::Patch32, tests::Read32, tests::WriteArchive;

// Like the product's: eight characters, the last a blank, which must reach
// the decryption untrimmed.
const std::string kPassword = "Test pw ";

// The lines differ in their number alone, so the text is the same on each run and deflates to a
// fraction of its size.
std::string Text(size_t lines) {
  std::string out;
  for (size_t i = 0; i < lines; ++i) out += "regel " + std::to_string(i) + " van de tekst\r\n";
  return out;
}

// Each placeholder is replaced until none is left, so a value must not contain its own placeholder
// or the loop would not end. The archive's path and the password go in quoted, which keeps the
// password's final blank inside one shell argument.
std::string Expand(std::string command, const std::string& zip) {
  const std::pair<std::string, std::string> vars[] = {
      {"{zip}", Quoted(zip)}, {"{pw}", Quoted(kPassword)}, {"{setuptool}", SETUPTOOL}};
  for (const auto& [key, value] : vars)
    for (size_t at; (at = command.find(key)) != std::string::npos;)
      command.replace(at, key.size(), value);
  return command;
}

// The archive lands beside src, not in it, so a command that packs "." cannot pack the archive
// into itself, and a "../pw" file likewise stays out of the packed tree. A failing command throws,
// so a missing tool shows as that and not as a failed unpack.
std::string MakeArchive(const TempFolder& dir, const Tree& files, const std::string& command) {
  MakeTree(dir.path() / "src", files);
  const std::string zip = dir / "archive.zip";
  const std::string cd = "cd " + Quoted(dir / "src") + " && ";
  if (Shell(cd + Expand(command, zip)) != 0) throw std::runtime_error("cannot make " + command);
  return zip;
}

std::set<int> Intersection(const std::set<int>& a, const std::set<int>& b) {
  std::set<int> out;
  for (int x : a)
    if (b.count(x)) out.insert(x);
  return out;
}

// ---------------------------------------------------------------------------
// Sound archives unpack byte for byte, with their folders.

struct SoundCase {
  const char* label;
  Tree files;           // made in src, from which command makes the archive
  const char* command;  // run in src: {zip} is the archive, {pw} the password
  Tree expected;        // below the base folder afterwards; empty: files
};

class SoundArchive : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundArchive, UnpacksEveryEntryBelowTheBase) {
  const SoundCase& c = GetParam();
  TempFolder dir;
  const std::string zip = MakeArchive(dir, c.files, c.command);
  fs::create_directories(dir.path() / "base");
  EngineCall call{zip, dir / "base", kPassword.c_str()};
  call.verbose = 1;
  const EngineRun run = RunEngine(call);

  const Tree& expected = c.expected.empty() ? c.files : c.expected;
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "base"), expected), "");
  // The text after << is built when the check fails, and then errors has a first element to show.
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_TRUE(run.skipped.empty());
  // The result counts folder entries as well as files, while bytes and messages come from files
  // alone. ZipStoredWithFolders has six entries: the result is 6, the messages number 3, and total
  // and progress are both 716800 + 20000 + 0 = 736800.
  EXPECT_EQ(run.result, static_cast<int32_t>(expected.size()));
  int64_t bytes = 0;
  int files = 0;
  for (const auto& [name, content] : expected) {
    if (name.back() == '/') continue;
    bytes += static_cast<int64_t>(content.size());
    ++files;
  }
  // This one has to stop the test: calling front() on an empty vector is undefined.
  ASSERT_FALSE(run.kinds.empty());
  EXPECT_EQ(run.kinds.front(), DZ_REPORT_TOTAL);
  EXPECT_EQ(run.total, bytes);
  EXPECT_EQ(run.progress, bytes);
  EXPECT_EQ(run.info_messages, files);
  EXPECT_EQ(run.password_requests, 0);
}

// Two cases need an expected tree of their own: zip calls an entry read from standard input "-",
// and the Latin-1 byte E9 is a capital theta in CP437, hence CE 98 in UTF-8. The \x65 in the
// setuptool case is a plain e, written as an escape because a literal e after \xA9 would be read
// as one more hex digit. printf %s adds no newline, so the password file holds exactly the eight
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Archives, SoundArchive,
    testing::Values(
        SoundCase{"ZipStoredWithFolders",
                  {{"bin/", "<folder>"},
                   {"bin/tool.dll", RandomBytes(700 * 1024, 1)},
                   {"FOTO/", "<folder>"},
                   {"FOTO/a.jpg", RandomBytes(20000, 2)},
                   {"leeg/", "<folder>"},
                   {"leeg.txt", ""}},
                  "zip -q -r -0 -P {pw} {zip} .",
                  {}},
        SoundCase{"ZipDeflated",
                  {{"lees mij.txt", Text(20000)},
                   {"bin/", "<folder>"},
                   {"bin/data.bin", RandomBytes(600 * 1024, 3)},
                   {"bin/sub/", "<folder>"},
                   {"bin/sub/klein.txt", "klein"},
                   {"leeg.txt", ""}},
                  "zip -q -r -9 -P {pw} {zip} .",
                  {}},
        SoundCase{"ZipWithoutPassword", {{"a.txt", Text(100)}}, "zip -q -r {zip} .", {}},
        SoundCase{"ZipStreamedWithDataDescriptor",
                  {{"data.txt", Text(30000)}},
                  "zip -q -P {pw} - - < data.txt > {zip}",
                  {{"-", Text(30000)}}},
        SoundCase{"ZipLatin1NameReadAsCp437",
                  {{"l\xE9gume.txt", "groente"}},
                  "zip -q -P {pw} {zip} *",
                  {{"l\xCE\x98gume.txt", "groente"}}},
        SoundCase{
            "SetuptoolPackWithUtf8Names",
            {{"caf\xC3\xA9/", "<folder>"},
             {"caf\xC3\xA9/cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65.txt", Text(500)},
             {"bin/", "<folder>"},
             {"bin/tool.dll", RandomBytes(300 * 1024, 4)},
             {"leeg.txt", ""}},
            "printf %s {pw} > ../pw && {setuptool} pack --password-file ../pw {zip} . > /dev/null",
            {}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Failures: an engine error, and nothing written or changed anywhere.

struct FailureCase {
  std::string label;
  // Makes the archive in dir and returns its path.
  std::function<std::string(const TempFolder& dir)> make;
  // More than one code is given where the same damage can surface at different checks: a flipped
  // compressed byte may upset inflate, the size or the CRC, depending on the bytes around it.
  std::set<int> codes;  // at least one of these is reported
  const char* password = kPassword.c_str();
  // The call then names a folder that does not exist, and the engine may not create it either.
  bool base_missing = false;
};

// Failing archives reuse these names, keep.txt above all, so a file replaced or half written shows
// as a change of content.
const Tree kExisting = {
    {"keep.txt", "old content"}, {"bin/", "<folder>"}, {"bin/tool.dll", "old tool"}};

std::string Save(const TempFolder& dir, const std::string& bytes) {
  const std::string zip = dir / "archive.zip";
  WriteBytes(zip, bytes);
  return zip;
}

// Packs from a folder of its own, so dir receives the archive and nothing else.
std::string ZipOf(const TempFolder& dir, const Tree& files) {
  TempFolder src;
  MakeTree(src.path(), files);
  const std::string zip = dir / "archive.zip";
  Shell("cd " + Quoted(src.path().string()) + " && " + Expand("zip -q -r -P {pw} {zip} .", zip));
  return zip;
}

// An archive made by zip whose entries would replace the existing files.
std::string ZipReplacements(const TempFolder& dir) {
  return ZipOf(dir, {{"keep.txt", Text(5000)},
                     {"bin/", "<folder>"},
                     {"bin/tool.dll", RandomBytes(100000, 5)},
                     {"bin/more.txt", Text(10)}});
}

// The patch runs on the finished bytes of a fresh archive each time the returned function is
// called, so whatever it leaves alone still agrees. Where it lands matters: a wrong size in the
// central record alone is expected to end as a size error, a method changed in the local header
// alone as a local header error.
std::function<std::string(const TempFolder&)> Patched(std::function<void(std::string&)> patch) {
  return [patch](const TempFolder& dir) {
    std::string zip = WriteArchive({{"keep.txt", Text(5000)}}, kPassword);
    patch(zip);
    return Save(dir, zip);
  };
}

// The absolute path is known once the test's folder exists, so "{root}" at the start of a name is
// filled in when the archive is made: "{root}/outside/new.txt" then points straight into a folder
// the test watches.
std::function<std::string(const TempFolder&)> Escaping(const std::string& name) {
  return [name](const TempFolder& dir) {
    std::string entry = name;
    const std::string root = "{root}";
    if (entry.compare(0, root.size(), root) == 0)
      entry = dir.path().string() + entry.substr(root.size());
    return Save(dir, CraftStored({{entry, "evil"}}));
  };
}

// The zip-bomb layout: more central records that all point at the first
// entry's local header and data.
std::string SharingData(size_t copies) {
  std::string zip = CraftStored({{"keep.txt", Text(50)}});
  const size_t central = CentralRecords(zip)[0];
  // An end record without a comment is 22 bytes long and closes the file, so the directory is the
  // stretch from its first record up to here. With a single entry that stretch is one record,
  // which can be copied whole.
  const size_t end = zip.size() - 22;
  const std::string record = zip.substr(central, end - central);
  for (size_t i = 0; i < copies; ++i) zip.insert(end, record);
  const size_t newEnd = zip.size() - 22;
  // The end record has to describe the longer directory, or the archive could be refused for a
  // wrong count and not for the sharing. The entry counts stand at 8 and 10, the directory's size
  // at 12: 63 copies make 64 entries and 64 times the record's size. The directory's offset stays
  // right, since the copies go in after its start.
  Patch16(zip, newEnd + 8, static_cast<uint16_t>(1 + copies));
  Patch16(zip, newEnd + 10, static_cast<uint16_t>(1 + copies));
  Patch32(zip, newEnd + 12, static_cast<uint32_t>((1 + copies) * record.size()));
  return zip;
}

std::vector<FailureCase> FailureCases() {
  std::vector<FailureCase> cases = {
      {"WrongPassword", ZipReplacements, {DZ_E_PASSWORD}, "wrong pw"},
      {"FlippedByteInCompressedData",
       [](const TempFolder& dir) {
         std::string zip = ReadBytes(ZipOf(dir, {{"keep.txt", Text(5000)}}));
         // Well past the twelve-byte encryption header at the start of the data, so the password
         // check still succeeds and the damage has to be found while unpacking.
         zip[DataStart(zip, 0) + 500] ^= 0x20;
         return Save(dir, zip);
       },
       {DZ_E_DATA, DZ_E_CRC, DZ_E_SIZE}},
      {"TruncatedToHalf",
       [](const TempFolder& dir) {
         const std::string zip = ReadBytes(ZipReplacements(dir));
         // The end record lies at the very end, so the first half has none, and without it the
         // file does not count as an archive.
         return Save(dir, zip.substr(0, zip.size() / 2));
       },
       {DZ_E_NOT_ZIP}},
      {"BytesCutFromTheMiddle",
       [](const TempFolder& dir) {
         std::string zip = ReadBytes(ZipReplacements(dir));
         // The end record survives but moves 100 bytes forward, so the directory offset it holds
         // no longer points at the directory.
         return Save(dir, zip.erase(zip.size() / 2, 100));
       },
       {DZ_E_DIRECTORY}},
      {"DeflatedLargerThanDeclared",
       Patched(
           [](std::string& zip) { Patch32(zip, CentralRecords(zip)[0] + kCentralUsize, 1000); }),
       {DZ_E_SIZE}},
      {"StoredLargerThanDeclared",
       [](const TempFolder& dir) {
         // Declares 100 bytes for 614400 bytes of stored data.
         return Save(dir, CraftStored({{"keep.txt", RandomBytes(600 * 1024, 6), 100}}));
       },
       {DZ_E_SIZE}},
      {"SmallerThanDeclared",
       Patched([](std::string& zip) {
         const size_t at = CentralRecords(zip)[0] + kCentralUsize;
         // Inflate ends ten bytes short of the declared size, although the data itself is whole.
         Patch32(zip, at, Read32(zip, at) + 10);
       }),
       {DZ_E_SIZE}},
      {"CrcMismatch",
       Patched([](std::string& zip) {
         const size_t at = CentralRecords(zip)[0] + kCentralCrc;
         // One flipped bit in the recorded CRC leaves data and sizes right, so no other check can
         // object first.
         Patch32(zip, at, Read32(zip, at) ^ 1);
       }),
       {DZ_E_CRC}},
      {"LocalHeaderDisagrees",
       Patched([](std::string& zip) { Patch16(zip, LocalRecord(zip, 0) + kLocalMethod, 0); }),
       {DZ_E_LOCAL_HEADER}},
      {"MethodNotSupported",
       Patched([](std::string& zip) {
         // Both records get the same method; changed in one alone, they would disagree and the
         // entry would fail as in the case above.
         Patch16(zip, LocalRecord(zip, 0) + kLocalMethod, 12);
         Patch16(zip, CentralRecords(zip)[0] + kCentralMethod, 12);
       }),
       {DZ_E_METHOD}},
      {"NotAZipArchive",
       [](const TempFolder& dir) { return Save(dir, Text(100)); },
       {DZ_E_NOT_ZIP}},
      {"EntriesShareTheirData",
       [](const TempFolder& dir) { return Save(dir, SharingData(63)); },
       {DZ_E_DIRECTORY}},
      {"DataRunsIntoTheDirectory",
       [](const TempFolder& dir) {
         std::string zip = CraftStored({{"keep.txt", Text(50)}, {"more.txt", Text(5)}});
         // The compressed size stands at 20 in a central record and at 18 in a local header; both
         // grow, so the two still agree. The last entry's data ends where the directory begins, so
         // one byte more takes in the directory's first byte.
         for (size_t at : {CentralRecords(zip)[1] + 20, LocalRecord(zip, 1) + 18})
           Patch32(zip, at, Read32(zip, at) + 1);
         return Save(dir, zip);
       },
       {DZ_E_DIRECTORY}},
      {"MoreThanTheDiskHolds",
       [](const TempFolder& dir) {
         // Five bytes of data declared as 2^60, a size too large for the 32-bit field, hence the
         // Zip64 form. The refusal has to rest on the declared size, before the data is read.
         return Save(dir, CraftStored({{"keep.txt", "small", int64_t{1} << 60, true}}));
       },
       {DZ_E_NO_ROOM}},
      {"DeviceNameInCp437",
       [](const TempFolder& dir) {
         // The byte FD is a superscript two in CP437, so the name becomes a device name once
         // decoded. A check of the raw bytes would miss it.
         return Save(dir, CraftStored({{"bin/COM\xFD", "device"}}));
       },
       {DZ_E_UNSAFE_NAME}},
      {"ArchiveMissing", [](const TempFolder& dir) { return dir / "missing.zip"; }, {DZ_E_OPEN}},
      {"BaseFolderMissing", ZipReplacements, {DZ_E_BASE_FOLDER}, kPassword.c_str(), true},
  };
  // The relative and absolute names aim at the folder "outside", which the test creates and
  // compares afterwards. The last two are Windows forms, which must be refused on a system where
  // they would be ordinary file names too.
  const std::pair<const char*, const char*> escaping[] = {
      {"ParentOfBase", "../outside/sentinel.txt"},
      {"ParentWithBackslashes", "..\\outside\\new.txt"},
      {"ParentInsideName", "bin/../../outside/new.txt"},
      {"AbsolutePath", "{root}/outside/new.txt"},
      {"DriveLetter", "C:/outside/new.txt"},
      {"UncName", "\\\\server\\share\\new.txt"}};
  for (const auto& [label, name] : escaping)
    cases.push_back({std::string("Escaping") + label, Escaping(name), {DZ_E_UNSAFE_NAME}});
  return cases;
}

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, ReportsAnEngineErrorAndChangesNothing) {
  const FailureCase& c = GetParam();
  TempFolder dir;
  MakeTree(dir.path() / "base", kExisting);
  MakeTree(dir.path() / "outside", {{"sentinel.txt", "sentinel"}});
  const std::string zip = c.make(dir);
  // Taken after the archive is made and over the whole temporary folder, so the comparison at the
  // end covers the archive, the base and the folder outside, wherever a stray write might land.
  const Tree before = TreeOf(dir.path());

  const std::string base = c.base_missing ? dir / "missing" : dir / "base";
  const EngineRun run = RunEngine({zip, base, c.password});

  // One expected code among those reported is enough, since an archive with several entries may
  // report others beside it.
  EXPECT_FALSE(Intersection(run.error_numbers, c.codes).empty())
      << (run.errors.empty() ? "no error" : run.errors.front());
  for (const std::string& text : run.errors) EXPECT_FALSE(text.empty());
  // Trouble with an archive or its entries comes as reports; the result stays a count of zero or
  // more.
  EXPECT_GE(run.result, 0);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path()), before),
            "");  // no file, folder or temporary copy anywhere
}

INSTANTIATE_TEST_SUITE_P(Archives, Failure, testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------------------

TEST(Unpack, GoesOnAfterARefusedEntry) {
  TempFolder dir;
  fs::create_directories(dir.path() / "base");
  const std::string zip =
      Save(dir, CraftStored({{"../evil.txt", "evil"}, {"ok.txt", "ok"}, {"sub/ok.txt", "ok"}}));
  const EngineRun run = RunEngine({zip, dir / "base", nullptr});
  // ok.txt and sub/ok.txt count. The folder sub is made on the way and has no entry of its own, so
  // it does not.
  EXPECT_EQ(run.result, 2);
  EXPECT_EQ(run.skipped, std::vector<std::string>{"../evil.txt"});
  EXPECT_EQ(run.skip_reasons, std::set<int>{DZ_E_UNSAFE_NAME});
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "base"),
                     (Tree{{"ok.txt", "ok"}, {"sub/", "<folder>"}, {"sub/ok.txt", "ok"}})),
            "");
  EXPECT_FALSE(fs::exists(dir.path() / "evil.txt"));
}

// Entries that lie one right after the other, the last ending where the
// directory begins, are sound; the first byte shared is not.
TEST(Unpack, RefusesOverlapsBeforeWritingAnything) {
  TempFolder dir;
  fs::create_directories(dir.path() / "base");
  std::string zip = CraftStored({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  // The unpatched archive has to unpack first; otherwise the refusal below might come from
  // something else in the crafted bytes and not from the overlap.
  EXPECT_EQ(RunEngine({Save(dir, zip), dir / "base", nullptr}).result, 2);
  // a.txt one byte longer reaches b.txt's local header.
  for (size_t at : {CentralRecords(zip)[0] + 20, LocalRecord(zip, 0) + 18})
    Patch32(zip, at, Read32(zip, at) + 1);
  // The first run left both files here. Starting empty, the folder can show that the refused run
  // wrote nothing at all, not even b.txt, whose own sizes are right.
  fs::remove_all(dir.path() / "base");
  fs::create_directories(dir.path() / "base");
  const EngineRun run = RunEngine({Save(dir, zip), dir / "base", nullptr});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.errors, std::vector<std::string>{"Damaged archive: a.txt and b.txt overlap"});
  EXPECT_TRUE(fs::is_empty(dir.path() / "base"));
}

// On a small file system of its own: the declared sizes may take all its
// room, not one byte more; the message names the folder and both sizes.
TEST(Unpack, ChecksTheRoomBeforeTheFirstEntry) {
  TempFolder dir;
  const fs::path base = dir.path() / "small";
  fs::create_directories(base);
  if (Shell("mount -t tmpfs -o size=256k tmpfs " + Quoted(base.string()) + " 2>/dev/null") != 0)
    GTEST_SKIP() << "no rights to mount a small file system";
  // 256 KiB is 262144 bytes, the full size of the file system, so this entry has to fill it to the
  // last byte.
  const std::string data = RandomBytes(256 * 1024, 9);
  const EngineRun fits =
      RunEngine({Save(dir, CraftStored({{"all.bin", data}})), base.string(), nullptr});
  EXPECT_EQ(fits.result, 1);
  EXPECT_EQ(ReadBytes(base / "all.bin"), data);
  // With all.bin still there the second run would find no room free, and the message would not
  // give 262144.
  fs::remove(base / "all.bin");
  // a.bin alone would fit; b.bin brings the one byte too many, 262144 + 1 = 262145. The sum has to
  // be checked before either is written, hence a result of 0.
  const EngineRun over = RunEngine(
      {Save(dir, CraftStored({{"a.bin", data}, {"b.bin", "1", -1}})), base.string(), nullptr});
  // The checks below work on values already collected, and a mount point cannot be removed while
  // something is mounted on it.
  Shell("umount " + Quoted(base.string()));
  EXPECT_EQ(over.result, 0);
  EXPECT_EQ(over.error_numbers, std::set<int>{DZ_E_NO_ROOM});
  EXPECT_EQ(over.errors,
            std::vector<std::string>{"Not enough room in " + base.string() +
                                     ": the archive needs 262145 bytes, 262144 are free"});
}

// Unpacking again over files of the same names needs only what the archive
// adds: each entry's growth over the file it replaces, plus the largest
// copy written beside a file it replaces (up to that file's size), which
// holds its room until the rename. Each row on a fresh 256 KiB file system.
struct RoomCase {
  const char* label;
  std::vector<std::pair<std::string, size_t>> existing;  // file name, size
  std::vector<std::pair<std::string, size_t>> entries;
  // Any other value is the number of bytes the refusal has to name as needed.
  uint64_t refusedNeeding;  // 0: it fits and unpacks
};

constexpr size_t K = 1024;

// In "grown and new files" 128 KiB are free. Growth is 32 KiB for a and 32 KiB for c, and the
// largest copy counts up to the size of the file it replaces, 64 KiB for a: 128 KiB in all, which
// just fits. In "one byte more than the room" the growth is 1 byte and the copy 64 KiB, against 64
// KiB free. A file that shrinks earns nothing back: in the 160 KiB rows the need is the new copy's
// full size.
const RoomCase kRoomCases[] = {
    {"the same files again",
     {{"a", 64 * K}, {"b", 64 * K}, {"c", 64 * K}},
     {{"a", 64 * K}, {"b", 64 * K}, {"c", 64 * K}},
     0},
    {"grown and new files",
     {{"a", 64 * K}, {"b", 64 * K}},
     {{"a", 96 * K}, {"b", 64 * K}, {"c", 32 * K}},
     0},
    {"one byte more than the room",
     {{"a", 64 * K}, {"b", 64 * K}, {"c", 64 * K}},
     {{"a", 64 * K}, {"b", 64 * K}, {"c", 64 * K + 1}},
     64 * K + 1},
    {"a smaller file and a new one", {{"a", 192 * K}}, {{"a", 32 * K}, {"b", 32 * K}}, 0},
    {"beside a larger file, its own size", {{"a", 160 * K}}, {{"a", 96 * K}}, 0},
    {"beside a larger file, one byte more", {{"a", 160 * K}}, {{"a", 96 * K + 1}}, 96 * K + 1},
    {"new files count in full", {{"x", 192 * K}}, {{"a", 32 * K}, {"b", 32 * K + 1}}, 64 * K + 1},
};

TEST(Unpack, CountsOnlyWhatAReinstallAdds) {
  for (const RoomCase& c : kRoomCases) {
    SCOPED_TRACE(c.label);
    TempFolder dir;
    const fs::path base = dir.path() / "small";
    fs::create_directories(base);
    if (Shell("mount -t tmpfs -o size=256k tmpfs " + Quoted(base.string()) + " 2>/dev/null") != 0)
      GTEST_SKIP() << "no rights to mount a small file system";
    Tree before;
    // Old files hold nothing but the letter o and entries hold random bytes, so a file left
    // unreplaced shows even where the sizes are equal.
    for (const auto& [name, size] : c.existing) before[name] = std::string(size, 'o');
    MakeTree(base, before);
    std::vector<CraftedEntry> entries;
    // Starts from the old files, so one that no entry names is expected to stay as it was.
    Tree after = before;
    unsigned seed = 20;
    for (const auto& [name, size] : c.entries) {
      entries.push_back({name, RandomBytes(size, ++seed)});
      after[name] = entries.back().data;
    }
    const EngineRun run = RunEngine({Save(dir, CraftStored(entries)), base.string(), nullptr});
    // Read before the unmount, which takes the files with it.
    const Tree unpacked = TreeOf(base);
    // Worked out from the table, because by now the run may have changed what the file system
    // itself would answer. With three old files of 64 KiB it is 262144 - 196608 = 65536.
    const uint64_t free = 256 * K - [&] {
      size_t used = 0;
      for (const auto& [name, size] : c.existing) used += size;
      return used;
    }();
    Shell("umount " + Quoted(base.string()));
    if (c.refusedNeeding == 0) {
      EXPECT_EQ(run.errors, std::vector<std::string>{});
      EXPECT_EQ(run.result, static_cast<int32_t>(c.entries.size()));
      EXPECT_EQ(TreeDiff(unpacked, after), "");
    } else {
      // A refused archive has to leave the old files whole: the room is counted before the first
      // entry is written.
      EXPECT_EQ(run.result, 0);
      EXPECT_EQ(run.errors,
                std::vector<std::string>{Format("Not enough room in %s: the archive needs %llu "
                                                "bytes, %llu are free",
                                                base.c_str(), (unsigned long long)c.refusedNeeding,
                                                (unsigned long long)free)});
      EXPECT_EQ(TreeDiff(unpacked, before), "");
    }
  }
}

// The copy beside an entry replaces the start of its name, so a name as
// long as the system allows still unpacks, and a failed write names the
// entry, never its copy.
TEST(Unpack, TemporaryCopiesStayOutOfSight) {
  TempFolder dir;
  fs::create_directories(dir.path() / "base");
  // 255 bytes is the longest file name Linux allows, so a copy named by adding even one character
  // could not be created.
  const std::string longest(255, 'n');
  // Also 255 bytes, two for the accented letter and 253 more, with the two-byte letter at the
  // start, the part the copy's name replaces.
  const std::string accented = "\xC3\xA9" + std::string(253, 'e');
  // The one-byte names are the other extreme, with hardly anything to replace.
  const Tree files = {{longest, "long"}, {accented, "accent"}, {"a", "one"}, {"~", "tilde"}};
  MakeTree(dir.path() / "base", files);  // every one is replaced
  std::vector<CraftedEntry> entries;
  // The added "!" makes each new content differ from the file already there, so a file that was
  // not replaced shows up in the comparison.
  for (const auto& [name, content] : files) entries.push_back({name, content + "!"});
  std::string zip = CraftStored(entries);
  // Offset 8 of a central record holds the flags, and 0x800 marks the name as UTF-8. Without it
  // the two bytes of the accented letter would be read as two CP437 characters, and the entry
  // would not match the existing file.
  for (size_t record : CentralRecords(zip)) Patch16(zip, record + 8, 0x800);  // UTF-8 names
  const EngineRun run = RunEngine({Save(dir, zip), dir / "base", nullptr});
  EXPECT_EQ(run.errors, std::vector<std::string>{});
  Tree expected;
  for (const auto& [name, content] : files) expected[name] = content + "!";
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "base"), expected), "");

  // Saved before the limit is set, because the limit binds this whole process and the archive
  // itself is larger than the 100000 bytes allowed.
  const std::string big = Save(dir, CraftStored({{"big.bin", RandomBytes(300000, 4)}}));
  rlimit before;
  getrlimit(RLIMIT_FSIZE, &before);
  const rlimit small{100000, before.rlim_max};
  // By default this signal ends the process at the first write past the limit. Ignored, it lets
  // the write fail with an error the engine can report.
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const EngineRun failed = RunEngine({big, dir / "base", nullptr});
  // Put back before anything else runs, since later tests write larger files in this same process.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(failed.errors, std::vector<std::string>{"Cannot write " + (dir / "base") + "/big.bin"});
  // Neither a partial big.bin nor its copy may remain, and the files of the first run are as they
  // were.
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "base"), expected), "");
}

TEST(Unpack, ReadsZip64Records) {
  TempFolder dir;
  fs::create_directories(dir.path() / "base");
  // The sizes here would fit the ordinary fields, so reading the Zip64 form is tested without an
  // archive of gigabytes.
  const std::string zip = Save(
      dir, CraftStored({{"a.txt", "alpha"}, {"b/c.bin", RandomBytes(5000, 7), -1, true}}, true));
  const EngineRun run = RunEngine({zip, dir / "base", nullptr});
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(
      TreeDiff(TreeOf(dir.path() / "base"),
               (Tree{{"a.txt", "alpha"}, {"b/", "<folder>"}, {"b/c.bin", RandomBytes(5000, 7)}})),
      "");
}

struct OptionsCase {
  const char* label;
  uint32_t options;
  std::vector<const char*> names;
  Tree expected;
  std::set<int> skip_reasons;
};

class Options : public testing::TestWithParam<OptionsCase> {};

TEST_P(Options, DecideWhereEntriesGoAndWhatIsReplaced) {
  const OptionsCase& c = GetParam();
  TempFolder dir;
  // bin/tool.dll exists with other content, so the outcome tells replaced, skipped and untouched
  // apart.
  MakeTree(dir.path() / "base", {{"bin/", "<folder>"}, {"bin/tool.dll", "old tool"}});
  const std::string zip = Save(
      dir, WriteArchive(
               {{"bin/", ""}, {"bin/tool.dll", "new tool"}, {"FOTO/", ""}, {"FOTO/a.jpg", "photo"}},
               kPassword));
  EngineCall call{zip, dir / "base", kPassword.c_str(), c.options};
  call.names = c.names;
  const EngineRun run = RunEngine(call);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "base"), c.expected), "");
  EXPECT_EQ(run.skip_reasons, c.skip_reasons);
}

// Without DZ_OPT_DIR_NAMES the new tool.dll goes straight into the base, so the old one in bin is
// not touched, and the entry "FOTO/" makes no folder. The named entry is given with a backslash
// and still matches "FOTO/a.jpg"; its folder is created though it was not named, while the old
// tool stays because its entry was left out.
INSTANTIATE_TEST_SUITE_P(Unpack, Options,
                         testing::Values(OptionsCase{"FolderNamesAndOverwrite",
                                                     DZ_OPT_DIR_NAMES | DZ_OPT_OVERWRITE,
                                                     {},
                                                     {{"bin/", "<folder>"},
                                                      {"bin/tool.dll", "new tool"},
                                                      {"FOTO/", "<folder>"},
                                                      {"FOTO/a.jpg", "photo"}},
                                                     {}},
                                         OptionsCase{"NoOverwriteSkipsExisting",
                                                     DZ_OPT_DIR_NAMES,
                                                     {},
                                                     {{"bin/", "<folder>"},
                                                      {"bin/tool.dll", "old tool"},
                                                      {"FOTO/", "<folder>"},
                                                      {"FOTO/a.jpg", "photo"}},
                                                     {DZ_E_EXISTS}},
                                         OptionsCase{"NoFolderNamesPutsAllInBase",
                                                     DZ_OPT_OVERWRITE,
                                                     {},
                                                     {{"bin/", "<folder>"},
                                                      {"bin/tool.dll", "old tool"},
                                                      {"tool.dll", "new tool"},
                                                      {"a.jpg", "photo"}},
                                                     {}},
                                         OptionsCase{"NamedEntriesOnly",
                                                     DZ_OPT_DIR_NAMES | DZ_OPT_OVERWRITE,
                                                     {"FOTO\\a.jpg"},
                                                     {{"bin/", "<folder>"},
                                                      {"bin/tool.dll", "old tool"},
                                                      {"FOTO/", "<folder>"},
                                                      {"FOTO/a.jpg", "photo"}},
                                                     {}}),
                         [](const auto& info) { return std::string(info.param.label); });

// An archive under kPassword in which "wrong pw" and "also wrong" (the
// cases' wrong answer) fail every entry's check byte: with a random
// encryption header one entry in 256 would pass it.
std::string ArchiveRefusingWrongPassword() {
  // Each archive faces six checks, three entries against two wrong passwords, and each lets a
  // wrong one through once in 256. So about 2.3 percent of the archives, 1 - (255/256)^6, are
  // thrown away and made anew; the loop seldom runs twice.
  for (;;) {
    const std::string zip =
        WriteArchive({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}}, kPassword);
    MemorySource source(zip);
    bool all_refused = true;
    for (const ZipEntry& e : ReadCentralDirectory(source, *FindEndRecord(source)))
      for (const char* wrong : {"wrong pw", "also wrong"})
        all_refused = all_refused && !OpenEncryption(source, e, LocateEntryData(source, e), wrong);
    if (all_refused) return zip;
  }
}

struct PasswordCase {
  const char* label;
  int32_t request_count;
  const char* answer;
  int32_t result;
  int requests;
};

class PasswordRequest : public testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordRequest, AsksAtMostTheAllowedNumberOfTimes) {
  const PasswordCase& c = GetParam();
  TempFolder dir;
  fs::create_directories(dir.path() / "base");
  // The first password is already wrong for each of the three entries, so the engine has to ask or
  // give up from the start.
  EngineCall call{Save(dir, ArchiveRefusingWrongPassword()), dir / "base", "wrong pw"};
  call.password_req_count = c.request_count;
  call.answer = c.answer;
  const EngineRun run = RunEngine(call);
  EXPECT_EQ(run.result, c.result);
  EXPECT_EQ(run.password_requests, c.requests);
  if (c.result == 0) EXPECT_EQ(run.error_numbers, std::set<int>{DZ_E_PASSWORD});
}

// The budget belongs to the whole batch, not to an entry: with three entries and a budget of 2,
// wrong answers lead to two requests in all. No answer ends the asking at once, one request
// although three were allowed. A right answer is kept for the entries that follow, so a single
// request unpacks all three.
INSTANTIATE_TEST_SUITE_P(
    Unpack, PasswordRequest,
    testing::Values(PasswordCase{"NeverAsked", 0, nullptr, 0, 0},
                    PasswordCase{"AnsweredWithNone", 3, nullptr, 0, 1},
                    PasswordCase{"AnsweredRightOnceForAll", 1, kPassword.c_str(), 3, 1},
                    PasswordCase{"AnsweredWrongUntilTheBudgetIsSpent", 2, "also wrong", 0, 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Unpack, AbortStopsTheBatchAndKeepsTheOldFile) {
  TempFolder dir;
  MakeTree(dir.path() / "base", {{"big.bin", "old content"}});
  const std::string zip = Save(
      dir, WriteArchive({{"big.bin", RandomBytes(2 << 20, 8)}, {"later.txt", "later"}}, kPassword));
  EngineCall call{zip, dir / "base", kPassword.c_str()};
  // Called from within the engine's own report, so the request arrives while the batch is running.
  call.on_progress = [] { DZ_Abort(); };
  const EngineRun run = RunEngine(call);
  // The result is the code for a cancelled batch, not a count. big.bin keeps its old content
  // because the new bytes go to a copy that replaces it at the end, and later.txt is not begun.
  EXPECT_EQ(run.result, DZ_RESULT_CANCELLED);
  EXPECT_EQ(TreeDiff(TreeOf(dir.path() / "base"), (Tree{{"big.bin", "old content"}})), "");

  // The request ends with its batch: the next one runs to its end.
  const EngineRun again = RunEngine({zip, dir / "base", kPassword.c_str()});
  // Both entries unpack, which they could not if the request of the first run were still standing.
  EXPECT_EQ(again.result, 2);
}

TEST(Exports, AnswerAsTheComponentExpects) {
  EXPECT_EQ(DZ_Version(), 179);
  EXPECT_EQ(DZ_PrivVersion() / 10000, 179);  // major and minor of the build number
  EXPECT_TRUE(fs::is_regular_file(DZ_Path()));

  DZExecParams p{};
  // The checks go from no block at all, to a size too small to hold the two paths, to a full-sized
  // block whose paths are null.
  EXPECT_EQ(DZ_UnzExec(nullptr), DZ_RESULT_BAD_PARAMS);
  p.size = 4;
  EXPECT_EQ(DZ_UnzExec(&p), DZ_RESULT_BAD_PARAMS);
  p.size = sizeof p;
  EXPECT_EQ(DZ_UnzExec(&p), DZ_RESULT_BAD_PARAMS);  // no archive, no base
  // Zipping is answered as unsupported, not as bad parameters, even with this same empty block.
  EXPECT_EQ(DZ_ZipExec(&p), DZ_RESULT_UNSUPPORTED);
}

TEST(Exports, AcceptAnOlderShorterBlock) {
  TempFolder dir;
  fs::create_directories(dir.path() / "base");
  const std::string zip = Save(dir, CraftStored({{"sub/a.txt", "alpha"}}));
  const std::string base = dir / "base";
  DZExecParams p{};
  // The size tells the engine how much of the block it may read. Ending it at options leaves the
  // archive and the base folder as the fields it sees.
  p.size = offsetof(DZExecParams, options);  // a caller that knows only the two paths
  p.archive = zip.c_str();
  p.base_folder = base.c_str();
  p.options = DZ_OPT_DIR_NAMES;  // beyond its size: not seen
  EXPECT_EQ(DZ_UnzExec(&p), 1);
  // The folder "sub" is missing because DZ_OPT_DIR_NAMES lay beyond the declared size; had it been
  // read, the file would be sub/a.txt.
  EXPECT_EQ(TreeDiff(TreeOf(base), (Tree{{"a.txt", "alpha"}})), "");
}

}  // namespace
