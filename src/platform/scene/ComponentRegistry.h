#pragma once
// The loader's side of registerComponentReader: looking readers up by key.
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

// shape, rigidbody, camera, canvas, rect, image, text, button, audio (BuiltinReaders.cpp).
void addBuiltinReaders(ReaderMap& readers);

}  // namespace rc::scene
