#include "platform/scene/StrictJson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/scene/SceneLimits.h"
#include "platform/scene/SceneMessage.h"

namespace rc::scene {
namespace {

// Builds the document like nlohmann's own DOM parser, and checks as it goes.
template <class json>
class StrictDom {
 public:
  json root;
  std::string error;

  bool null() { return put(json(nullptr)); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(typename json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(typename json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(typename json::number_float_t v, const typename json::string_t&) { return put(json(v)); }
  bool string(typename json::string_t& v) { return put(json(std::move(v))); }
  bool binary(typename json::binary_t&) { return put(json(nullptr)); }  // text input never has these

  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(typename json::string_t& k) {
    Level& top = stack_.back();
    auto& members = top.value->template get_ref<typename json::object_t&>();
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
      auto& a = top.value->template get_ref<typename json::array_t&>();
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

// A quick reader for the common case: well-formed text. It takes exactly what the checking
// parser takes, and gives up at anything else (errors, and rare forms such as numbers out of
// range or a byte order mark); then the checking parser reads the text and says what is wrong.
template <class json>
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) { pending_.reserve(32); }

  bool read(json& out) {
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    return p_ == end_;
  }

 private:
  // Byte classes, so that the loops over indentation and texts test one table entry a byte.
  enum : unsigned char { kSpace = 1, kPlain = 2 };
  static constexpr auto kClass = [] {
    std::array<unsigned char, 256> c{};
    c[' '] = c['\n'] = c['\r'] = c['\t'] = kSpace;
    for (int b = 0x20; b < 0x80; ++b)
      if (b != '"' && b != '\\') c[static_cast<size_t>(b)] |= kPlain;
    return c;
  }();
  static bool is(char c, unsigned char cls) { return (kClass[static_cast<unsigned char>(c)] & cls) != 0; }

  // Every value is read into a fresh null, which holds nothing: made in its place, it spares the
  // two calls to free a null that assigning over it makes.
  template <class... A>
  static void make(json& fresh, A&&... args) {
    ::new (static_cast<void*>(&fresh)) json(std::forward<A>(args)...);
  }

  void skipSpace() {
    while (p_ != end_ && is(*p_, kSpace)) ++p_;
  }

  bool literal(const char* word, size_t n) {
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  bool value(json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string_view s;
        if (!text(s)) return false;
        make(out, typename json::string_t(s));
        return true;
      }
      case 't':
        make(out, true);
        return literal("true", 4);
      case 'f':
        make(out, false);
        return literal("false", 5);
      case 'n':
        return literal("null", 4);
      default:
        return number(out);
    }
  }

  bool object(json& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++p_;
    make(out, json::value_t::object);
    auto& members = out.template get_ref<typename json::object_t&>();
    skipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      std::string_view key;
      if (!text(key)) return false;
      skipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skipSpace();
      // Keys often come in order: then the hint saves the search.
      const size_t before = members.size();
      auto it = members.emplace_hint(members.end(), key, nullptr);
      if (members.size() == before || !value(it->second, depth)) return false;
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skipSpace();
    }
  }

  // Elements gather on a stack shared by every level, so that each array is made once at its
  // size instead of growing an element at a time. They are read in place on the stack: the
  // containers being filled are held by their own storage, which stays where it is when the
  // stack grows and moves the values that own it.
  bool array(json& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++p_;
    make(out, json::value_t::array);
    auto& items = out.template get_ref<typename json::array_t&>();
    skipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    const size_t base = pending_.size();
    for (;;) {
      if (!value(pending_.emplace_back(), depth)) return false;
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        break;
      }
      if (*p_ != ',') return false;
      ++p_;
      skipSpace();
    }
    items.reserve(pending_.size() - base);
    for (size_t i = base; i < pending_.size(); ++i) items.push_back(std::move(pending_[i]));
    pending_.resize(base);
    return true;
  }

  bool codeUnit(unsigned& u) {
    if (end_ - p_ < 4) return false;
    u = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = hexDigit(p_[k]);
      if (h < 0) return false;
      u = u * 16 + static_cast<unsigned>(h);
    }
    p_ += 4;
    return true;
  }

