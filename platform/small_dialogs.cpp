/*
 * Builds and runs two modal dialogs, a text prompt and a list selection. The prompt's constructor
 * chooses its controls by template number, OnInitDialog fills them from the caller's
 * TextPromptRequest, and OnOK writes the results back into that same request, which therefore has
 * to outlive the dialog. The list dialog works on its own public fields: the caller sets them
 * before DoModal and reads the selection after an OK. The Delete, font, colour and Select All
 * buttons reach OnCommand by their control ids.
 */
#include "platform/small_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/color_table.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"
#include "platform/dialog_controls.h"
#include "platform/font_conversions.h"

namespace qv {
namespace {

QRadioButton* AddRadio(QBoxLayout* layout, int id, const char* text) {
  auto* radio = new QRadioButton(text);
  SetControlId(radio, id);
  layout->addWidget(radio);
  return radio;
}

// Radio ids by template: 3109 Analog/Digital, 3111 Input/Output, 3112 Enable/Reference,
// 3114 Path/Enable/Reference.
std::vector<std::pair<int, const char*>> RadiosOf(int behaviour) {
  // The order matters beyond the layout: OnInitDialog checks a radio by its position here, and
  // position 0 of 3114 is the Path mode. OnOK asks by id instead, and an id changes its meaning
  // with the template: 5901 is Digital in 3109 but Enable in 3112 and 3114.
  switch (behaviour) {
    case 3109: return {{5900, "Analog"}, {5901, "Digital"}};
    case 3111: return {{5906, "Input"}, {5907, "Output"}};
    case 3112: return {{5901, "Enable"}, {5902, "Reference"}};
    case 3114: return {{5900, "Path"}, {5901, "Enable"}, {5902, "Reference"}};
    default: return {};
  }
}

}  // namespace

int TextPromptRequest::Run() {
  CTextPromptDlg dialog(*this, owner ? owner : QApplication::activeWindow());
  return dialog.DoModal();
}

CTextPromptDlg::CTextPromptDlg(TextPromptRequest& request, QWidget* parent)
    : CDialog2(request.flags & kPromptAlternativeTemplate ? request.alternativeTemplate : request.templateId,
               request.flags & kPromptPosition ? request.position : nullptr, parent),
      request_(request),
      behaviour_(templateId) {
  auto* layout = new QVBoxLayout(Body());
  // Exactly one of multiLine_ and edit_ is made; later methods rely on this when they test one and
  // use the other.
  if (behaviour_ == 3105) {
    multiLine_ = new QPlainTextEdit;
    SetControlId(multiLine_, 115);
    layout->addWidget(multiLine_);
  } else {
    edit_ = new QLineEdit;
    SetControlId(edit_, 115);
    if (behaviour_ == 1026 || behaviour_ == kPasswordTemplate) edit_->setEchoMode(QLineEdit::Password);
    if (behaviour_ == kPasswordTemplate) layout->addWidget(new QLabel("This file is password protected. Enter the password."));
    layout->addWidget(edit_);
  }
  auto* radioRow = new QHBoxLayout;
  for (const auto& [id, text] : RadiosOf(behaviour_)) radios_.push_back(AddRadio(radioRow, id, text));
  // Joining the main layout gives the radios a common parent, and Qt makes sibling radio buttons
  // exclusive, so no button group is needed.
  layout->addLayout(radioRow);
  if (behaviour_ == 3109) {
    hiddenPin_ = new QCheckBox("Hidden pin");
    SetControlId(hiddenPin_, 5908);
    layout->addWidget(hiddenPin_);
    connect(hiddenPin_, &QCheckBox::toggled, this, [this] { UpdateHiddenPin(); });
  }
  // Whether the second text exists is settled here; later only its visibility changes, in
  // UpdateHiddenPin for 3109 and in SwitchPathMode for 3114.
  const bool second = (request_.flags & kPromptSecondText) || behaviour_ == 3113 || behaviour_ == 3114 || behaviour_ == 3109;
  if (second) {
    edit2Label_ = new QLabel(behaviour_ == 3109 ? "Connect pin to node" : "Output");
    SetControlId(edit2Label_, behaviour_ == 3109 ? 5909 : 5907);
    edit2_ = new QLineEdit;
    SetControlId(edit2_, 117);
    layout->addWidget(edit2Label_);
    layout->addWidget(edit2_);
  }
  if (behaviour_ == 3114) {
    for (const auto& [id, text] : {std::pair{5906, "Input"}}) {
      auto* label = new QLabel(text);
      SetControlId(label, id);
      layout->insertWidget(0, label);
      pathLabels_.push_back(label);
    }
    pathLabels_.push_back(edit2Label_);
    for (std::size_t i = 0; i < radios_.size(); ++i)
      connect(radios_[i], &QRadioButton::toggled, this, [this, i](bool on) {
        if (on) SwitchPathMode(i == 0);
      });
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(this, buttons, kIdOk, "&OK")->setDefault(true);
  AddCommandButton(this, buttons, kIdCancel, "&Cancel");
  // Tested while a 3114 dialog still has behaviour_ 3114, so that dialog has no Delete button even
  // when Path mode later switches it to the 3113 rules.
  if (behaviour_ >= 3109 && behaviour_ <= 3113) AddCommandButton(this, buttons, kButtonDelete, "&Delete");
  if (behaviour_ == 3105) {
    AddCommandButton(this, buttons, 18022, "&Font...");
    AddCommandButton(this, buttons, 31, "Color...");
  }
  layout->addLayout(buttons);
}

void CTextPromptDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  const QString text = Utf8(request_.text);
  if (multiLine_) multiLine_->setPlainText(text);
  if (edit_) {
    edit_->setText(text);
    // The limit counts a terminator that QLineEdit does not: a limit of 21 allows 20 characters.
    if (request_.textLimit > 0) edit_->setMaxLength(request_.textLimit - 1);
  }
  if (edit2_) {
    edit2_->setText(Utf8(request_.text2));
    if (request_.text2Limit > 0) edit2_->setMaxLength(request_.text2Limit - 1);
  }
  if (request_.flags & kPromptCaption) setWindowTitle(Utf8(request_.caption));
  QWidget* textControl = edit_ ? static_cast<QWidget*>(edit_) : multiLine_;
  if (request_.flags & kPromptReadOnly) {
    if (edit_) edit_->setReadOnly(true);
    if (multiLine_) multiLine_->setReadOnly(true);
    if (QWidget* ok = FindControl(this, kIdOk)) ok->setFocus();
  }
  if (request_.flags & kPromptUseFont) {
    FontSpec font = request_.font;
    font.style &= static_cast<std::uint8_t>(~0x70);  // no rotation in an edit
    textControl->setFont(CreateFontFromSpec(font));
  }
  const int kind = request_.pinKind;
  if (!radios_.empty()) {
    // An unset kind falls back to the first radio for 3109 and 3111, but to Reference for 3112 and
    // 3114. For 3114 'e' gives index 1 and anything else index 2, so Path is never preselected.
    std::size_t checked = 0;
    if (behaviour_ == 3109 && kind == 'd') checked = 1;
    if (behaviour_ == 3111 && kind == 'o') checked = 1;
    if (behaviour_ == 3112 && kind != 'e') checked = 1;
    if (behaviour_ == 3114) checked = kind == 'e' ? 1 : 2;
    radios_[checked]->setChecked(true);
  }
  if (hiddenPin_) hiddenPin_->setChecked(request_.hiddenPin != 0);
  // Called directly because setChecked(false) on a fresh box changes nothing and sends no toggled
  // signal, which would leave the node field visible.
  UpdateHiddenPin();
  if (behaviour_ == 3114) SwitchPathMode(false);
  if (request_.flags & kPromptFocusText) textControl->setFocus();
}

void CTextPromptDlg::UpdateHiddenPin() {
  if (!hiddenPin_ || !edit2_) return;
  edit2_->setVisible(hiddenPin_->isChecked());
  edit2Label_->setVisible(hiddenPin_->isChecked());
}

// 3114: "Path" takes the input and output names (the 3113 rules), the others one name.
void CTextPromptDlg::SwitchPathMode(bool path) {
  // OnOK follows behaviour_, so this switch makes it store the second text in Path mode and skip
  // pinKind; templateId stays 3114.
  behaviour_ = path ? 3113 : 3114;
  for (QLabel* label : pathLabels_) label->setVisible(path);
  if (edit2_) edit2_->setVisible(path);
}

void CTextPromptDlg::OnOK() {
  if (!(request_.flags & kPromptReadOnly)) {
    request_.text = edit_ ? edit_->text().toStdString() : multiLine_->toPlainText().toStdString();
    // In 3114 without Path the second field is hidden, and its text is stored only if the caller
    // set kPromptSecondText.
    if (edit2_ && ((request_.flags & kPromptSecondText) || behaviour_ == 3113 || behaviour_ == 3109))
      request_.text2 = edit2_->text().toStdString();
  }
  auto checked = [this](int id) {
    auto* radio = FindControlAs<QRadioButton>(this, id);
    return radio && radio->isChecked();
  };
  switch (behaviour_) {
    case 3109:
      request_.pinKind = checked(5901) ? 'd' : 'a';
      request_.hiddenPin = hiddenPin_->isChecked() ? 1 : 0;
      break;
    case 3111: request_.pinKind = checked(5907) ? 'o' : 'i'; break;
    case 3112:
    case 3114: request_.pinKind = checked(5901) ? 'e' : 'r'; break;
    default: break;
  }
  // Tells the caller which mode was chosen: 3113 for Path, where pinKind keeps its old value, or
  // 3114 with pinKind 'e' or 'r'.
  if (templateId == 3114) request_.templateId = behaviour_;
  CloseDialog(kIdOk);
}

void CTextPromptDlg::OnCommand(int id) {
  if (id == kButtonDelete) {
    // Closes without OnOK, so the request's texts and pin fields stay as they were.
    CloseDialog(kButtonDelete);
  } else if (id == 31) {
    // The font stores a palette index, not a colour: the index becomes RGB for the chooser, and
    // the choice is rounded to the nearest palette entry.
    const ColorRef c = PaletteColor(request_.font.colour);
    const QColor chosen = QColorDialog::getColor(QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)), this);
    if (chosen.isValid())
      request_.font.colour = static_cast<std::uint8_t>(FindNearestColorIndex(Rgb(chosen.red(), chosen.green(), chosen.blue())));
  } else if (id == 18022) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, CreateFontFromSpec(request_.font), this);
    if (ok) {
      LogFontRecord logFont;
      logFont.faceName = font.family().toStdString();
      // pixelSize() is -1 for a font sized in points, and then the point size is converted. A 16
      // pixel font gives -16, the Windows form of a character height.
      logFont.height = font.pixelSize() > 0 ? -font.pixelSize() : PointSizeToFontHeight(font.pointSize());
      logFont.weight = font.bold() ? 700 : 400;
      logFont.italic = font.italic();
      logFont.underline = font.underline();
      logFont.strikeOut = font.strikeOut();
      LogFontToFontSpec(request_.font, logFont);
      (multiLine_ ? static_cast<QWidget*>(multiLine_) : edit_)->setFont(CreateFontFromSpec(request_.font));
    }
  }
}

