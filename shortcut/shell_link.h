#pragma once
// The settings of one Windows shortcut (".lnk") file, written to and read
// from the file through the shell's own link object. The component keeps
// nothing but these values; every Write and Read makes its own shell object
// and releases it before returning. Call on a thread whose COM is a
// single-threaded apartment.
#include <cstdint>
#include <string>

namespace shortcut {

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TShellLink {
 public:
  // Texts are UTF-8 and reach the shell's wide link interface as UTF-16, so
  // no character is lost to the ANSI code page. Each is a plain value:
  // setting one does nothing else.
  std::string Arguments;
  std::string Description;
  std::string IconFile;  // empty: no icon location is written
  uint32_t IconIndex = 0;
  uint16_t HotKey = 0;  // the shell's encoding: virtual key low, modifiers high
  std::string LinkFile;
  std::string ProgramFile;
  TWindowState WindowState = wsNormal;
  // Empty at Write: filled with the folder of ProgramFile, and kept.
  std::string WorkingDirectory;

  // Saves the settings as LinkFile. Raises SetupError with the system's
  // reason when the shell refuses the save (missing folder, no right to
  // write); no file is then written.
  void Write();
  // Loads LinkFile into the settings. A load that fails leaves the shell
  // object empty, and the settings take what it then gives back.
  void Read();
};

}  // namespace shortcut
