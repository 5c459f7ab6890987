#pragma once
// The folder an extraction writes into: in the form the engine receives it,
// and checked before the engine runs.
#include <windows.h>

#include <string>

#include "platform/zip/extract_result.h"

namespace platform {

// The absolute form of a Windows path, as the system resolves it; path
// itself when the system cannot resolve it.
std::wstring FullPath(const std::wstring& path);

// WNetGetUniversalNameW's shape: the system's lookup, or a stand-in.
using UniversalNameLookup = DWORD(APIENTRY*)(LPCWSTR, DWORD, LPVOID, LPDWORD);

// WNetGetUniversalNameW of the system's mpr.dll; null where there is none.
UniversalNameLookup SystemUniversalNameLookup();

// folder made full, with a trailing backslash, a folder on a mapped network
// drive in its \\server\share form (S:\ becomes \\fileserver\winkel\). Every
// path the engine writes begins with it, so a path limit is measured on it.
std::wstring ExtractionFolder(const std::wstring& folder,
                              UniversalNameLookup lookup = SystemUniversalNameLookup());

// Turns extrBaseDir into a full path with a trailing backslash (a mapped
// network drive into its UNC form) and checks that it exists and takes a
// new file. Gives the folder, or an empty text after recording "Extract
// directory '%s' must exist" or "Cannot write to %s". The folder itself is
// never created.
std::string CheckBaseFolder(const std::string& extrBaseDir, ExtractResult& result);

}  // namespace platform
