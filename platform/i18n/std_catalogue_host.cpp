/*
 * Serves catalogue files through standard streams. MapFile copies the file into a StringImage,
 * which owns the bytes that the catalogue's views point into.
 */
#include "platform/i18n/std_catalogue_host.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/base/error.h"

namespace platform {

bool StdCatalogueHost::FileExists(const std::string& name) {
  std::error_code ec;
  // With the error_code overload a failed query gives false instead of throwing.
  return std::filesystem::is_regular_file(name, ec);
}

std::unique_ptr<CatalogueImage> StdCatalogueHost::MapFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw SetupError("Cannot open file " + name);
  // Stream buffer iterators copy raw bytes, whitespace included.
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return std::make_unique<StringImage>(std::move(bytes));
}

void StdCatalogueHost::ShowLocalizationProblem(const std::string& text) {
  std::cerr << "Localization problem: " << text << '\n';
}

}  // namespace platform
