#include "engine/unpack_archive.h"

#include <algorithm>

#include "engine/engine_error.h"
#include "engine/entry_decoder.h"
#include "engine/entry_path.h"
#include "engine/file_system.h"
#include "engine/zip_directory.h"
#include "engine/zip_format.h"
#include "platform/base/format.h"
#include "platform/zip/engine_abi.h"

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

// Removes the temporary copy unless it has been renamed into place.
class TempFile {
 public:
  explicit TempFile(const std::string& target) {
    for (int n = 0; !file_; ++n) {
      if (n == 1000) throw EngineError(DZ_E_WRITE, Format("Cannot write %s", target.c_str()));
      path_ = Format("%s.~dz%d", target.c_str(), n);
      file_ = OutputFile::CreateNew(path_);
    }
  }
  ~TempFile() {
    file_.reset();
    if (!kept_) RemoveFile(path_);
  }
  OutputFile& file() { return *file_; }
  void MoveTo(const std::string& target, const ZipEntry& entry, UnpackReporter& reporter) {
    file_->Close(entry.mod_date, entry.mod_time);
    std::string reason;
    // A progress report of no bytes lets the caller pass its messages while
    // a scanner holds the file.
    if (!MoveOver(path_, target, [&reporter] { reporter.Progress(0); }, reason))
      throw EngineError(DZ_E_WRITE, Format("Cannot replace %s\r\n%s", target.c_str(), reason.c_str()));
    kept_ = true;
  }

 private:
  std::string path_;
  std::unique_ptr<OutputFile> file_;
  bool kept_ = false;
};

class Batch {
 public:
  Batch(const UnpackOptions& options, UnpackReporter& reporter)
      : o_(options),
        r_(reporter),
        password_(options.password),
        requests_left_(options.password_requests) {}

  UnpackResult Run() {
    UnpackResult result;
    if (!IsFolder(o_.base_folder)) {
      r_.Message(DZ_E_BASE_FOLDER,
                 Format("The base folder %s does not exist", o_.base_folder.c_str()), nullptr);
      return result;
    }
    try {
      InputFile archive(o_.archive);
      for (const ZipEntry& entry : ReadSelection(archive)) {
        if (r_.Cancelled()) throw BatchCancelled{};
        try {
          if (Unpack(archive, entry)) ++result.written;
        } catch (const EngineError& e) {
          r_.Message(e.code(), e.what(), &entry.name);
          r_.Skipped(e.code(), entry.name);
        }
      }
    } catch (const EngineError& e) {
      r_.Message(e.code(), e.what(), nullptr);
    } catch (const BatchCancelled&) {
      result.cancelled = true;
    }
    return result;
  }

 private:
  std::vector<ZipEntry> ReadSelection(ByteSource& archive) {
    const auto end = FindEndRecord(archive);
    if (!end)
      throw EngineError(DZ_E_NOT_ZIP, Format("%s is not a ZIP archive", o_.archive.c_str()));
    std::vector<ZipEntry> entries = ReadCentralDirectory(archive, *end);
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
      if (!e.IsFolder()) total += e.uncompressed_size;
    r_.Total(total);
    return entries;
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
    if (entry.flags & zipfmt::kFlagStrongEncryption)
      throw EngineError(DZ_E_METHOD,
                        Format("%s uses an encryption that is not supported", entry.name.c_str()));
    if (!o_.dir_names) parts.erase(parts.begin(), parts.end() - 1);
    const std::string target = JoinPath(MakeFolders(parts, parts.size() - 1), parts.back());
    if (!o_.overwrite && PathExists(target))
      throw EngineError(DZ_E_EXISTS, Format("%s exists and was not replaced", target.c_str()));
    if (o_.trace)
      Info(Format("%s: method %u, %llu bytes stored, %llu bytes", entry.name.c_str(), entry.method,
                  static_cast<unsigned long long>(entry.compressed_size),
                  static_cast<unsigned long long>(entry.uncompressed_size)),
           &entry.name);
    const uint64_t data = LocateEntryData(archive, entry);
    std::optional<ZipCrypto> crypto;
    if (entry.IsEncrypted()) crypto = Unlock(archive, entry, data);
    TempFile temp(target);
    ReportingSink sink(temp.file(), r_);
    decoder_.Decode(archive, entry, data, crypto ? &*crypto : nullptr, sink);
    temp.MoveTo(target, entry, r_);
    if (o_.verbose) Info(Format("Unpacked %s", entry.name.c_str()), &entry.name);
    return true;
  }

  // Creates the first count parts as folders below the base, which itself
  // is never created; returns the innermost folder.
  std::string MakeFolders(const std::vector<std::string>& parts, size_t count) {
    std::string folder = o_.base_folder;
    for (size_t i = 0; i < count; ++i) {
      folder = JoinPath(folder, parts[i]);
      if (!MakeFolder(folder))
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
};

}  // namespace

UnpackResult UnpackArchive(const UnpackOptions& options, UnpackReporter& reporter) {
  return Batch(options, reporter).Run();
}
