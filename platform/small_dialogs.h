#pragma once
// Two small modal dialogs many commands share: the text prompt (one or two texts, a
// caption, a font and colour, pin kinds and the hidden-pin box, chosen by template) and
// the list selection (several texts, the indices the user selected).
#include <optional>
#include <string>
#include <vector>

#include "core/font_spec.h"
#include "core/key_writers.h"
#include "platform/dialog2.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace qv {

class CMultiSelectListBox;

inline constexpr int kButtonDelete = 25;
inline constexpr int kPasswordTemplate = 261;  // "Password": a protected circuit file's password

// Request flags.
enum TextPromptFlags : int {
  kPromptUseFont = 0x01,
  kPromptSecondText = 0x40,
  kPromptPosition = 0x80,
  kPromptCaption = 0x100,
  kPromptReadOnly = 0x200,
  kPromptFocusText = 0x400,
  kPromptAlternativeTemplate = 0x800,
};

struct TextPromptRequest {
  std::string text;       // edit 115: the initial value in, the result out
  int textLimit = 0;      // characters including the terminator; 0 no limit
  std::string text2;      // edit 117 (flag 0x40)
  int text2Limit = 0;
  std::string caption;    // flag 0x100
  FontSpec font;          // flag 1; its colour is edited by "Color..."
  int flags = 0;
  int pinKind = 0;        // 'a'/'d' (3109), 'i'/'o' (3111), 'e'/'r' (3112, 3114)
  QWidget* owner = nullptr;
  int templateId = 0;     // 3105 multi-line, 3109..3114 pin names, 1026 password ...
  int hiddenPin = 0;      // check box 5908 of template 3109
  PointValue* position = nullptr;  // flag 0x80: the remembered position
  int alternativeTemplate = 0;

  void Clear() { *this = TextPromptRequest{}; }
  // Runs the dialog: 1 OK, 2 Cancel, 25 Delete (templates 3109 to 3113).
  int Run();
};

class CTextPromptDlg : public CDialog2 {
 public:
  CTextPromptDlg(TextPromptRequest& request, QWidget* parent);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;

 private:
  void UpdateHiddenPin();
  void SwitchPathMode(bool path);
  TextPromptRequest& request_;
  int behaviour_;  // the template whose rules apply (3114 switches to 3113 for "Path")
  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* multiLine_ = nullptr;
  QLineEdit* edit2_ = nullptr;
  QLabel* edit2Label_ = nullptr;
  QCheckBox* hiddenPin_ = nullptr;
  std::vector<QRadioButton*> radios_;
  std::vector<QLabel*> pathLabels_;
};

class CSelectListDlg : public CDialog2 {
 public:
  CSelectListDlg(int templateId, QWidget* owner);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;

  std::string caption;
  std::vector<std::optional<std::string>> items;  // missing items are not listed
  bool selectAll = false;
  int initialSelection = -1;
  int flags = 0;  // 1: return the indices of `items` (2, a tab stop, is the list's default)
  std::vector<int> selected;  // after OK

 private:
  CMultiSelectListBox* list_ = nullptr;
};

// The chooser the documents' "delete which windows" commands use, on CSelectListDlg.
bool ChoosePlotDocuments(const std::vector<std::string>& names, int helpId, const char* caption,
                         std::vector<int>& chosen);

}  // namespace qv
