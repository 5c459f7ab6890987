// setuptool inspect: what a built Setup.exe carries, read from the file on
// any machine: the SETUP_INFO resource the build wrote for this (download
// URL, publisher key id, version, signing, test build or release; never the
// password), the version resources of the program and of its embedded
// engine, and whether each carries an Authenticode signature. Given
// archives instead, the release each carries and its SHA-256, as the
// wizard logs them, with a warning when main.zip and upgrade.zip disagree.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/packed_bytes.h"
#include "platform/base/release_contract.h"
#include "tools/setuptool/archive_layout.h"
#include "tools/setuptool/file_sha256.h"
#include "zipformat/release_version.h"
#include "tools/setuptool/command.h"

namespace tools {

using platform::SetupError;

namespace {

constexpr uint16_t kRtRcdata = 10;
constexpr uint16_t kRtVersion = 16;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kSecurityDirectory = 4;
constexpr uint16_t kCertificatePkcsSignedData = 2;
// A Setup.exe is a few MiB; anything far larger is not one.
constexpr size_t kLargestProgram = 256u << 20;

// A resource type or name: a number, or a name (upper case, as windres
// stores it).
struct ResourceKey {
  uint16_t id = 0;
  std::string name;
};

// A PE file as bytes. Every offset it follows is checked against the file,
// since the file may be anything the publisher points at.
class PeImage {
 public:
  explicit PeImage(std::string bytes) : data_(std::move(bytes)) {
    if (data_.size() < 0x40 || data_.compare(0, 2, "MZ") != 0)
      Fail("not a Windows program (no MZ header)");
    const uint32_t pe = U32(0x3C);
    if (Slice(pe, 24).compare(0, 4, std::string("PE\0\0", 4)) != 0) Fail("no PE signature");
    const uint16_t sections = U16(pe + 6);
    const uint16_t optionalSize = U16(pe + 20);
    const uint32_t optional = pe + 24;
    const uint16_t magic = U16(optional);
    uint32_t dirsAt = 0;
    uint32_t countAt = 0;
    if (magic == 0x10B) {
      countAt = optional + 92;
      dirsAt = optional + 96;
    } else if (magic == 0x20B) {
      countAt = optional + 108;
      dirsAt = optional + 112;
    } else {
      Fail("unknown optional header");
    }
    const uint32_t dirCount = U32(countAt);
    for (uint32_t i = 0; i < dirCount && i < 16; ++i)
      dirs_.push_back({U32(dirsAt + 8 * i), U32(dirsAt + 8 * i + 4)});
    const uint64_t sectionTable = uint64_t{optional} + optionalSize;
    for (uint32_t i = 0; i < sections; ++i) {
      const uint64_t at = sectionTable + 40ull * i;
      if (at + 40 > data_.size()) Fail("the section table runs past the end of the file");
      const auto s = static_cast<uint32_t>(at);
      sections_.push_back({U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
    }
  }

  // Whether the security directory holds an Authenticode (PKCS#7) entry.
  // Its presence only: whether it is valid is osslsigncode verify's job.
  bool HasSignature() const {
    if (dirs_.size() <= kSecurityDirectory) return false;
    const auto [at, size] = dirs_[kSecurityDirectory];
    if (at == 0 || size < 8 || uint64_t{at} + size > data_.size()) return false;
    return U16(at + 6) == kCertificatePkcsSignedData;
  }

  // The bytes of the resource TYPE/NAME in its first language, if any.
  std::optional<std::string> Resource(const ResourceKey& type, const ResourceKey& name) const {
    if (dirs_.size() <= kResourceDirectory || dirs_[kResourceDirectory].size == 0)
      return std::nullopt;
    const uint32_t root = Offset(dirs_[kResourceDirectory].rva, 16);
    uint32_t dir = root;
    for (const ResourceKey* key : {&type, &name, static_cast<const ResourceKey*>(nullptr)}) {
      const std::optional<uint32_t> entry = FindEntry(root, dir, key);
      if (!entry) return std::nullopt;
      const bool subdirectory = (*entry & 0x80000000u) != 0;
      const uint64_t target = uint64_t{root} + (*entry & 0x7FFFFFFFu);
      if (key && !subdirectory) Fail("a resource directory entry points at data too early");
      if (!key) {
        if (subdirectory) Fail("a resource directory is nested too deep");
        if (target + 16 > data_.size()) Fail("a resource entry runs past the end of the file");
        const auto d = static_cast<uint32_t>(target);
        const uint32_t size = U32(d + 4);
        return Slice(Offset(U32(d), size), size);
      }
      dir = static_cast<uint32_t>(target);
    }
    return std::nullopt;
  }

 private:
  struct Directory {
    uint32_t rva;
    uint32_t size;
  };
  struct Section {
    uint32_t rva;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawAt;
  };

  [[noreturn]] static void Fail(const std::string& why) { throw SetupError(why); }

  std::string Slice(uint64_t at, uint64_t size) const {
    if (at > data_.size() || size > data_.size() - at)
      Fail("an offset runs past the end of the file");
    return data_.substr(static_cast<size_t>(at), static_cast<size_t>(size));
  }
  uint32_t U16(uint64_t at) const {
    const std::string b = Slice(at, 2);
    return uint8_t(b[0]) | uint8_t(b[1]) << 8;
  }
  uint32_t U32(uint64_t at) const {
    const std::string b = Slice(at, 4);
    return uint32_t(uint8_t(b[0])) | uint32_t(uint8_t(b[1])) << 8 | uint32_t(uint8_t(b[2])) << 16 |
           uint32_t(uint8_t(b[3])) << 24;
  }

  // The file offset of SIZE bytes at RVA, all within one section's raw data.
  uint32_t Offset(uint32_t rva, uint32_t size) const {
    for (const Section& s : sections_) {
      if (rva < s.rva || rva - s.rva >= s.rawSize) continue;
      const uint64_t at = uint64_t{s.rawAt} + (rva - s.rva);
      if (rva - s.rva + uint64_t{size} > s.rawSize || at + size > data_.size())
        Fail("a resource runs past its section");
      return static_cast<uint32_t>(at);
    }
    Fail("a resource lies in no section of the file");
  }

  // The OffsetToData of DIR's entry for KEY (null: the first entry, the
  // language level).
  std::optional<uint32_t> FindEntry(uint32_t root, uint32_t dir, const ResourceKey* key) const {
    const uint32_t named = U16(dir + 12);
    const uint32_t ids = U16(dir + 14);
    for (uint32_t i = 0; i < named + ids; ++i) {
      const uint64_t entry = uint64_t{dir} + 16 + 8ull * i;
      const uint32_t nameField = U32(entry);
      const uint32_t offset = U32(entry + 4);
      if (!key) return offset;
      if (nameField & 0x80000000u) {
        if (key->name.empty()) continue;
        const uint64_t at = uint64_t{root} + (nameField & 0x7FFFFFFFu);
        const uint32_t length = U16(at);
        if (length != key->name.size()) continue;
        const std::string chars = Slice(at + 2, 2ull * length);
        bool same = true;
        for (uint32_t c = 0; c < length && same; ++c)
          same = chars[2 * c] == key->name[c] && chars[2 * c + 1] == 0;
        if (same) return offset;
      } else if (key->name.empty() && (nameField & 0xFFFF) == key->id) {
        return offset;
      }
    }
    return std::nullopt;
  }

  std::string data_;
  std::vector<Directory> dirs_;
  std::vector<Section> sections_;
};

// The file version of a version resource: its VS_FIXEDFILEINFO, found by
// its signature.
std::string FileVersion(const PeImage& image) {
  const std::optional<std::string> info = image.Resource({kRtVersion, ""}, {1, ""});
  if (!info) return "none";
  for (size_t at = 0; at + 16 <= info->size(); at += 4) {
    auto word = [&](size_t o) {
      return uint32_t(uint8_t((*info)[o])) | uint32_t(uint8_t((*info)[o + 1])) << 8 |
             uint32_t(uint8_t((*info)[o + 2])) << 16 | uint32_t(uint8_t((*info)[o + 3])) << 24;
    };
    if (word(at) != 0xFEEF04BDu) continue;
    const uint32_t ms = word(at + 8);
    const uint32_t ls = word(at + 12);
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
           std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
  }
  return "none";
}

// Only printable ASCII of the file reaches the terminal.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

std::string SignatureText(bool present) {
  return present ? "present (Authenticode; osslsigncode verify checks it)" : "none";
}

bool IsArchivePath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  return in.read(magic, 2) && magic[0] == 'P' && magic[1] == 'K';
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The archives' releases and SHA-256s; 1 when one cannot be read or main.zip
// and upgrade.zip carry different releases.
int InspectArchives(const std::vector<std::string>& paths) {
  namespace release = platform::release;
  int status = 0;
  std::optional<std::optional<zipformat::ReleaseVersion>> main, upgrade;
  for (const std::string& path : paths) {
    try {
      const std::optional<zipformat::ReleaseVersion> carried = ArchiveReleaseOf(path);
      std::printf("%s\n  %-24s %s\n  %-24s %s\n", path.c_str(),
                  "release:", zipformat::ReleaseText(carried).c_str(),
                  "SHA-256:", FileSha256(path).c_str());
      const std::string name = BaseName(path);
      if (name == release::kMainArchive) main = carried;
      if (name == release::kUpgradeArchive) upgrade = carried;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "setuptool inspect: %s: %s\n", path.c_str(), e.what());
      status = 1;
    }
  }
  if (main && upgrade && *main != *upgrade) {
    std::printf(
        "warning: %s and %s carry different releases; a Setup.exe with a publisher key "
        "refuses the pair\n",
        release::kMainArchive, release::kUpgradeArchive);
    status = 1;
  }
  return status;
}

int InspectCommand(const std::vector<std::string>& args) {
  if (args.empty() || (args.size() > 1 && !IsArchivePath(args[0]))) {
    std::fprintf(stderr, "usage: setuptool inspect SETUP.EXE | ARCHIVE...\n");
    return 2;
  }
  if (IsArchivePath(args[0])) return InspectArchives(args);
  const std::string& path = args[0];
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SetupError("cannot read it");
    std::string bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      bytes.append(chunk, static_cast<size_t>(in.gcount()));
      if (bytes.size() > kLargestProgram) throw SetupError("far larger than a Setup.exe");
    }
    if (in.bad()) throw SetupError("cannot read it");
    const PeImage setup(std::move(bytes));
    const std::optional<std::string> info = setup.Resource({kRtRcdata, ""}, {0, "SETUP_INFO"});
    if (!info)
      throw SetupError(
          "no SETUP_INFO resource: not a Setup.exe of this project, or built before it had one");
    std::printf("%s\n", path.c_str());
    size_t start = 0;
    while (start < info->size()) {
      size_t end = info->find('\n', start);
      if (end == std::string::npos) end = info->size();
      const std::string line = Printable(info->substr(start, end - start));
      const size_t colon = line.find(": ");
      if (colon != std::string::npos) {
        const std::string name = line.substr(0, colon);
        const std::string label = name == "url"       ? "download URL"
                                  : name == "key"     ? "publisher key"
                                  : name == "signing" ? "signed by the build"
                                  : name == "trust"   ? "server trust"
                                                      : name;
        std::printf("  %-24s %s\n", (label + ":").c_str(), line.substr(colon + 2).c_str());
      }
      start = end + 1;
    }
    std::printf("  %-24s %s\n", "version resource:", FileVersion(setup).c_str());
    std::printf("  %-24s %s\n", "signature:", SignatureText(setup.HasSignature()).c_str());
    const std::optional<std::string> engine =
        setup.Resource({kRtRcdata, ""}, {0, "ENGINE_PAYLOAD"});
    if (!engine) {
      std::printf("  %-24s %s\n", "engine:", "not embedded");
      return 1;
    }
    const std::optional<std::vector<uint8_t>> unpacked = platform::UnpackBytes(
        reinterpret_cast<const uint8_t*>(engine->data()), engine->size());
    if (!unpacked) {
      std::printf("  %-24s %s\n", "engine:", "embedded, but damaged");
      return 1;
    }
    const PeImage library(std::string(unpacked->begin(), unpacked->end()));
    std::printf("  %-24s %s\n", "engine version resource:", FileVersion(library).c_str());
    std::printf("  %-24s %s\n", "engine signature:", SignatureText(library.HasSignature()).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
}

}  // namespace

SETUPTOOL_COMMAND("inspect", "SETUP.EXE", InspectCommand);

}  // namespace tools
