#pragma once
// The loader's side of registerComponentReader: looking readers up by key.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "platform/scene/ComponentReader.h"

namespace rc::scene {

using ReaderMap = std::map<std::string, ComponentReaderFn, KeyLess>;

// nullptr when no reader has the key.
const ComponentReaderFn* findComponentReader(std::string_view key);

// The keys an object itself uses ("name", "children", ...), which no component may take.
bool isObjectKey(std::string_view key);

// A key of up to 16 bytes as two words, so that a reader's table of names is searched with
// two compares a name; longer texts are told apart by the caller.
struct PackedKey {
  uint64_t word[2] = {0, 0};
  size_t size = 0;
  explicit PackedKey(std::string_view s) : size(s.size()) { std::memcpy(word, s.data(), s.size() < 16 ? s.size() : 16); }
  bool samePrefix(const PackedKey& o) const { return size == o.size && word[0] == o.word[0] && word[1] == o.word[1]; }
};

// shape, rigidbody, camera, canvas, rect, image, text, button, audio (BuiltinReaders.cpp).
void addBuiltinReaders(ReaderMap& readers);

}  // namespace rc::scene
