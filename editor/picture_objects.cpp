/*
 * Supplies the picture dialog with its file filter and a picture's current values, and writes the
 * edited values back. PictureEditOf fills the dialog and also serves ApplyPictureEdit as the state
 * to compare with, so an edit without a difference leaves document and undo list alone.
 */
#include "editor/picture_objects.h"

#include <algorithm>
#include <cctype>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "editor/element_geometry.h"

namespace qv {

const char* PictureFileFilter() {
  // Pairs of description and patterns separated by '|', closed by "||". A new format needs its
  // patterns in the combined first entry as well as a pair of its own.
  return "All Image Files|*.BMP;*.DIB;*.RLE;*.JPG;*.JPEG;*.JPE;*.JFIF;*.GIF;*.EMF;*.WMF;*.TIF;*.TIFF;*.PNG;*.ICO|"
         "BMP (*.BMP;*.DIB;*.RLE)|*.BMP;*.DIB;*.RLE|JPEG (*.JPG;*.JPEG;*.JPE;*.JFIF)|*.JPG;*.JPEG;*.JPE;*.JFIF|"
         "GIF (*.GIF)|*.GIF|EMF (*.EMF)|*.EMF|WMF (*.WMF)|*.WMF|TIFF (*.TIF;*.TIFF)|*.TIF;*.TIFF|PNG (*.PNG)|*.PNG|"
         "ICO (*.ICO)|*.ICO||";
}

PictureEdit PictureEditOf(const CircuitElement& picture) {
  PictureEdit edit;
  edit.file = GetAttributeValue(&picture, kAttrFile);
  edit.weight = std::clamp<int>(picture.style.weight, 1, 10);
  edit.borderColour = picture.style.colour;
  edit.fillColour = picture.style.fillColour;
  return edit;
}

bool ApplyPictureEdit(CCirDoc& d, CircuitElement& picture, const PictureEdit& edit, bool saveUndo) {
  PictureEdit wanted = edit;
  if (wanted.file.size() > kPicturePathLimit) wanted.file.resize(kPicturePathLimit);
  wanted.weight = std::clamp(wanted.weight, 1, 10);
  const PictureEdit now = PictureEditOf(picture);
  // Both weights are already clamped here: a stored weight of 0 reads as 1, so confirming the
  // dialog unchanged is no edit.
  if (now.file == wanted.file && now.weight == wanted.weight && now.borderColour == wanted.borderColour &&
      now.fillColour == wanted.fillColour)
    return false;
  // Has to come before the first change, so that the undo step holds the old values.
  if (saveUndo) d.SaveUndo("Change Picture");
  SetAttributeValue(d.circuit, picture, kAttrFile, wanted.file);
  picture.style.weight = static_cast<std::uint8_t>(wanted.weight);
  picture.style.colour = wanted.borderColour;
  picture.style.fillColour = wanted.fillColour;
  MarkElementStale(picture);
  d.OnDocumentChanged();
  return true;
}

void WithdrawNewPicture(CCirDoc& d) {
  d.DiscardUndoStep(true);
  d.OnDocumentChanged();
}

}  // namespace qv
