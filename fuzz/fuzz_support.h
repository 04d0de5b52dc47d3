#pragma once
// What every fuzz target shares: a user folder of its own, a user interface that shows
// nothing and answers every question with its default (the safe one), and the engine
// connected afresh for each input so no input sees another's state.
#include <string>

namespace qv::fuzz {

// The engine's state reset and every subsystem connected; the quiet user interface
// installed. Call at the start of each input.
void FreshEngine();

// A file in the target's own temporary folder holding the bytes; its path.
std::string WriteInputFile(const std::string& name, const std::string& bytes);

}  // namespace qv::fuzz
