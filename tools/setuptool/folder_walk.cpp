#include "tools/setuptool/folder_walk.h"

#include <algorithm>
#include <system_error>

#include "platform/base/error.h"

using platform::SetupError;

namespace tools {

namespace fs = std::filesystem;

namespace {

// Whether `outer` is `inner` or a folder above it; both canonical.
bool IsOrHolds(const fs::path& outer, const fs::path& inner) {
  auto in = inner.begin();
  for (const fs::path& part : outer) {
    if (in == inner.end() || *in != part) return false;
    ++in;
  }
  return true;
}

class Walk {
 public:
  explicit Walk(const fs::path& root) : root_(root) {}

  std::vector<FolderItem> Run() {
    walkedInto_.push_back(fs::canonical(root_));
    Folder(root_, "");
    return std::move(items_);
  }

 private:
  // What the link at `path` leads to, by its final target.
  fs::file_status Followed(const fs::path& path, const std::string& name) const {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!ec && fs::exists(status)) return status;
    const std::string link = Shown(name) + ": a link to " + fs::read_symlink(path).string();
    if (ec == std::errc::too_many_symbolic_link_levels)
      throw SetupError(link + " in a circle of links");
    if (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
      throw SetupError(link + ", which does not exist");
    throw SetupError(link + " that cannot be followed: " + ec.message());
  }

  void Folder(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
      return a.filename().native() < b.filename().native();
    });
    for (const fs::path& path : entries) {
      const std::string name = prefix + path.filename().string();
      const bool isLink = fs::is_symlink(fs::symlink_status(path));
      const fs::file_status shown = isLink ? Followed(path, name) : fs::status(path);
      if (fs::is_directory(shown)) {
        const fs::path real = fs::canonical(path);
        // Only a link can lead back up: a folder's own subfolders lie below it.
        if (isLink)
          for (const fs::path& above : walkedInto_)
            if (IsOrHolds(real, above))
              throw SetupError(Shown(name) + ": a link to " + fs::read_symlink(path).string() +
                               ", a folder above it: it would hold itself without end");
        items_.push_back({name, path, FolderItem::Kind::kFolder});
        walkedInto_.push_back(real);
        Folder(path, name + "/");
        walkedInto_.pop_back();
      } else {
        items_.push_back(
            {name, path,
             fs::is_regular_file(shown) ? FolderItem::Kind::kFile : FolderItem::Kind::kOther});
      }
    }
  }

  // The path by which the publisher finds the link: below the folder as given.
  std::string Shown(const std::string& name) const { return (root_ / name).string(); }

  const fs::path root_;
  std::vector<FolderItem> items_;
  // The folders the walk is in, outermost first, links resolved.
  std::vector<fs::path> walkedInto_;
};

}  // namespace

std::vector<FolderItem> WalkFolder(const std::string& folder) { return Walk(folder).Run(); }

}  // namespace tools
