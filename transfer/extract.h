#pragma once
// Archive extraction as the wizard uses it: the engine library written into
// the installation folder and one archive unpacked beside itself.
#include <windows.h>

#include <memory>
#include <string>

#include "zipformat/byte_source.h"
#include "platform/zip/zip_extractor.h"
#include "transfer/engine_payload.h"

namespace transfer {

// The settings the wizard keeps for its ZIP component: folder names kept,
// existing files replaced, the publisher's archive password, one password
// request, unattended.
void ConfigureZipMaster(platform::ZipExtractor& zip);

// Writes the payload to folder + "DelZip179.dll" (folder is UTF-8 and ends
// with a backslash), then points zip's DLLDirectory at folder and has zip
// hold the file, shared for reading only, once it has read back as the
// payload. The new file replaces an existing one only once it is complete;
// while a scanner holds either file, zip.ProcessMessages runs between the
// tries. Throws SetupError with "Cannot create file %s" (with the system's
// reason, or alone when the file read back is not the payload), or "Stream
// write error"; DLLDirectory is then left as it was.
void DeployExtractionEngine(platform::ZipExtractor& zip, const EmbeddedData& payload,
                            const std::string& folder);

// Unpacks the archive into the folder that holds it and deletes it. `held`,
// the archive open since its check (CheckArchiveSignature), is let go once
// the extraction has returned. Throws SetupError "Unzip Error:<code>:
// <text>" when zip reports a failure; the archive then stays.
void ExtractArchive(platform::ZipExtractor& zip, const std::string& archivePath,
                    std::unique_ptr<zipformat::InputFile> held = nullptr);

}  // namespace transfer
