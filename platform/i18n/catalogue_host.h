#pragma once
// What the catalogue lookup needs of the system, so the lookup itself stays
// portable and can be driven by a stand-in in tests.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// A catalogue file's bytes, held for as long as the catalogue is in use.
class CatalogueImage {
 public:
  virtual ~CatalogueImage() = default;
  virtual std::string_view Bytes() const = 0;
};

// A catalogue read whole into memory (the portable host, and tests).
class StringImage : public CatalogueImage {
 public:
  explicit StringImage(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string_view Bytes() const override { return bytes_; }

 private:
  std::string bytes_;
};

class CatalogueHost {
 public:
  virtual ~CatalogueHost() = default;
  // Whether a file (not a folder) of that name exists.
  virtual bool FileExists(const std::string& name) = 0;
  // Opens the file shared for reading and maps it. Throws SetupError with the
  // user-facing reason when the file cannot be opened or mapped.
  virtual std::unique_ptr<CatalogueImage> MapFile(const std::string& name) = 0;
  // The "Localization problem" box; returns once the user has closed it.
  virtual void ShowLocalizationProblem(const std::string& text) = 0;
};

}  // namespace platform
