#pragma once
// A script fault: a read through an empty or destroyed reference, or an index outside a list.
// The engine catches it around every hook, binding and sequence step, logs one line and goes on.
#include <stdexcept>
#include <string>

namespace rc {

class ScriptFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void raiseFault(const std::string& what);

}  // namespace rc
