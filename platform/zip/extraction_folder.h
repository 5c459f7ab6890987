#pragma once
// The folder an extraction writes into, in the form the engine receives it.
#include <windows.h>

#include <string>

// WNetGetUniversalNameW's shape: the system's lookup, or a stand-in.
using UniversalNameLookup = DWORD(APIENTRY*)(LPCWSTR, DWORD, LPVOID, LPDWORD);

// WNetGetUniversalNameW of the system's mpr.dll; null where there is none.
UniversalNameLookup SystemUniversalNameLookup();

// folder made full, with a trailing backslash, a folder on a mapped network
// drive in its \\server\share form (S:\ becomes \\fileserver\winkel\). Every
// path the engine writes begins with it, so a path limit is measured on it.
std::wstring ExtractionFolder(const std::wstring& folder,
                              UniversalNameLookup lookup = SystemUniversalNameLookup());
