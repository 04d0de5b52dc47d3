#pragma once
// The "Browse" dialog of a part attribute that names a file: the filter and the starting
// folder follow the part's electrical type (waveform files, macros, subcircuits, JEDEC
// fuse files, stimuli, Touchstone files of the part's port count, model libraries).
#include <string>

class QWidget;

namespace qv {

struct PartDataFileFilter {
  std::string filterText;
  int pathKind = 0;  // the folder the dialog starts in (0 data, 1 library)
};
// The filter of the part kind; portCount matters only for N-port parts.
PartDataFileFilter PartDataFileFilterOf(int partKind, int portCount);

// Runs the dialog (open or save form) titled "Browse", seeded with path; path receives
// the chosen file. False (path unchanged) when the user cancelled.
bool PromptPartDataFileName(QWidget* parent, std::string& path, int partKind, int portCount, bool open);

}  // namespace qv
