#pragma once
// Folder and file checks of the installation steps. Paths are UTF-8; a
// relative path is taken relative to the current directory.
#include <string>

bool FolderExists(const std::string& path);

// True only for a file, not for a folder of that name.
bool FileExists(const std::string& path);

// Creates the folder and any missing parents. The outcome is not reported:
// the step's next file operation on a missing folder says what went wrong.
void ForceFolders(const std::string& path);
