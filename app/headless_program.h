#pragma once
// The program without its window layer: the command line opens circuits and runs the
// analysis its switch names, printing the numeric output, or runs a batch list; whatever
// needs a window says so.
#include <functional>
#include <string>
#include <vector>

namespace qv {

// Runs the program on its arguments (without the program name); returns the exit status:
// 0 done, 1 a failure (reported), 2 a command line the program cannot serve. A window
// layer starts itself through startWindows, called once the engine is installed (with a
// display its messages then appear in the program's own boxes); false from it (the
// windows could not start, reported) ends the program with status 1.
int RunHeadlessProgram(const std::vector<std::string>& arguments, const std::function<bool()>& startWindows = {});

}  // namespace qv
