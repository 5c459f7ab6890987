#include "engine/unpack_archive.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>

#include "engine/decode_lanes.h"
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

// Passes the decoded bytes to the temporary file and tells each block.
class BlockSink : public ByteSink {
 public:
  BlockSink(OutputFile& file, const BlockDone& done) : file_(file), done_(done) {}
  void Write(const void* data, size_t n) override {
    file_.Write(data, n);
    done_(n);
  }

 private:
  OutputFile& file_;
  const BlockDone& done_;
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
  // Sets the entry's time and closes the copy, on the thread that wrote it.
  void Close(const ZipEntry& entry) {
    file_->Close(entry.mod_date, entry.mod_time);
    file_.reset();
  }
  void MoveTo(const std::string& target, UnpackReporter& reporter) {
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

// A file entry made ready for its decoding: its folder made, where its
// data start and the cipher that opens them. Its decoding, on any thread,
// writes the copy beside the target and closes it; putting the file in
// place runs on the calling thread. Entries prepared ahead of their turn
// thus hold no open file until a thread decodes them.
class FileJob : public LaneWork {
 public:
  FileJob(ByteSource& archive, const ZipEntry& entry, std::string folder, std::string name,
          std::string target, uint64_t data, std::optional<ZipCrypto> crypto)
      : archive_(archive),
        entry_(entry),
        folder_(std::move(folder)),
        name_(std::move(name)),
        target_(std::move(target)),
        data_(data),
        crypto_(crypto) {}

  void Run(EntryDecoder& decoder, const BlockDone& done) override {
    temp_.emplace(folder_, name_, target_);
    BlockSink sink(temp_->file(), done);
    decoder.Decode(archive_, entry_, data_, crypto_ ? &*crypto_ : nullptr, sink);
    temp_->Close(entry_);
  }

  const std::string& target() const { return target_; }
  void MoveIntoPlace(UnpackReporter& reporter) { temp_->MoveTo(target_, reporter); }

 private:
  ByteSource& archive_;
  const ZipEntry& entry_;
  const std::string folder_;
  const std::string name_;
  const std::string target_;
  const uint64_t data_;
  std::optional<ZipCrypto> crypto_;
  std::optional<TempFile> temp_;
};

// An entry between its preparation and its turn to be reported.
struct InFlight {
  const ZipEntry* entry;
  std::unique_ptr<FileJob> job;  // null when failure is set
  std::exception_ptr failure;    // what its preparation threw, reported in its turn
  std::shared_ptr<DecodeLanes::Job> lane_job;  // null when the calling thread decodes it
  uint64_t beside;  // the room its copy holds beside the file it replaces
  bool prepared_ahead;
};

// Entries prepared ahead of the one being reported: enough small ones to
// keep the other lane busy while one lane decodes a large entry. An entry
// waiting for a lane holds a few hundred bytes and no file.
constexpr size_t kMostInFlight = 512;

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
      const std::vector<ZipEntry> entries = ReadSelection(archive);
      std::deque<InFlight> flight;
      // Declared after flight, so on the way out the lanes stop before the
      // copies they write are removed.
      std::unique_ptr<DecodeLanes> lanes;
      if (DecodeBeside(entries)) {
        lanes = std::make_unique<DecodeLanes>(o_.decode_threads);
        if (lanes->Count() == 0) lanes.reset();
      }
      size_t next = 0;
      while (next < entries.size() || !flight.empty()) {
        if (flight.empty()) {
          // Its turn has come: prepared as the only entry, asking and
          // reporting as it goes.
          const size_t i = next++;
          if (r_.Cancelled()) throw BatchCancelled{};
          try {
            std::unique_ptr<FileJob> job = Prepare(archive, entries[i]);
            if (!job) continue;
            flight.push_back({&entries[i], std::move(job), nullptr, nullptr, beside_[i], false});
            if (lanes) flight.back().lane_job = lanes->Add(*flight.back().job);
          } catch (const EngineError& e) {
            Refused(e.code(), e.what(), entries[i]);
            continue;
          } catch (const FormatError& e) {
            Refused(ErrorNumber(e.fault()), e.what(), entries[i]);
            continue;
          }
        }
        while (lanes && next < entries.size() && flight.size() < kMostInFlight &&
               PrepareAhead(archive, entries, next, flight)) {
          if (flight.back().job) flight.back().lane_job = lanes->Add(*flight.back().job);
          ++next;
        }
        InFlight& head = flight.front();
        if (head.prepared_ahead && r_.Cancelled()) throw BatchCancelled{};
        try {
          if (head.failure) std::rethrow_exception(head.failure);
          fault_.BeforeFile(head.job->target());
          Decode(head, lanes.get());
          head.job->MoveIntoPlace(r_);
          fault_.FilePlaced();
          if (o_.verbose) Info(Format("Unpacked %s", head.entry->name.c_str()), &head.entry->name);
          ++written_;
        } catch (const EngineError& e) {
          Refused(e.code(), e.what(), *head.entry);
        } catch (const FormatError& e) {
          Refused(ErrorNumber(e.fault()), e.what(), *head.entry);
        }
        // A head refused before its decoding was followed (the fault point)
        // may still be on a lane, writing its copy.
        if (head.lane_job) lanes->Withdraw(*head.lane_job);
        flight.pop_front();
      }
    } catch (const EngineError& e) {
      r_.Message(e.code(), e.what(), nullptr);
    } catch (const FormatError& e) {
      r_.Message(ErrorNumber(e.fault()), e.what(), nullptr);
    } catch (const BatchCancelled&) {
      result.cancelled = true;
    }
    result.written = written_;
    return result;
  }

 private:
  void Refused(int error, const char* text, const ZipEntry& entry) {
    r_.Message(error, text, &entry.name);
    r_.Skipped(error, entry.name);
  }

  // Entries are decoded beside the calling thread when there are two files
  // or more, and nothing that is reported while an entry is prepared (trace
  // messages, a file kept because it exists) can come before the reports of
  // the entries ahead of it.
  bool DecodeBeside(const std::vector<ZipEntry>& entries) const {
    if (o_.decode_threads < 2 || !o_.overwrite || o_.trace) return false;
    return std::count_if(entries.begin(), entries.end(),
                         [](const ZipEntry& e) { return !e.IsFolder(); }) > 1;
  }

  // Reports the entry's progress on the calling thread as it is decoded,
  // there or on a lane.
  void Decode(InFlight& f, DecodeLanes* lanes) {
    const BlockDone progress = [this](size_t n) {
      r_.Progress(n);
      if (r_.Cancelled()) throw BatchCancelled{};
    };
    if (f.lane_job)
      lanes->Follow(*f.lane_job, progress);
    else
      f.job->Run(decoder_, progress);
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
  // still holds its room, up to the entry's size, until the rename. Copies
  // written ahead of their turn together never hold more than the largest.
  uint64_t RoomNeeded(const std::vector<ZipEntry>& entries) {
    uint64_t growth = 0;
    beside_.assign(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
      const ZipEntry& e = entries[i];
      if (e.IsFolder()) continue;
      const uint64_t replaced = ReplacedSize(e);
      growth = SaturatingAdd(growth, e.uncompressed_size - std::min(e.uncompressed_size, replaced));
      beside_[i] = std::min(e.uncompressed_size, replaced);
      most_beside_ = std::max(most_beside_, beside_[i]);
    }
    return SaturatingAdd(growth, most_beside_);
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

  // Prepares a file entry in its turn: folders made (a folder entry's
  // too, counted as written), the password asked for. Null when there is
  // nothing to decode.
  std::unique_ptr<FileJob> Prepare(ByteSource& archive, const ZipEntry& entry) {
    std::vector<std::string> parts = EntryPathParts(entry.name);
    if (entry.IsFolder()) {
      if (o_.dir_names) {
        MakeFolders(parts, parts.size());
        ++written_;
      }
      return nullptr;
    }
    CheckEncryption(entry);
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
    return std::make_unique<FileJob>(archive, entry, folder, parts.back(), target, data, crypto);
  }

  // Prepares entries[i] ahead of its turn and adds it to flight, its
  // failure kept for its turn; false, with nothing done, when it must wait
  // for its turn: a folder to make, a password to ask for, or more room
  // beside replaced files than the room check counted.
  bool PrepareAhead(ByteSource& archive, const std::vector<ZipEntry>& entries, size_t i,
                    std::deque<InFlight>& flight) {
    const ZipEntry& entry = entries[i];
    if (entry.IsFolder()) return false;
    uint64_t beside = beside_[i];
    for (const InFlight& f : flight) beside = SaturatingAdd(beside, f.beside);
    if (beside > most_beside_) return false;
    InFlight ahead{&entry, nullptr, nullptr, nullptr, beside_[i], true};
    try {
      std::vector<std::string> parts = EntryPathParts(entry.name);
      CheckEncryption(entry);
      if (!o_.dir_names) parts.erase(parts.begin(), parts.end() - 1);
      std::string folder = o_.base_folder;
      for (size_t k = 0; k + 1 < parts.size(); ++k) {
        folder = platform::JoinPath(folder, parts[k]);
        if (!platform::IsFolder(folder)) return false;
      }
      const uint64_t data = LocateEntryData(archive, entry);
      std::optional<ZipCrypto> crypto;
      if (entry.IsEncrypted()) {
        crypto = OpenEncryption(archive, entry, data, password_);
        if (!crypto && requests_left_ > 0) return false;
        if (!crypto) WrongPassword(entry);
      }
      ahead.job = std::make_unique<FileJob>(archive, entry, folder, parts.back(),
                                            platform::JoinPath(folder, parts.back()), data, crypto);
    } catch (const EngineError&) {
      ahead.failure = std::current_exception();
    } catch (const FormatError&) {
      ahead.failure = std::current_exception();
    }
    flight.push_back(std::move(ahead));
    return true;
  }

  static void CheckEncryption(const ZipEntry& entry) {
    if (entry.flags & zipformat::kFlagStrongEncryption)
      throw EngineError(DZ_E_METHOD,
                        Format("%s uses an encryption that is not supported", entry.name.c_str()));
  }

  [[noreturn]] static void WrongPassword(const ZipEntry& entry) {
    throw EngineError(DZ_E_PASSWORD, Format("Wrong password for %s", entry.name.c_str()));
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
    if (!crypto) WrongPassword(entry);
    return *crypto;
  }

  void Info(const std::string& text, const std::string* entry) { r_.Message(0, text, entry); }

  const UnpackOptions& o_;
  UnpackReporter& r_;
  std::string password_;
  int requests_left_;
  int64_t written_ = 0;
  std::vector<uint64_t> beside_;  // per entry: room its copy holds beside a replaced file
  uint64_t most_beside_ = 0;
  EntryDecoder decoder_;
  FaultPoint fault_;
};

}  // namespace

UnpackResult UnpackArchive(const UnpackOptions& options, UnpackReporter& reporter) {
  return Batch(options, reporter).Run();
}

}  // namespace engine