CSelectListDlg::CSelectListDlg(int dialogTemplate, QWidget* owner)
    : CDialog2(dialogTemplate, static_cast<PointValue*>(nullptr), owner) {
  auto* layout = new QVBoxLayout(Body());
  list_ = new CMultiSelectListBox;
  SetControlId(list_, 109);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  AddCommandButton(this, buttons, 1422, "Select All");
  buttons->addStretch(1);
  AddCommandButton(this, buttons, kIdOk, "&OK")->setDefault(true);
  AddCommandButton(this, buttons, kIdCancel, "&Cancel");
  layout->addLayout(buttons);
}

void CSelectListDlg::OnInitDialog() {
  // Each row carries its index in items, because missing items shift the rows: with the second of
  // three missing, rows 0 and 1 carry 0 and 2.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]) ListAddStringWithData(list_, *items[i], static_cast<long long>(i));
  if (selectAll) list_->selectAll();
  else if (initialSelection >= 0 && initialSelection < list_->count()) list_->item(initialSelection)->setSelected(true);
  setWindowTitle(Utf8(caption));
  CDialog2::OnInitDialog();
}

void CSelectListDlg::OnOK() {
  list_->ReadSelection();
  selected = list_->selection;
  // Turns row numbers into indices of items by the data stored with each row; in the example of
  // OnInitDialog rows 0 and 1 become 0 and 2.
  if (flags & 1)
    for (int& row : selected) row = static_cast<int>(list_->item(row)->data(Qt::UserRole).toLongLong());
  CloseDialog(kIdOk);
}

void CSelectListDlg::OnCommand(int id) {
  if (id == 1422) list_->selectAll();
}

bool ChoosePlotDocuments(const std::vector<std::string>& names, int helpId, const char* caption,
                         std::vector<int>& chosen) {
  CSelectListDlg dialog(12208, QApplication::activeWindow());
  dialog.templateId = helpId;
  dialog.caption = caption ? caption : "";
  for (const std::string& name : names) dialog.items.emplace_back(name);
  dialog.flags = 1;
  // After anything but OK the caller's vector stays untouched.
  if (dialog.DoModal() != kIdOk) return false;
  chosen = dialog.selected;
  return true;
}

}  // namespace qv
