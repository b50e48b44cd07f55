#pragma once
// The scene files' "animator" key (docs/scene-format.md, "Animation").
//
// The reader is registered explicitly rather than by a static registrar, which the linker
// would drop from the static library: installAnimation calls registerAnimatorReader, and a
// tool that reads scene files without running them may call it itself. Calling it again does
// nothing.
#include "platform/core/SceneValue.h"

namespace rc {

class ComponentContext;

void registerAnimatorReader();

// Adds an Animator to the context's object; its parts resolve once every object exists.
void readAnimator(const SceneJson& value, ComponentContext& context);

}  // namespace rc
