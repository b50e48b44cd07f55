#pragma once
// The roadcrew program without its main(), so tests run it in-process.
#include <iosfwd>

#include "app/Options.h"

namespace rc {

// Exit status: 0 success; 1 a scenario failed or timed out; 2 a bad argument, scenario file,
// scene folder or scene file. Failures print one line on `err`.
int runRoadcrew(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int runRoadcrew(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace rc
