#include "platform/scene/StrictJson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/scene/SceneLimits.h"
#include "platform/scene/SceneMessage.h"

namespace rc::scene {
namespace {

using json = nlohmann::json;

// Builds the document like nlohmann's own DOM parser, and checks as it goes.
class StrictDom {
 public:
  json root;
  std::string error;

  bool null() { return put(json(nullptr)); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(json(v)); }
  bool string(json::string_t& v) { return put(json(std::move(v))); }
  bool binary(json::binary_t&) { return put(json(nullptr)); }  // text input never has these

  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& k) {
    Level& top = stack_.back();
    auto& members = top.value->get_ref<json::object_t&>();
    auto [it, inserted] = members.emplace(std::move(k), nullptr);
    top.key = &it->first;
    if (!inserted) {
      error = where() + ": the key is given twice";
      return false;
    }
    slot_ = &it->second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // nlohmann says "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
    std::string what = ex.what();
    const std::string marker = "parse error at ";
    size_t at = what.find(marker);
    if (at != std::string::npos) {
      error = what.substr(at + marker.size());
    } else {
      size_t close = what.find("] ");
      error = close == std::string::npos ? what : what.substr(close + 2);
    }
    return false;
  }

 private:
  struct Level {
    json* value;
    const std::string* key = nullptr;  // the member being read, for objects
    size_t index = 0;                  // the element being read, for arrays
  };

  json* place(json&& v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Level& top = stack_.back();
    if (top.value->is_array()) {
      auto& a = top.value->get_ref<json::array_t&>();
      top.index = a.size();
      a.push_back(std::move(v));
      return &a.back();
    }
    *slot_ = std::move(v);
    return slot_;
  }
  bool put(json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(json&& container) {
    json* v = place(std::move(container));
    stack_.push_back(Level{v});
    if (stack_.size() > static_cast<size_t>(kMaxJsonDepth)) {
      stack_.pop_back();
      error = where() + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  std::string where() const {
    std::string p;
    for (const Level& l : stack_) {
      if (l.value->is_array()) {
        p += "[" + std::to_string(l.index) + "]";
      } else if (l.key) {
        if (!p.empty()) p += ".";
        p += *l.key;
      }
    }
    return p.empty() ? "top level" : p;
  }

  std::vector<Level> stack_;
  json* slot_ = nullptr;
};

}  // namespace

json parseStrictJson(std::string_view text, const std::string& file) {
  StrictDom dom;
  bool ok = json::sax_parse(text.begin(), text.end(), &dom, json::input_format_t::json, true, false);
  if (!ok) throw SceneError(file + ": " + (dom.error.empty() ? std::string("not valid JSON") : dom.error));
  return std::move(dom.root);
}

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void refuse(const std::string& shown, const std::string& what) { throw SceneError(shown + ": " + what); }

[[noreturn]] void refuseErrno(const std::string& shown, const char* what) {
  refuse(shown, std::string(what) + " (" + std::strerror(errno) + ")");
}

[[noreturn]] void tooLarge(const std::string& shown) {
  refuse(shown, "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
}

void checkKind(const struct stat& st, const std::string& shown) {
  if (S_ISDIR(st.st_mode)) refuse(shown, "is a folder, not a file");
  if (!S_ISREG(st.st_mode)) refuse(shown, "not a regular file");
  if (static_cast<uintmax_t>(st.st_size) > kMaxFileBytes) tooLarge(shown);
}

}  // namespace

void checkInputFile(const std::filesystem::path& path, const std::string& shown) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) refuseErrno(shown, "cannot read the file");
  checkKind(st, shown);
}

std::string readInputFile(const std::filesystem::path& path, const std::string& shown) {
  // Looked at before it is opened, since opening some devices already does something; and again
  // once open, in case the name was swapped in between. O_NONBLOCK keeps a FIFO from waiting.
  checkInputFile(path, shown);
  struct stat st {};
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) refuseErrno(shown, "cannot open the file");
  if (::fstat(fd.get(), &st) != 0) refuseErrno(shown, "cannot read the file");
  checkKind(st, shown);
  std::string text;
  text.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      // The file grew since fstat: read on, up to the limit.
      if (text.size() > kMaxFileBytes) tooLarge(shown);
      text.resize(std::min(kMaxFileBytes + 1, text.size() + 4096));
    }
    const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuseErrno(shown, "cannot read the file");
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  return text;
}

nlohmann::json readStrictJsonFile(const std::filesystem::path& path, const std::string& shown) {
  return parseStrictJson(readInputFile(path, shown), shown);
}

}  // namespace rc::scene