  // One well-formed UTF-8 sequence that starts with a byte of 0x80 or more.
  bool utf8() {
    const auto b = [&](ptrdiff_t k) { return static_cast<unsigned char>(p_[k]); };
    const auto in = [](unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
    const unsigned char c = b(0);
    ptrdiff_t n;
    unsigned lo = 0x80, hi = 0xBF;
    if (in(c, 0xC2, 0xDF)) {
      n = 2;
    } else if (in(c, 0xE0, 0xEF)) {
      n = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (in(c, 0xF0, 0xF4)) {
      n = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ < n || !in(b(1), lo, hi)) return false;
    for (ptrdiff_t k = 2; k < n; ++k)
      if (!in(b(k), 0x80, 0xBF)) return false;
    p_ += n;
    return true;
  }

  // A text: where it stands in the input when it has no escape, as most have, so that keys and
  // values are made once from it; else as spelled out in `escaped_`, valid until the next text.
  bool text(std::string_view& out) {
    ++p_;
    const char* run = p_;
    bool plain = true;
    for (;;) {
      while (p_ != end_ && is(*p_, kPlain)) ++p_;
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        if (plain) {
          out = std::string_view(run, static_cast<size_t>(p_ - run));
        } else {
          escaped_.append(run, p_);
          out = escaped_;
        }
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!utf8()) return false;
        continue;
      }
      if (plain) {
        escaped_.clear();
        plain = false;
      }
      std::string& buf = escaped_;
      buf.append(run, p_);
      ++p_;
      if (p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"': buf += '"'; break;
        case '\\': buf += '\\'; break;
        case '/': buf += '/'; break;
        case 'b': buf += '\b'; break;
        case 'f': buf += '\f'; break;
        case 'n': buf += '\n'; break;
        case 'r': buf += '\r'; break;
        case 't': buf += '\t'; break;
        case 'u': {
          unsigned u = 0;
          if (!codeUnit(u)) return false;
          if (u >= 0xDC00 && u <= 0xDFFF) return false;
          if (u >= 0xD800 && u <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!codeUnit(low) || low < 0xDC00 || low > 0xDFFF) return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(buf, static_cast<char32_t>(u));
          break;
        }
        default:
          return false;
      }
      run = p_;
    }
  }

  bool number(json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    const auto digit = [&] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
    if (!digit()) return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (digit()) ++p_;
    }
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (!digit()) return false;
      while (digit()) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digit()) return false;
      while (digit()) ++p_;
    }
    if (integral) {
      const char* d = start + (negative ? 1 : 0);
      if (p_ - d > 19) return false;  // may not fit: the checking parser decides
      uint64_t v = 0;
      for (; d != p_; ++d) v = v * 10 + static_cast<uint64_t>(*d - '0');
      if (negative) {
        if (v > static_cast<uint64_t>(INT64_MAX)) return false;
        make(out, static_cast<typename json::number_integer_t>(-static_cast<int64_t>(v)));
      } else {
        make(out, static_cast<typename json::number_unsigned_t>(v));
      }
      return true;
    }
    if (const auto v = shortDecimal(start, negative); v) {
      make(out, static_cast<typename json::number_float_t>(*v));
      return true;
    }
    // strtod wants a terminated text.
    char small[64];
    std::string large;
    const auto n = static_cast<size_t>(p_ - start);
    const char* z = small;
    if (n < sizeof small) {
      std::memcpy(small, start, n);
      small[n] = '\0';
    } else {
      large.assign(start, n);
      z = large.c_str();
    }
    char* stop = nullptr;
    errno = 0;
    const double v = std::strtod(z, &stop);
    if (errno != 0 || stop != z + n || !std::isfinite(v)) return false;
    make(out, static_cast<typename json::number_float_t>(v));
    return true;
  }

  // A number of at most 15 digits and a small exponent is one exact product or quotient, so
  // rounding it once gives what strtod gives.
  std::optional<double> shortDecimal(const char* start, bool negative) const {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* d = start + (negative ? 1 : 0);
    uint64_t mantissa = 0;
    int digits = 0, exponent = 0;
    for (; d != p_ && *d >= '0' && *d <= '9'; ++d, ++digits) mantissa = mantissa * 10 + static_cast<uint64_t>(*d - '0');
    if (d != p_ && *d == '.')
      for (++d; d != p_ && *d >= '0' && *d <= '9'; ++d, ++digits, --exponent)
        mantissa = mantissa * 10 + static_cast<uint64_t>(*d - '0');
    if (digits > 15) return std::nullopt;
    if (d != p_) {  // 'e' or 'E'
      ++d;
      bool down = false;
      if (*d == '+' || *d == '-') down = *d++ == '-';
      int e = 0;
      for (; d != p_; ++d) {
        if (e > 1000) return std::nullopt;
        e = e * 10 + (*d - '0');
      }
      exponent += down ? -e : e;
    }
    if (exponent < -22 || exponent > 22) return std::nullopt;
    double v = static_cast<double>(mantissa);
    v = exponent < 0 ? v / kTens[-exponent] : v * kTens[exponent];
    return negative ? -v : v;
  }

  const char* p_;
  const char* end_;
  std::vector<json> pending_;  // elements of the arrays being read
  std::string escaped_;
};

