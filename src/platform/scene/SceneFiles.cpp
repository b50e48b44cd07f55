#include "platform/scene/SceneFiles.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include <sys/stat.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneExpander.h"
#include "platform/scene/SceneLimits.h"
#include "platform/scene/StrictJson.h"

namespace rc {
namespace {

namespace fs = std::filesystem;
using json = SceneJson;

// `real` lies inside `root`; both are canonical.
bool inside(const fs::path& real, const fs::path& root) {
  auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return r == root.end() && f != real.end();
}

// A name relative to the folder that stays inside it as written (no "..", not absolute).
bool staysInside(const fs::path& rel) {
  const fs::path n = rel.lexically_normal();
  return !n.empty() && !n.is_absolute() && !n.has_root_name() && *n.begin() != "..";
}

class PreparedFile final : public PreparedScene {
 public:
  explicit PreparedFile(std::shared_ptr<const scene::SceneTree> tree) : tree_(std::move(tree)) {}
  void instantiate(Engine& engine, std::vector<GameObject*>& roots) override { scene::buildScene(*tree_, engine, roots); }

 private:
  std::shared_ptr<const scene::SceneTree> tree_;
};

class FolderSource final : public SceneSource {
 public:
  explicit FolderSource(fs::path folder) : folder_(std::move(folder)) { readBuildList(); }

  const std::vector<std::string>& buildList() const override { return names_; }

  std::unique_ptr<PreparedScene> prepare(const std::string& name) override {
    auto entry = files_.find(name);
    if (entry == files_.end()) throw SceneError(buildFile_ + ": scenes: no scene named \"" + name + "\"");
    const fs::path path = folder_ / entry->second.file;
    const std::string shown = path.generic_string();
    realFolders_.clear();  // a folder may have become a symlink since the last load
    std::error_code ec;
    std::optional<struct stat> looked;
    fs::path real = resolve(entry->second.file, path, ec, &looked);
    if (ec) real = path;  // missing: reading it says so
    else if (!inside(real, realFolder()))
      fail(entry->second.key, outside(entry->second.file, real));
    return std::make_unique<PreparedFile>(tree(real, shown, looked));
  }

 private:
  struct Stamp {
    fs::path path;
    scene::FileStamp seen;
  };
  struct Cached {
    std::vector<Stamp> files;  // the scene's own first, then what it includes
    std::shared_ptr<const scene::SceneTree> tree;
  };

  // One look at each file: what the checks before reading see is what the cache compares.
  static json read(const fs::path& path, const std::string& shown, std::vector<Stamp>& files,
                   const std::optional<struct stat>& looked) {
    Stamp s{path, {}};
    json root = scene::readSceneJsonFile(path, shown, s.seen, looked ? &*looked : nullptr);
    files.push_back(std::move(s));
    return root;
  }

  static bool unchanged(const Cached& c) {
    for (const Stamp& s : c.files) {
      const std::optional<scene::FileStamp> now = scene::stampOf(s.path);
      if (!now || *now != s.seen) return false;
    }
    return true;
  }

  // Scenes are read again only when a file of theirs changed: "Game" is loaded anew on every retry.
  std::shared_ptr<const scene::SceneTree> tree(const fs::path& path, const std::string& shown,
                                               const std::optional<struct stat>& looked) {
    auto hit = cache_.find(shown);
    if (hit != cache_.end() && unchanged(hit->second)) return hit->second.tree;
    cache_.erase(shown);
    Cached entry;
    json root = read(path, shown, entry.files, looked);
    std::vector<scene::IncludedFile> included;
    if (root.is_object())
      if (auto inc = root.find("include"); inc != root.end()) {
        included = readIncludes(*inc, shown, entry.files);
        root.erase("include");
      }
    entry.tree = scene::expandScene(root, shown, std::move(included));
    std::shared_ptr<const scene::SceneTree> made = entry.tree;
    cache_[shown] = std::move(entry);
    return made;
  }


  // Symlinks may point anywhere; what they lead to must still be inside the folder.
  const fs::path& realFolder() {
    if (realFolder_.empty()) {
      std::error_code ec;
      realFolder_ = fs::canonical(folder_, ec);
      if (ec) throw SceneError(folder_.generic_string() + ": cannot read the folder (" + ec.message() + ")");
    }
    return realFolder_;
  }

