/*
 * Gives a test its own folder on disk and reads trace files back as JSON. What readTrace() returns
 * can be narrowed by linesOf() to one kind and, if wanted, one object.
 */
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rc::testing {

// A fresh folder for one test, removed with it.
class TempDir {
 public:
  TempDir() {
    static int count = 0;
    // The process id keeps test processes apart and the counter the folders within one; anything
    // left under a reused id is removed first.
    path_ = std::filesystem::temp_directory_path() /
            ("rc_app_" + std::to_string(getpid()) + "_" + std::to_string(count++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // A copy would share the path, and the first destructor to run would delete the other's folder.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string write(const std::string& name, const std::string& text) const {
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path_ / name) << text;
    return file(name);
  }

 private:
  std::filesystem::path path_;
};

// A trace file's lines; every line must be one JSON object.
inline std::vector<nlohmann::ordered_json> readTrace(const std::string& file) {
  std::vector<nlohmann::ordered_json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
  return lines;
}

inline std::vector<nlohmann::ordered_json> linesOf(const std::vector<nlohmann::ordered_json>& trace,
                                                   const std::string& kind, const std::string& object = "") {
  std::vector<nlohmann::ordered_json> out;
  // Every line must have a "kind"; "object" may be missing and then counts as empty.
  for (auto& l : trace)
    if (l["kind"] == kind && (object.empty() || l.value("object", "") == object)) out.push_back(l);
  return out;
}

}  // namespace rc::testing