template <class json>
json parseStrict(std::string_view text, const std::string& file) {
  {
    json quick;
    if (QuickReader<json>(text).read(quick)) return quick;
  }
  StrictDom<json> dom;
  bool ok = json::sax_parse(text.begin(), text.end(), &dom, json::input_format_t::json, true, false);
  if (!ok) throw SceneError(file + ": " + (dom.error.empty() ? std::string("not valid JSON") : dom.error));
  return std::move(dom.root);
}

}  // namespace

nlohmann::json parseStrictJson(std::string_view text, const std::string& file) {
  return parseStrict<nlohmann::json>(text, file);
}

SceneJson parseSceneJson(std::string_view text, const std::string& file) { return parseStrict<SceneJson>(text, file); }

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

constexpr size_t kKeptReadBuffer = 1u << 20;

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

namespace {

FileStamp stampFrom(const struct stat& st) {
  return FileStamp{static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec),
                   static_cast<uintmax_t>(st.st_size)};
}

}  // namespace

FileStamp checkInputFile(const std::filesystem::path& path, const std::string& shown) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) refuseErrno(shown, "cannot read the file");
  checkKind(st, shown);
  return stampFrom(st);
}

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return stampFrom(st);
}

namespace {

// What readInputFile does once its look before opening found a file it may open.
void readChecked(const std::filesystem::path& path, const std::string& shown, std::string& text) {
  struct stat st {};
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) refuseErrno(shown, "cannot open the file");
  if (::fstat(fd.get(), &st) != 0) refuseErrno(shown, "cannot read the file");
  checkKind(st, shown);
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
}

}  // namespace

FileStamp readInputFile(const std::filesystem::path& path, const std::string& shown, std::string& text) {
  // Looked at before it is opened, since opening some devices already does something; and again
  // once open, in case the name was swapped in between. O_NONBLOCK keeps a FIFO from waiting.
  const FileStamp seen = checkInputFile(path, shown);
  readChecked(path, shown, text);
  return seen;
}

std::string readInputFile(const std::filesystem::path& path, const std::string& shown) {
  std::string text;
  readInputFile(path, shown, text);
  return text;
}

SceneJson readSceneJsonFile(const std::filesystem::path& path, const std::string& shown, FileStamp& seen,
                            const struct stat* looked) {
  // A scene's files are read one after another into one buffer: a large block asked of the
  // allocator for every file costs more than reading it. A buffer grown by a large file goes.
  thread_local std::string buffer;
  struct Trim {
    ~Trim() {
      if (buffer.capacity() > kKeptReadBuffer) std::string().swap(buffer);
    }
  } trim;
  if (looked) {
    checkKind(*looked, shown);
    seen = stampFrom(*looked);
    readChecked(path, shown, buffer);
  } else {
    seen = readInputFile(path, shown, buffer);
  }
  return parseSceneJson(buffer, shown);
}

}  // namespace rc::scene
