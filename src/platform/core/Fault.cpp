/*
 * Throws the ScriptFault that Engine::guard catches around a script's hook.
 */
#include "platform/core/Fault.h"

namespace rc {
void raiseFault(const std::string& what) { throw ScriptFault(what); }
}  // namespace rc
