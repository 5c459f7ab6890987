#include "engine/unpack_archive.h"

#include <algorithm>

#include "engine/engine_error.h"
#include "engine/entry_decoder.h"
#include "engine/entry_path.h"
#include "engine/fault_point.h"
#include "engine/file_system.h"
#include "zipformat/zip_directory.h"
#include "zipformat/zip_format.h"
#include "platform/base/format.h"
#include "engine/engine_abi.h"

using platform::Format;

namespace engine {

using zipformat::ByteSink;
using zipformat::ByteSource;
using zipformat::FormatError;
using zipformat::ZipCrypto;
using zipformat::ZipEntry;

namespace {

struct BatchCancelled {};

std::string WithSlashes(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// Passes the decoded bytes to the temporary file and reports each block.
class ReportingSink : public ByteSink {
 public:
  ReportingSink(OutputFile& file, UnpackReporter& reporter) : file_(file), reporter_(reporter) {}
  void Write(const void* data, size_t n) override {
    file_.Write(data, n);
    reporter_.Progress(n);
    if (reporter_.Cancelled()) throw BatchCancelled{};
  }

 private:
  OutputFile& file_;
  UnpackReporter& reporter_;
};

// Removes the temporary copy unless it has been renamed into place. Its
// failures name the target, the file the user knows.
class TempFile {
 public:
  TempFile(const std::string& folder, const std::string& name, const std::string& target) {
    for (int n = 0; !file_; ++n) {
      const std::string temp = TempName(name, n);
      if (n == 1000 || temp.empty())
        throw EngineError(DZ_E_WRITE, Format("Cannot write %s", target.c_str()));
      if (temp == name || !IsSafeNamePart(temp)) continue;
      path_ = platform::JoinPath(folder, temp);
      file_ = OutputFile::CreateNew(path_, target);
    }
  }
  ~TempFile() {
    file_.reset();
    if (!kept_) platform::RemoveFile(path_);
  }
  OutputFile& file() { return *file_; }
  void MoveTo(const std::string& target, const ZipEntry& entry, UnpackReporter& reporter) {
    file_->Close(entry.mod_date, entry.mod_time);
    std::string reason;
    // A progress report of no bytes lets the caller pass its messages while
    // a scanner holds the file.
    if (!platform::MoveOver(
            path_, target, [&reporter] { reporter.Progress(0); }, reason))
      throw EngineError(DZ_E_WRITE,
                        Format("Cannot replace %s\r\n%s", target.c_str(), reason.c_str()));
    kept_ = true;
  }

 private:
  std::string path_;
  std::unique_ptr<OutputFile> file_;
  bool kept_ = false;
};

// Where each entry's local header and data lie in the archive.
struct Span {
  uint64_t begin, end;
  const ZipEntry* entry;
};

// Entries that share their bytes would let a small archive unpack into
// an enormous amount of data; a sound archive's entries lie one after the
// other before the central directory.
void CheckLayout(ByteSource& archive, const std::vector<ZipEntry>& entries, uint64_t directory) {
  std::vector<Span> spans;
  spans.reserve(entries.size());
  for (const ZipEntry& e : entries) {
    uint8_t h[zipformat::kLocalHeaderSize];
    uint64_t data = e.local_header_offset + sizeof h;
    if (archive.ReadAt(e.local_header_offset, h, sizeof h) == sizeof h)
      data += size_t{zipformat::Get16(h + 26)} + zipformat::Get16(h + 28);
    const uint64_t end =
        e.compressed_size > UINT64_MAX - data ? UINT64_MAX : data + e.compressed_size;
    spans.push_back({e.local_header_offset, end, &e});
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (size_t i = 0; i < spans.size(); ++i) {
    if (i + 1 < spans.size() && spans[i].end > spans[i + 1].begin)
      throw EngineError(DZ_E_DIRECTORY,
                        Format("Damaged archive: %s and %s overlap", spans[i].entry->name.c_str(),
                               spans[i + 1].entry->name.c_str()));
    if (spans[i].end > directory)
      throw EngineError(DZ_E_DIRECTORY,
                        Format("Damaged archive: %s runs into the central directory",
                               spans[i].entry->name.c_str()));
  }
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// The room must be there before the first entry is written.
void CheckRoom(const std::string& folder, uint64_t needed) {
  const std::optional<uint64_t> free = platform::FreeSpace(folder);
  if (free && needed > *free)
    throw EngineError(
        DZ_E_NO_ROOM,
        Format("Not enough room in %s: the archive needs %llu bytes, %llu are free", folder.c_str(),
               static_cast<unsigned long long>(needed), static_cast<unsigned long long>(*free)));
}

class Batch {
 public:
  Batch(const UnpackOptions& options, UnpackReporter& reporter)
      : o_(options),
        r_(reporter),
        password_(options.password),
        requests_left_(options.password_requests),
        fault_(options.archive) {}

  UnpackResult Run() {
    UnpackResult result;
    if (!platform::IsFolder(o_.base_folder)) {
      r_.Message(DZ_E_BASE_FOLDER,
                 Format("The base folder %s does not exist", o_.base_folder.c_str()), nullptr);
      return result;
    }
    try {
      zipformat::InputFile archive(o_.archive);
      for (const ZipEntry& entry : ReadSelection(archive)) {
        if (r_.Cancelled()) throw BatchCancelled{};
        try {
          if (Unpack(archive, entry)) ++result.written;
        } catch (const EngineError& e) {
          Refused(e.code(), e.what(), entry);
        } catch (const FormatError& e) {
          Refused(ErrorNumber(e.fault()), e.what(), entry);
        }
      }
    } catch (const EngineError& e) {
      r_.Message(e.code(), e.what(), nullptr);
    } catch (const FormatError& e) {
      r_.Message(ErrorNumber(e.fault()), e.what(), nullptr);
    } catch (const BatchCancelled&) {
      result.cancelled = true;
    }
    return result;
  }

 private:
  void Refused(int error, const char* text, const ZipEntry& entry) {
    r_.Message(error, text, &entry.name);
    r_.Skipped(error, entry.name);
  }

  std::vector<ZipEntry> ReadSelection(ByteSource& archive) {
    const auto end = zipformat::FindEndRecord(archive);
    if (!end)
      throw EngineError(DZ_E_NOT_ZIP, Format("%s is not a ZIP archive", o_.archive.c_str()));
    std::vector<ZipEntry> entries = zipformat::ReadCentralDirectory(archive, *end);
    CheckLayout(archive, entries, end->directory_offset);
    if (o_.trace)
      Info(Format("%s: %llu entries, central directory at offset %llu", o_.archive.c_str(),
                  static_cast<unsigned long long>(end->entry_count),
                  static_cast<unsigned long long>(end->directory_offset)),
           nullptr);
    if (!o_.names.empty()) {
      std::vector<std::string> wanted;
      for (const auto& n : o_.names) wanted.push_back(WithSlashes(n));
      entries.erase(std::remove_if(entries.begin(), entries.end(),
                                   [&](const ZipEntry& e) {
                                     return std::find(wanted.begin(), wanted.end(),
                                                      WithSlashes(e.name)) == wanted.end();
                                   }),
                    entries.end());
    }
    uint64_t total = 0;
    for (const auto& e : entries)
      if (!e.IsFolder()) total = SaturatingAdd(total, e.uncompressed_size);
    CheckRoom(o_.base_folder, RoomNeeded(entries));
    r_.Total(total);
    return entries;
  }

  // What the batch takes from the volume at its fullest, by the sizes the
  // directory declares: an entry that replaces a file takes only what it
  // grows by, but while its copy is written beside that file, the file
  // still holds its room, up to the entry's size, until the rename.
  uint64_t RoomNeeded(const std::vector<ZipEntry>& entries) const {
    uint64_t growth = 0, beside = 0;
    for (const ZipEntry& e : entries) {
      if (e.IsFolder()) continue;
      const uint64_t replaced = ReplacedSize(e);
      growth = SaturatingAdd(growth, e.uncompressed_size - std::min(e.uncompressed_size, replaced));
      beside = std::max(beside, std::min(e.uncompressed_size, replaced));
    }
    return SaturatingAdd(growth, beside);
  }

  // The size of the file the entry will replace; 0 when there is none, or
  // when the entry will be refused anyway.
  uint64_t ReplacedSize(const ZipEntry& entry) const {
    std::vector<std::string> parts;
    try {
      parts = EntryPathParts(entry.name);
    } catch (const EngineError&) {
      return 0;
    }
    if (parts.empty()) return 0;
    std::string target = o_.base_folder;
    for (size_t i = o_.dir_names ? 0 : parts.size() - 1; i < parts.size(); ++i)
      target = platform::JoinPath(target, parts[i]);
    return platform::FileSize(target).value_or(0);
  }

  // Returns whether the entry was written; folder entries without folder
  // names have nothing to write.
  bool Unpack(ByteSource& archive, const ZipEntry& entry) {
    std::vector<std::string> parts = EntryPathParts(entry.name);
    if (entry.IsFolder()) {
      if (!o_.dir_names) return false;
      MakeFolders(parts, parts.size());
      return true;
    }
    if (entry.flags & zipformat::kFlagStrongEncryption)
      throw EngineError(DZ_E_METHOD,
                        Format("%s uses an encryption that is not supported", entry.name.c_str()));
    if (!o_.dir_names) parts.erase(parts.begin(), parts.end() - 1);
    const std::string folder = MakeFolders(parts, parts.size() - 1);
    const std::string target = platform::JoinPath(folder, parts.back());
    if (!o_.overwrite && platform::PathExists(target))
      throw EngineError(DZ_E_EXISTS, Format("%s exists and was not replaced", target.c_str()));
    if (o_.trace)
      Info(Format("%s: method %u, %llu bytes stored, %llu bytes", entry.name.c_str(), entry.method,
                  static_cast<unsigned long long>(entry.compressed_size),
                  static_cast<unsigned long long>(entry.uncompressed_size)),
           &entry.name);
    const uint64_t data = LocateEntryData(archive, entry);
    std::optional<ZipCrypto> crypto;
    if (entry.IsEncrypted()) crypto = Unlock(archive, entry, data);
    fault_.BeforeFile(target);
    TempFile temp(folder, parts.back(), target);
    ReportingSink sink(temp.file(), r_);
    decoder_.Decode(archive, entry, data, crypto ? &*crypto : nullptr, sink);
    temp.MoveTo(target, entry, r_);
    fault_.FilePlaced();
    if (o_.verbose) Info(Format("Unpacked %s", entry.name.c_str()), &entry.name);
    return true;
  }

  // Creates the first count parts as folders below the base, which itself
  // is never created; returns the innermost folder.
  std::string MakeFolders(const std::vector<std::string>& parts, size_t count) {
    std::string folder = o_.base_folder;
    for (size_t i = 0; i < count; ++i) {
      folder = platform::JoinPath(folder, parts[i]);
      if (!platform::MakeFolder(folder))
        throw EngineError(DZ_E_CREATE_FOLDER, Format("Cannot create folder %s", folder.c_str()));
    }
    return folder;
  }

  ZipCrypto Unlock(ByteSource& archive, const ZipEntry& entry, uint64_t data) {
    std::optional<ZipCrypto> crypto = OpenEncryption(archive, entry, data, password_);
    while (!crypto && requests_left_ > 0) {
      --requests_left_;
      std::optional<std::string> answer = r_.AskPassword(entry.name);
      if (!answer) {
        requests_left_ = 0;  // declined: asking again for the next entry is pointless
        break;
      }
      password_ = std::move(*answer);
      crypto = OpenEncryption(archive, entry, data, password_);
    }
    if (!crypto)
      throw EngineError(DZ_E_PASSWORD, Format("Wrong password for %s", entry.name.c_str()));
    return *crypto;
  }

  void Info(const std::string& text, const std::string* entry) { r_.Message(0, text, entry); }

  const UnpackOptions& o_;
  UnpackReporter& r_;
  std::string password_;
  int requests_left_;
  EntryDecoder decoder_;
  FaultPoint fault_;
};

}  // namespace

UnpackResult UnpackArchive(const UnpackOptions& options, UnpackReporter& reporter) {
  return Batch(options, reporter).Run();
}

}  // namespace engine
