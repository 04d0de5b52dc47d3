#pragma once
// The Grid Text sheet: the text (Text), its text, border and fill colours and border weight
// (Patterns), its orientation, its font, and for new texts the Stepping page that places
// an array. Text mode and Flag mode clicks open it empty to place new texts; a double
// click on a grid text opens it on that text, where Apply and OK write the values (one
// undo step) and Cancel after an Apply puts back what the text was.
#include "editor/grid_text_edit.h"
#include "platform/property_sheet.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace qv {

class CCirView;
class ColorChooser;

class CGridTextSheet : public CPropertySheet2 {
 public:
  // text: the edited grid text, or null to place new ones.
  CGridTextSheet(CCirView& view, GridTextRecord* text, bool flagMode);
  void ApplyAllPages() override;

  GridTextValues values;
  GridTextStepping stepping;
  bool hasStepping = false;

 private:
  CCirView& view_;
  GridTextRecord* text_;
  bool recordUndo_ = true;
};

class CTextPage : public CPropertyPage2 {
 public:
  explicit CTextPage(CGridTextSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  QPlainTextEdit* edit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CGridTextSheet& sheet_;
};

class CTextColorPage : public CPropertyPage2 {
 public:
  explicit CTextColorPage(CGridTextSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  ColorChooser* text = nullptr;
  ColorChooser* border = nullptr;
  ColorChooser* fill = nullptr;
  QComboBox* weight = nullptr;

 private:
  CGridTextSheet& sheet_;
};

class COrientationPage : public CPropertyPage2 {
 public:
  explicit COrientationPage(CGridTextSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  QRadioButton* buttons[4] = {};  // Normal, Up, Down, Upside Down

 private:
  CGridTextSheet& sheet_;
};

class CTextFontPage : public CPropertyPage2 {
 public:
  explicit CTextFontPage(CGridTextSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  QFontComboBox* face = nullptr;
  QSpinBox* size = nullptr;
  QCheckBox *bold = nullptr, *italic = nullptr, *underline = nullptr, *strikeOut = nullptr;

 private:
  CGridTextSheet& sheet_;
};

class CStepPage : public CPropertyPage2 {
 public:
  explicit CStepPage(CGridTextSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  QLineEdit *countX = nullptr, *pitchX = nullptr, *countY = nullptr, *pitchY = nullptr;

 private:
  CGridTextSheet& sheet_;
};

// Text mode (flag false) and Flag mode clicks: the sheet for new texts; on OK the texts are
// placed at the point of the page. True when texts were made.
bool AddGridTextAt(CCirView& view, int page, GridPoint at, bool flagMode);
// A double click on a grid text.
void EditGridText(CCirView& view, GridTextRecord& text);

}  // namespace qv
