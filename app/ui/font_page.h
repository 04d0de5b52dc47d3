#pragma once
// The program's own font chooser, as a property page: face, style and size lists, the
// Underline and Strikeout boxes where the page offers effects, and a sample drawn in the
// chosen font. It edits one FontSpec: OK stores the choice (keeping the colour and the
// rotation), Cancel puts back the font it was given.
#include <QWidget>

#include "core/font_records.h"
#include "core/font_spec.h"
#include "platform/property_sheet.h"

class QCheckBox;
class QComboBox;

namespace qv {

inline constexpr int kFontFaceCombo = 1001, kFontStyleCombo = 1002, kFontSizeCombo = 1003;
inline constexpr int kFontStrikeOutBox = 1004, kFontUnderlineBox = 1005, kFontSample = 1006;

class CFontPage : public CPropertyPage2 {
 public:
  CFontPage(int templateId, std::string caption, bool effects);

  // Loads a font into the page (none disables the font controls).
  void SetFont(FontSpec* spec);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // The chosen face, style and height into the font record (its colour and rotation stay).
  void StoreFont(FontSpec& spec) const;
  void SetPreviewColor(int colorIndex);
  // The logical font the controls describe now.
  LogFontRecord ChosenFont() const;
  // The face list offers only fixed-pitch faces (for text whose columns line up).
  void ListFixedPitchFacesOnly();

 protected:
  // The page's controls go into this column, above the page's own ones.
  QWidget* FontBox() const { return fontBox_; }
  // The user changed a font control (not when the page loads a font).
  virtual void FontEdited() {}
  // The size list: the usual point sizes.
  void FillSizes();

 private:
  void ShowSpec();
  void FontChanged();

  FontSpec* target_ = nullptr;
  FontSpec loaded_{};
  bool effects_;
  int sampleColor_ = 0;
  QWidget* fontBox_ = nullptr;
  QComboBox* face_ = nullptr;
  QComboBox* style_ = nullptr;
  QComboBox* size_ = nullptr;
  QCheckBox* strikeOut_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QWidget* sample_ = nullptr;
};

}  // namespace qv
