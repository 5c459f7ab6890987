#pragma once
// Folders, files and tools for the engine's tests: every archive is made
// at test time, by Info-ZIP zip, by setuptool pack or by crafting.
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using tests::TempFolder;

void WriteBytes(const fs::path& path, const std::string& bytes);  // creates parent folders
std::string ReadBytes(const fs::path& path);

// Relative path -> content for files, "<folder>" for folders; the whole
// state of a tree in one comparable value.
using Tree = std::map<std::string, std::string>;
Tree TreeOf(const fs::path& root);
// "" when equal, else the names whose presence or content differ: trees
// of megabytes are not worth printing whole.
std::string TreeDiff(const Tree& actual, const Tree& expected);
// Creates the tree below root (names ending in "/" are folders).
void MakeTree(const fs::path& root, const Tree& tree);

// Runs a shell command; returns its exit status.
int Shell(const std::string& command);
// Single-quoted for the shell.
std::string Quoted(const std::string& text);

// Bytes that do not compress, reproducibly.
std::string RandomBytes(size_t n, unsigned seed);
