// setuptool release: the three archives of a release, packed, signed and
// then checked as the wizard will meet them, with release.txt beside them.
// Everything is made in a work folder beside OUT_DIR and moved there only
// once every check has passed, so OUT_DIR never holds half a release.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/release_contract.h"
#include "platform/base/error.h"
#include "platform/signature/archive_sign.h"
#include "platform/signature/archive_verify.h"
#include "platform/signature/openssl_keys.h"
#include "tools/setuptool/archive_layout.h"
#include "tools/setuptool/archive_pack.h"
#include "tools/setuptool/command.h"
#include "tools/setuptool/engine_unpack.h"
#include "tools/setuptool/file_sha256.h"
#include "tools/setuptool/password_file.h"
#include "tools/setuptool/release_record.h"
#include "tools/setuptool/scratch_folder.h"
#include "tools/setuptool/tree_compare.h"

using platform::HexText;
using platform::PrivateKeyP256;
using platform::SetupError;
using platform::SignatureVerdict;

namespace tools {

namespace fs = std::filesystem;

namespace {

// Both the registration at the end and the usage error in ReleaseCommand print this text, so the
// options ParseArgs accepts are described in one place.
constexpr char kUsage[] =
    "--password-file FILE --key PRIVATE [--version A.B.C.D] [--data-longest-name N] MAIN_DIR "
    "UPGRADE_DIR DATA_DIR OUT_DIR";
// Publish adds this name to the archive names, so an earlier record is set aside and replaced
// together with the archives it describes.
constexpr char kRecordName[] = "release.txt";

struct ReleaseArgs {
  std::string passwordFile;
  std::string key;
  // Stays at the contract's default unless --data-longest-name is given; LayoutFaults measures the
  // entry names of data.zip against it.
  int dataLongestName = platform::release::kDefaultDataLongestName;
  std::optional<zipformat::ReleaseVersion> version;  // carried by all three archives
  std::vector<std::string> sources;                  // in the order of kReleaseArchives
  std::string out;
};

// Options first, each once, then the four folders.
std::optional<ReleaseArgs> ParseArgs(const std::vector<std::string>& args) {
  // Returns nullopt for any malformed command line, which ReleaseCommand answers with the usage
  // text. A repeated option fails its "not yet set" condition, falls through to the last else and
  // is refused there.
  ReleaseArgs parsed;
  bool longestGiven = false;
  size_t i = 0;
  // Options are read in pairs until an argument does not begin with "--". For "--password-file p
  // --key k M U D O" the loop stops at i = 4, and 8 - 4 leaves exactly the four folders required
  // below.
  for (; i + 1 < args.size() && args[i].compare(0, 2, "--") == 0; i += 2) {
    const std::string& value = args[i + 1];
    if (args[i] == "--password-file" && parsed.passwordFile.empty()) {
      parsed.passwordFile = value;
    } else if (args[i] == "--key" && parsed.key.empty()) {
      parsed.key = value;
    } else if (args[i] == "--data-longest-name" && !longestGiven) {
      // The range a build accepts for SETUP_DATA_LONGEST_NAME.
      if (value.empty() || value.size() > 3 || value[0] == '0' ||
          value.find_first_not_of("0123456789") != std::string::npos || std::stoi(value) > 200)
        return std::nullopt;
      // The tests above run left to right, so std::stoi sees one to three digits and can neither
      // throw nor overflow. 1 and 200 pass; 0, 007 and 201 are refused.
      parsed.dataLongestName = std::stoi(value);
      longestGiven = true;
    } else if (args[i] == "--version" && !parsed.version) {
      parsed.version = zipformat::ReleaseVersion::Parse(value);
      if (!parsed.version) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (parsed.passwordFile.empty() || parsed.key.empty() || args.size() - i != 4)
    return std::nullopt;
  // Release pairs these with kReleaseArchives by index, so the order MAIN, UPGRADE, DATA decides
  // which folder ends up in which archive.
  parsed.sources.assign(args.begin() + i, args.begin() + i + 3);
  parsed.out = args[i + 3];
  return parsed;
}

// Whether `inner` is `outer` or lies below it, links resolved.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  // weakly_canonical also accepts a path whose last parts do not exist yet, as OUT_DIR may not.
  // Final slashes are cut so that equal folders compare as equal text.
  const auto text = [](const fs::path& p) {
    std::string s = fs::weakly_canonical(fs::absolute(p)).generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  const std::string in = text(inner), out = text(outer);
  // The slash added to `out` keeps siblings apart: /src/main/rel begins with "/src/main/" and is
  // within /src/main, while /src/main2 is not. The root needs its own case, because adding a slash
  // to it gives "//", which would match nothing below it.
  return in == out || in.compare(0, out.size() + 1, out + "/") == 0 || out == "/";
}

// Moves the made files into OUT_DIR: a new OUT_DIR in one rename; into an
// existing one file by file, the files they replace kept aside until all
// are in, and put back should any move fail.
void Publish(const std::string& made, const std::string& out, const ScratchFolder& work) {
  // The made folder lies in the work folder beside `out`, so this rename stays within the same
  // parent and brings the archives and the record in together.
  if (!fs::exists(out)) {
    fs::rename(made, out);
    return;
  }
  std::vector<std::string> names = kReleaseArchives;
  names.push_back(kRecordName);
  const std::string aside = work / "replaced";
  fs::create_directory(aside);
  std::vector<std::string> setAside, placed;
  try {
    for (const std::string& name : names) {
      // symlink_status looks at the link itself, so a link whose target is gone is set aside too
      // instead of being taken for a missing file. Files in OUT_DIR under other names are left
      // alone.
      if (!fs::exists(fs::symlink_status(fs::path(out) / name))) continue;
      fs::rename(fs::path(out) / name, fs::path(aside) / name);
      // A name is noted only after its rename succeeded, here and for `placed`, so the undo below
      // touches just the files that really moved.
      setAside.push_back(name);
    }
    for (const std::string& name : names) {
      fs::rename(fs::path(made) / name, fs::path(out) / name);
      placed.push_back(name);
    }
  } catch (const std::exception&) {
    // The undo uses the overloads that report through ec, so one failing step does not stop the
    // rest or hide the first exception. New files go before old ones return, since both use the
    // same names.
    std::error_code ec;
    for (const std::string& name : placed) fs::remove(fs::path(out) / name, ec);
    for (const std::string& name : setAside)
      fs::rename(fs::path(aside) / name, fs::path(out) / name, ec);
    throw;
  }
}

// One archive on its way through Release: `name` is both its file name in OUT_DIR and the name it
// is signed under, `path` is where it lies in the work folder, and `entries` are read back from
// the signed file.
struct Made {
  std::string name;
  std::string source;
  std::string path;
  std::vector<zipformat::ZipEntry> entries;
};

// The wizard's own checks of one archive: the signature with the public
// half, the release it carries, then the engine with the password, giving
// back the source folder.
std::optional<std::string> CheckArchive(const Made& archive, const platform::PublicKeyP256& key,
                                        const std::string& password,
                                        const std::optional<zipformat::ReleaseVersion>& version,
                                        const ScratchFolder& work) {
  // Returns nullopt if the archive passes, otherwise the reason it was refused. The signature
  // comes first, so the engine is given only an archive whose signature held.
  const SignatureVerdict verdict = platform::VerifyArchiveFile(archive.path, archive.name, key);
  if (verdict != SignatureVerdict::kValid)
    return "the signature does not hold: " + platform::VerdictText(verdict);
  // Two optionals are compared, so no version asked for and none carried counts as equal, while a
  // version present on just one side is a refusal.
  const std::optional<zipformat::ReleaseVersion> carried = ArchiveReleaseOf(archive.path);
  if (carried != version)
    return "it carries release " + zipformat::ReleaseText(carried) + ", not " + zipformat::ReleaseText(version);
  // Each archive gets a folder of its own; in a shared one, files of another archive would show up
  // as differences from the source.
  const std::string unpacked = work / ("unpacked-" + archive.name);
  fs::create_directory(unpacked);
  std::string firstError;
  const EngineUnpack outcome =
      UnpackWithEngine(archive.path, unpacked, password, [&](int error, const std::string& text) {
        if (firstError.empty()) firstError = "error " + std::to_string(error) + ": " + text;
      });
  if (outcome.result < 0)
    return "the engine could not unpack it (result " + std::to_string(outcome.result) + ")";
  // The engine can return a result that is not negative and still have reported errors, so both
  // are tested. Only the first message is kept for the refusal.
  if (!outcome.Succeeded()) return "unpacking it with the password failed: " + firstError;
  if (const std::optional<std::string> difference = FirstDifference(archive.source, unpacked))
    return "unpacked, it differs from " + archive.source + ": " + *difference;
  return std::nullopt;
}

// What the wizard relies on finding where it unpacks the archives.
std::vector<std::string> LayoutFaults(const std::vector<Made>& made, int dataLongestName) {
  // The indexes 0, 1 and 2 rely on `made` following the order main, upgrade, data. Faults are
  // gathered rather than returned at the first, so one run names them all.
  std::vector<std::string> faults;
  const std::string program = PathText(kProgramFile);
  if (!HoldsFile(made[0].entries, kProgramFile) && !HoldsFile(made[1].entries, kProgramFile))
    faults.push_back("main.zip, upgrade.zip: neither holds " + program +
                     " at its top, where the desktop shortcut points");
  if (!HoldsFile(made[2].entries, kDataSetMark))
    faults.push_back("data.zip: holds no " + PathText(kDataSetMark) +
                     ", by which Setup.exe recognises a data set");
  // The limit itself is allowed: with --data-longest-name 40 a name of length 40 passes and one of
  // 41 is a fault.
  const LongestName longest = LongestEntryName(made[2].entries);
  if (longest.length > static_cast<size_t>(dataLongestName))
    faults.push_back("data.zip: the entry name " + longest.name + " has " +
                     std::to_string(longest.length) + " characters, more than the " +
                     std::to_string(dataLongestName) +
                     " the build allows for (SETUP_DATA_LONGEST_NAME; give it with "
                     "--data-longest-name)");
  return faults;
}

// Inputs are checked first, then the archives are made and tested in the work folder, and Publish
// comes last. A refused release returns 1 after listing its faults; other failures leave as
// exceptions for ReleaseCommand to report.
int Release(const ReleaseArgs& args) {
  const std::string password = ReadPasswordFile(args.passwordFile);
  // The rule every Setup.exe's password keeps: any other cannot be the one
  // a build carries.
  if (password.size() != 8 || password.back() != ' ')
    throw SetupError("the password in " + args.passwordFile +
                     " must be eight characters, the last a blank, as the build's is");
  const PrivateKeyP256 key = PrivateKeyP256::ReadFile(args.key);
  // "/srv/out/" has no file name after normalising, so its parent "/srv/out" is taken. Without
  // that step the parent below would be OUT_DIR itself, and the work folder would be made inside
  // it.
  fs::path outPath = fs::absolute(args.out).lexically_normal();
  if (!outPath.has_filename()) outPath = outPath.parent_path();  // given with a final "/"
  const fs::path parent = outPath.parent_path();
  if (fs::exists(outPath) && !fs::is_directory(outPath))
    throw SetupError(args.out + " is not a folder");
  if (!fs::is_directory(parent))
    throw SetupError("no folder " + parent.string() + " to release into");
  // Both paths are tested because either can be the one inside: with source and OUT_DIR both
  // /r/main, the parent /r lies outside the source but OUT_DIR does not.
  for (const std::string& source : args.sources) {
    if (!fs::is_directory(source)) throw SetupError(source + " is not a folder");
    // The work folder lies beside OUT_DIR: inside a source it would be packed.
    if (IsWithin(parent, source) || IsWithin(outPath, source))
      throw SetupError("OUT_DIR " + args.out + " lies inside " + source +
                       ", which would then be packed with the release");
  }

  // For /srv/out the prefix is "/srv/.out.release-". Sharing OUT_DIR's parent is what lets Publish
  // rename files instead of copying them.
  const ScratchFolder work((parent / ("." + outPath.filename().string() + ".release-")).string());
  const std::string made = work / "archives";
  fs::create_directory(made);
  std::vector<Made> archives;
  for (size_t i = 0; i < kReleaseArchives.size(); ++i) {
    // The release goes in while packing and the signature after it, and the entries are read last,
    // so the later checks see the finished file.
    Made archive{kReleaseArchives[i], args.sources[i], made + "/" + kReleaseArchives[i], {}};
    PackFolder(password, archive.path, archive.source, args.version);
    platform::SignArchiveFile(key, archive.path, archive.name);
    archive.entries = ReadArchiveEntries(archive.path);
    archives.push_back(std::move(archive));
  }

  // All archives are checked even after one has failed, and the layout faults join the same list,
  // so the publisher sees everything to mend in one run.
  std::vector<std::string> faults;
  for (const Made& archive : archives)
    if (const std::optional<std::string> fault =
            CheckArchive(archive, key.PublicKey(), password, args.version, work))
      faults.push_back(archive.name + ": " + *fault);
  for (const std::string& fault : LayoutFaults(archives, args.dataLongestName))
    faults.push_back(fault);
  if (!faults.empty()) {
    for (const std::string& fault : faults)
      std::fprintf(stderr, "release refused: %s\n", fault.c_str());
    std::fprintf(stderr, "release: nothing written to %s\n", args.out.c_str());
    return 1;
  }

  ReleaseRecord record;
  record.date = UtcNowText();
  record.keyId = HexText(key.PublicKey().id.data(), key.PublicKey().id.size());
  record.version = args.version;
  // Sizes and hashes are taken after signing, and Publish only renames, so they describe the very
  // bytes that reach OUT_DIR.
  for (const Made& archive : archives)
    record.archives.push_back({archive.name, fs::file_size(archive.path), archive.entries.size(),
                               FileSha256(archive.path)});
  // Written into the same folder as the archives, so that a new OUT_DIR receives the record in the
  // same rename.
  platform::ReplaceWithNewCopy(made + "/" + kRecordName, made + "/" + kRecordName + ".~new",
                               [&](platform::NewFile& file) {
                                 const std::string text = FormatReleaseRecord(record);
                                 if (!file.Write(text.data(), text.size()))
                                   throw SetupError("cannot write " + std::string(kRecordName));
                               });
  // The first step that touches OUT_DIR; an exception from anything above leaves it as it was.
  Publish(made, outPath.string(), work);

  for (const ArchiveRecord& a : record.archives)
    std::printf("%s: %llu entries, %llu bytes, sha256 %s\n", a.name.c_str(),
                static_cast<unsigned long long>(a.entries), static_cast<unsigned long long>(a.size),
                a.sha256.c_str());
  // The temporary string behind c_str() lives until the whole printf call has ended, so the
  // pointer stays valid while it is printed.
  std::printf(
      "Released %s into %s, signed with key %s: each archive verified with the public key, "
      "unpacked with the password and equal to its folder; see %s\n",
      args.version ? ("release " + args.version->Text()).c_str() : "without a release version",
      args.out.c_str(), record.keyId.c_str(), kRecordName);
  return 0;
}

// Exit codes: 2 for a malformed command line, 1 for a refused or failed release, 0 once it is
// published.
int ReleaseCommand(const std::vector<std::string>& args) {
  const std::optional<ReleaseArgs> parsed = ParseArgs(args);
  if (!parsed) {
    std::fprintf(stderr, "usage: setuptool release %s\n", kUsage);
    return 2;
  }
  try {
    return Release(*parsed);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "release failed: %s\nrelease: nothing written to %s\n", e.what(),
                 parsed->out.c_str());
    return 1;
  }
}

}  // namespace

SETUPTOOL_COMMAND("release", kUsage, ReleaseCommand);

}  // namespace tools
