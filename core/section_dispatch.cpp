/*
 * Turns a file's read position into a percentage for the status text, throttled by a clock value
 * the caller keeps.
 */
#include "core/section_dispatch.h"

#include <cstdio>

namespace qv {

void ShowSectionLoadingProgress(SectionFile& file, double& lastShown) {
  const double now = SecondsClock();
  if (now - lastShown <= 2.0) return;
  lastShown = now;
  // An unknown or zero length becomes 1 to avoid dividing by zero.
  const long long length = file.fileLength > 0 ? file.fileLength : 1;
  const int percent = static_cast<int>(static_cast<double>(file.Tell()) / static_cast<double>(length) * 100.0);
  char text[400];
  std::snprintf(text, sizeof text, "Loading File %s percent %d%% done.", file.fileName.c_str(), percent);
  Ui().ShowStatusText(text);
  file.progressShown = true;
}

}  // namespace qv
