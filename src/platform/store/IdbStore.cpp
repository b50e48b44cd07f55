/*
 * Keeps 32-bit settings in a map on the C++ side and mirrors changes to the page's JavaScript
 * store. open() fetches the page's loaded values once, as JSON text, and reads are then answered
 * from the map alone. setInt() updates the map, passes the value to the page if loading succeeded,
 * and then notifies.
 */
#include "platform/store/IdbStore.h"

#include <emscripten.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

// The page's side (web/roadcrew-page.js): Module.rcStore holds what it loaded and writes on.
// Loaded: {"ok":true,"values":{key:value}}; not usable: {"ok":false,"why":"..."}.
EM_JS(char*, rc_store_loaded, (const char* database), {
  var name = UTF8ToString(database);
  var s = Module.rcStore;
  var out;
  if (!s) out = {ok: false, why: "this page has no store"};
  else if (s.name !== name) out = {ok: false, why: "the page opened the store " + s.name + ", not " + name};
  else if (!s.ok) out = {ok: false, why: s.why || "it could not be opened"};
  else out = {ok: true, values: s.values || {}};
  var text = JSON.stringify(out);
  var size = lengthBytesUTF8(text) + 1;
  var p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});
// Does nothing, and reports nothing, when the page has no store or the store has no put.
EM_JS(void, rc_store_put, (const char* key, int value), {
  if (Module.rcStore && Module.rcStore.put) Module.rcStore.put(UTF8ToString(key), value);
});

namespace rc {

std::unique_ptr<IdbStore> IdbStore::open(const std::string& database, Logger log) {
  std::unique_ptr<IdbStore> store(new IdbStore());
  char* text = rc_store_loaded(database.c_str());
  // With exceptions turned off, malformed text gives a value that is not an object, reported below
  // as "unreadable".
  const nlohmann::json loaded = nlohmann::json::parse(text, nullptr, false);
  std::free(text);
  if (!loaded.is_object() || !loaded.value("ok", false)) {
    const std::string why = loaded.is_object() ? loaded.value("why", std::string("unknown")) : "unreadable";
    if (log) log("store: settings are kept for this run only: " + why);
    return store;
  }
  store->persistent_ = true;
  for (const auto& [key, value] : loaded.at("values").items()) {
    // Only what the game itself writes: 32-bit integers. Anything else in the database is left as it is.
    if (!value.is_number_integer()) continue;
    // Read as 64 bits so the range test sees the real number: 2147483648 is skipped, not wrapped
    // to -2147483648.
    const auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) continue;
    store->values_[key] = static_cast<int32_t>(v);
  }
  return store;
}

// A missing key reads as 0, just like a stored 0; hasKey() tells them apart.
int32_t IdbStore::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool IdbStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void IdbStore::setInt(const std::string& key, int32_t value) {
  values_[key] = value;
  if (persistent_) rc_store_put(key.c_str(), value);
  notifyWrite(key, value);
}

}  // namespace rc
