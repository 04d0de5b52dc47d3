#pragma once
// Step Box and Mirror Box: copies of the objects in the box region laid side by side (a
// row and a column of copies that abut the box) or one mirrored copy beside the box. Both
// are one undo step; the copies end selected, parts with free names.
#include "circuit/cir_doc.h"
#include "editor/element_geometry.h"

namespace qv {

inline constexpr int kReflectionHorizontal = 11300;  // the copy to the right, mirrored left to right
inline constexpr int kReflectionVertical = 11301;    // the copy below, mirrored top to bottom
inline constexpr int kStepBoxLimit = 500;

// The settings of the two dialogs, kept while the program runs.
struct BoxCopySettings {
  int timesHorizontal = 1, timesVertical = 0;
  bool stepCopyText = false;
  int reflection = kReflectionHorizontal;
  bool mirrorCopyText = false;
};
BoxCopySettings& BoxCopyDialogSettings();

// Step Box on the page: nx copies to the right and ny below (with both, a whole grid of
// (nx + 1)(ny + 1) - 1 copies); the box region grows over them. 0 on success; 13570 when a
// copy would pass 32000 (reported with the first object that would pass it, a part by its
// name and a grid text by its text; nothing changed); 15055 without an operation rectangle.
int StepBox(CCirDoc& document, int page, int nx, int ny, bool copyText, const TextMeasure& measure);

// Mirror Box on the page: one copy mirrored about the box's right edge (11300) or bottom
// edge (11301); the box region grows over it. Results as StepBox.
int MirrorBox(CCirDoc& document, int page, int reflection, bool copyText, const TextMeasure& measure);

}  // namespace qv
