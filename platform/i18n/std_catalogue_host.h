#pragma once
// Catalogue files through the standard library, for the native build.
#include "platform/i18n/catalogue_host.h"

namespace platform {

class StdCatalogueHost : public CatalogueHost {
 public:
  bool FileExists(const std::string& name) override;
  // Reads the whole file; a catalogue is small.
  std::unique_ptr<CatalogueImage> MapFile(const std::string& name) override;
  // There is no box here: the text goes to standard error.
  void ShowLocalizationProblem(const std::string& text) override;
};

}  // namespace platform
