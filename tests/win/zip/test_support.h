#pragma once
// Small helpers for the Windows tests of the ZIP component and extraction.
#include <string>
#include <vector>

// The Windows path of a fixture archive made at build time.
std::string FixturePath(const std::string& name);
// The folder of the test program, ending with a backslash.
std::string ProgramFolder();
void CopyFixture(const std::string& name, const std::string& to);

bool FileExists(const std::string& path);
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);
// What another program could do to the file at path right now, of
// "write", "delete" and "rename" (undone at once where it worked).
std::vector<std::string> ChangesAllowed(const std::string& path);
// Names in a folder, "." and ".." left out, sorted.
std::string ListFolder(const std::string& folder);

// Process environment as the fake engine sees it (not the C runtime's copy).
std::string GetEnv(const char* name);
void SetEnv(const char* name, const std::string& value);
