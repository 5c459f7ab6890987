#pragma once
// Where the component finds the engine library.
#include <string>

constexpr char kEngineFileName[] = "DelZip179.dll";

// dllDirectory without its trailing backslash, joined to kEngineFileName with
// one backslash; a directory beginning with "." is taken relative to
// programFolder (which ends with a backslash). An empty dllDirectory gives
// the bare file name.
std::string EngineLibraryPath(const std::string& dllDirectory, const std::string& programFolder);

