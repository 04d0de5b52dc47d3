#pragma once
// Picture objects of a schematic: a graphic object of type Picture shows an image file
// (its FILE attribute) inside its rectangle with a border and a fill. This file holds
// what the Picture dialog changes and the test that tells a picture file by its name.
#include <cstdint>
#include <string>
#include <string_view>

#include "circuit/cir_doc.h"

namespace qv {

// The file filter of the picture file dialogs.
const char* PictureFileFilter();

// The longest FILE text a picture keeps.
inline constexpr std::size_t kPicturePathLimit = 260;

struct PictureEdit {
  std::string file;
  int weight = 1;  // 1..10
  std::uint8_t borderColour = 74, fillColour = 74;
};
PictureEdit PictureEditOf(const CircuitElement& picture);
// Applies the dialog's values; with `saveUndo` as the step "Change Picture" (a picture
// just drawn is already inside its "Add Picture" step). False when nothing differs.
bool ApplyPictureEdit(CCirDoc& document, CircuitElement& picture, const PictureEdit& edit, bool saveUndo);

// Takes a picture just added back out again (its dialog left it without a file): the
// step that added it is undone and forgotten.
void WithdrawNewPicture(CCirDoc& document);

}  // namespace qv
