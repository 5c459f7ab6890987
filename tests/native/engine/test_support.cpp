/*
 * Builds trees of files and folders on disk, reads them back and tells how two differ, with shell
 * and random-data helpers for making archives. MakeTree and TreeOf share one notation, a trailing
 * "/" for folders, so a test can often expect the very value it made.
 */
#include "tests/native/engine/test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Tree TreeOf(const fs::path& root) {
  Tree tree;
  for (const auto& de : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(de.path(), root).generic_string();
    if (de.is_directory())
      tree[rel + "/"] = "<folder>";
    else
      tree[rel] = ReadBytes(de.path());
  }
  return tree;
}

// Two passes: the first finds names that are missing or differ, the second names that should not
// be there.
std::string TreeDiff(const Tree& actual, const Tree& expected) {
  std::string diff;
  for (const auto& [name, content] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end())
      diff += "missing " + name + "; ";
    else if (it->second != content)
      diff += "different " + name + " (" + std::to_string(it->second.size()) + " bytes, expected " +
              std::to_string(content.size()) + "); ";
  }
  for (const auto& [name, content] : actual)
    if (!expected.count(name)) diff += "unexpected " + name + "; ";
  return diff;
}

void MakeTree(const fs::path& root, const Tree& tree) {
  for (const auto& [name, content] : tree) {
    if (name.back() == '/')
      fs::create_directories(root / name);
    else
      WriteBytes(root / name, content);
  }
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  // A command ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A quote inside closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string RandomBytes(size_t n, unsigned seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes on each run.
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}
