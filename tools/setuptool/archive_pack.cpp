#include "tools/setuptool/archive_pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/base/files.h"
#include "tools/setuptool/folder_walk.h"
#include "zipformat/byte_sink.h"
#include "zipformat/byte_source.h"
#include "zipformat/zip_writer.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

struct DosStamp {
  uint16_t date = 0;
  uint16_t time = 0;
};

DosStamp ModificationTime(const fs::path& path) {
  struct stat st;
  std::tm tm{};
  if (stat(path.c_str(), &st) != 0 || !localtime_r(&st.st_mtime, &tm) || tm.tm_year < 80)
    return DosStamp{0x21, 0};  // 1980-01-01, the format's earliest date
  return DosStamp{
      static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday),
      static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2))};
}

struct Item {
  std::string name;  // relative, "/" between folders, folders end in "/"
  fs::path path;
};

// What the folder shows (see WalkFolder), in name order, so the same folder
// always gives the same archive layout. The archive itself is left out
// when it lies inside the folder.
std::vector<Item> Collect(const std::string& folder, const fs::path& archive) {
  std::vector<Item> items;
  const fs::path skip = fs::weakly_canonical(archive);
  for (const FolderItem& item : WalkFolder(folder)) {
    if (item.kind == FolderItem::Kind::kFolder) {
      items.push_back({item.name + "/", item.path});
    } else if (item.kind == FolderItem::Kind::kFile) {
      if (fs::weakly_canonical(item.path) != skip) items.push_back({item.name, item.path});
    } else {
      std::fprintf(stderr, "skipped %s: not a regular file\n", item.name.c_str());
    }
  }
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.name < b.name; });
  return items;
}

}  // namespace

// Written beside the archive and renamed over it once complete, so a
// failed run never leaves half an archive under the real name.
size_t PackFolder(const std::string& password, const std::string& archive,
                  const std::string& folder,
                  const std::optional<zipformat::ReleaseVersion>& release) {
  const std::vector<Item> items = Collect(folder, archive);
  platform::ReplaceWithNewCopy(archive, archive + ".~pack", [&](platform::NewFile& file) {
    zipformat::FileSink out(file, archive);
    zipformat::ZipWriter writer(out, password);
    if (release) writer.SetRelease(*release);
    for (const Item& item : items) {
      const DosStamp stamp = ModificationTime(item.path);
      if (item.name.back() == '/') {
        writer.AddFolder(item.name, stamp.date, stamp.time);
      } else {
        zipformat::InputFile content(item.path.string());
        writer.AddFile(item.name, stamp.date, stamp.time, content);
      }
    }
    writer.Finish();
  });
  return items.size();
}

}  // namespace tools
