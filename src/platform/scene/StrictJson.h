#pragma once
// Parses the text of a scene or build file. Stricter than plain JSON parsing: a key given twice
// in one object and nesting deeper than kMaxJsonDepth are errors. Syntax errors give the line
// and column; the others give the key path ("objects[3].children[0].position").
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace rc::scene {

// Throws SceneError("<file>: ...").
nlohmann::json parseStrictJson(std::string_view text, const std::string& file);

}  // namespace rc::scene
