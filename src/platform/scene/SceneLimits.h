#pragma once
// Bounds on what one scene file may ask for. Scene files come from level designers and, in
// tests, from a fuzzer: every recursion and every expansion is capped with a clear error.
#include <cstddef>

namespace rc::scene {

inline constexpr std::size_t kMaxFileBytes = 64u << 20;
inline constexpr int kMaxJsonDepth = 128;        // nesting of JSON arrays and objects
inline constexpr int kMaxValueDepth = 160;       // the same after prefab parameters are put in
inline constexpr int kMaxObjectDepth = 64;       // nesting of scene objects
inline constexpr int kMaxPrefabNesting = 32;     // prefab instances inside prefab instances
inline constexpr int kMaxRepeatCount = 10000;    // copies of one repeated object, entries of one "each"
inline constexpr std::size_t kMaxObjects = 200000;
inline constexpr std::size_t kMaxExpandedValues = 8000000;  // JSON values made by prefabs and repeats
inline constexpr std::size_t kMaxListEntries = 1000000;     // object-list entries of one scene
inline constexpr std::size_t kMaxIncludes = 256;            // files one scene includes

// What one scene may hold of the things the physics steps every frame, so that a frame stays
// within a phone's budget even when every body touches every other. The game's largest scene
// (Game, all levels) has 9 rigid bodies, 103 colliders, 9 vehicles and 36 wheels.
inline constexpr std::size_t kMaxRigidBodies = 128;
inline constexpr std::size_t kMaxColliders = 1024;
inline constexpr std::size_t kMaxMeshTriangles = 65536;  // of all mesh colliders together
inline constexpr std::size_t kMaxVehicles = 32;
inline constexpr std::size_t kMaxWheels = 128;           // of all vehicles together

}  // namespace rc::scene