  // fs::canonical(folder_ / rel), without its look at every folder above the scene folder, which
  // is resolved once. Only names of plain parts that are no symlinks are resolved here; anything
  // else goes to fs::canonical. Folders seen to be real folders are kept for one load. `looked`
  // gets what the look at the file itself saw, when it was one of these.
  fs::path resolve(const fs::path& rel, const fs::path& full, std::error_code& ec,
                   std::optional<struct stat>* looked = nullptr) {
    ec.clear();
    if (looked) looked->reset();
    if (rel.empty()) return fs::canonical(full, ec);
    fs::path real;
    try {
      real = realFolder();
    } catch (const SceneError&) {
      return fs::canonical(full, ec);
    }
    const auto last = std::prev(rel.end());
    for (auto part = rel.begin(); part != rel.end(); ++part) {
      if (part->empty() || *part == "." || *part == ".." || part->has_root_path()) return fs::canonical(full, ec);
      real /= *part;
      const bool folder = part != last;
      if (folder && realFolders_.count(real.native())) continue;
      struct stat st {};
      if (::lstat(real.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || (folder && !S_ISDIR(st.st_mode)))
        return fs::canonical(full, ec);
      if (folder) realFolders_.insert(real.native());
      else if (looked) *looked = st;
    }
    return real;
  }

  std::string outside(const fs::path& rel, const fs::path& real) const {
    return "must name a file inside " + folder_.generic_string() + " (" + rel.generic_string() + " leads to " +
           real.generic_string() + ")";
  }

  // "include": files relative to the scene folder, each holding prefabs and objects only.
  std::vector<scene::IncludedFile> readIncludes(const json& list, const std::string& shown, std::vector<Stamp>& files) {
    auto bad = [&](const std::string& key, const std::string& what) { throw SceneError(shown + ": " + key + ": " + what); };
    if (!list.is_array()) bad("include", "expected an array of file names");
    if (list.size() > scene::kMaxIncludes) bad("include", "more than " + std::to_string(scene::kMaxIncludes) + " files");
    std::vector<scene::IncludedFile> out;
    std::set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string key = "include[" + std::to_string(i) + "]";
      if (!list[i].is_string()) bad(key, "expected a file name");
      const fs::path rel = fs::path(list[i].get<std::string>()).lexically_normal();
      if (!staysInside(rel)) bad(key, "must name a file inside " + folder_.generic_string());
      if (!seen.insert(rel.generic_string()).second) bad(key, rel.generic_string() + " is included twice");
      const fs::path file = folder_ / rel;
      const std::string fileShown = file.generic_string();
      std::error_code ec;
      std::optional<struct stat> looked;
      const fs::path real = resolve(rel, file, ec, &looked);
      if (ec) bad(key, "no file " + fileShown);
      if (!inside(real, realFolder())) bad(key, outside(rel, real));
      json root = read(real, fileShown, files, looked);
      if (root.is_object() && root.contains("include"))
        throw SceneError(fileShown + ": include: an included file holds prefabs and objects only");
      out.push_back({fileShown, std::move(root)});
    }
    return out;
  }

  [[noreturn]] void fail(const std::string& key, const std::string& what) const {
    throw SceneError(buildFile_ + ": " + key + ": " + what);
  }

  void readBuildList() {
    const fs::path path = folder_ / "build.json";
    buildFile_ = path.generic_string();
    std::error_code ec;
    const fs::path real = resolve("build.json", path, ec);
    if (!ec && !inside(real, realFolder()))
      throw SceneError(buildFile_ + ": " + outside("build.json", real));
    scene::FileStamp seen;
    json root = scene::readSceneJsonFile(ec ? path : real, buildFile_, seen);
    if (!root.is_object()) throw SceneError(buildFile_ + ": expected {\"scenes\": [...]}");
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it.key() != "scenes") fail(it.key(), "unknown key; expected scenes");
    if (!root.contains("scenes")) fail("scenes", "missing");
    const json& scenes = root.at("scenes");
    if (!scenes.is_array()) fail("scenes", "expected an array of scene names");
    for (size_t i = 0; i < scenes.size(); ++i) {
      const json& e = scenes[i];
      const std::string key = "scenes[" + std::to_string(i) + "]";
      std::string name, file;
      if (e.is_string()) {
        name = e.get<std::string>();
        file = name + ".json";
      } else if (e.is_object()) {
        for (auto it = e.begin(); it != e.end(); ++it)
          if (it.key() != "name" && it.key() != "file") fail(key + "." + it.key(), "unknown key; expected name or file");
        auto n = e.find("name");
        auto f = e.find("file");
        if (n == e.end() || !n->is_string()) fail(key + ".name", "expected the scene's name");
        if (f == e.end() || !f->is_string()) fail(key + ".file", "expected the scene's file");
        name = n->get<std::string>();
        file = f->get<std::string>();
        if (file.empty()) fail(key + ".file", "must not be empty");
        if (fs::path(file).is_absolute()) fail(key + ".file", "must be relative to " + folder_.generic_string());
      } else {
        fail(key, "expected a scene name or {\"name\", \"file\"}");
      }
      if (name.empty()) fail(key, "a scene name must not be empty");
      const std::string fileKey = e.is_object() ? key + ".file" : key;
      if (!staysInside(file)) fail(fileKey, "must name a file inside " + folder_.generic_string());
      if (!files_.emplace(name, Listed{file, fileKey}).second) fail(key, "scene \"" + name + "\" is listed twice");
      names_.push_back(name);
    }
  }

  fs::path folder_;
  std::string buildFile_;
  std::vector<std::string> names_;
  struct Listed {
    std::string file;  // relative to the folder
    std::string key;   // the build list entry, for messages
  };
  fs::path realFolder_;
  std::set<std::string> realFolders_;  // inside realFolder_, no symlinks, seen this load
  std::map<std::string, Listed> files_;  // by scene name
  std::map<std::string, Cached> cache_;       // by file, so names sharing one file share it
};

// A scene going frees most of what its load made at the top of the heap, and glibc hands that
// back to the system; the next load then faults every page of it in again. Keeping a few MiB at
// the top lets loads, retries and the next level reuse it. Process-wide, set once by the first
// scene folder opened, which the game and its benchmarks both do. It also stops glibc raising
// its mmap threshold as large blocks are freed.
void keepHeapTop() {
#if defined(__GLIBC__)
  static const bool kept = [] {
    constexpr int kTopPad = 4 << 20;
    return mallopt(M_TOP_PAD, kTopPad) == 1;
  }();
  (void)kept;
#endif
}

}  // namespace

std::unique_ptr<SceneSource> openSceneFolder(const std::filesystem::path& folder) {
  keepHeapTop();
  return std::make_unique<FolderSource>(folder);
}

}  // namespace rc
