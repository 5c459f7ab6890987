#pragma once
// What a release and every Setup.exe that installs it agree on: where the
// archives lie on the file server, their names and the order they are
// fetched in, the program the shortcut starts and what makes a folder a
// data set. The wizard, setuptool and the build's defaults all read it
// here: a change here changes what every release must hold.
#include <array>

namespace platform::release {

// The archives' folder on the file server, below its host.
inline constexpr char kServerPath[] = "/molvenar/";

inline constexpr char kMainArchive[] = "main.zip";
inline constexpr char kUpgradeArchive[] = "upgrade.zip";
inline constexpr char kDataArchive[] = "data.zip";
// In the order the wizard fetches them: the two program archives into the
// install folder, the data archive into the data set's folder.
inline constexpr std::array<const char*, 3> kArchives = {kMainArchive, kUpgradeArchive,
                                                         kDataArchive};

// The install folder at the root of the drive the user chooses.
inline constexpr char kInstallFolderName[] = "MOLVENAR";

// The order program the desktop shortcut starts, at the top of the install
// folder.
inline constexpr char kProgramFileName[] = "Molvenar.EXE";

// A new data set's folder below the data location, and the photo folder
// made inside it before data.zip is unpacked there.
inline constexpr char kDataSetFolder[] = "DATA";
inline constexpr char kPhotoFolder[] = "FOTO";
// A folder holds a data set when this file lies below it.
inline constexpr char kDataSetMarkFolder[] = "GLOBAL";
inline constexpr char kDataSetMarkFile[] = "WINKEL.DAT";

// The longest entry name (characters below the data set's folder) of
// data.zip a build allows for unless told otherwise: the default of
// SETUP_DATA_LONGEST_NAME, which cmake/settings.cmake reads from this line.
inline constexpr int kDefaultDataLongestName = 64;

}  // namespace platform::release
