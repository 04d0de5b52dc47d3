/*
 * Converts a Touchstone network to another parameter kind or number format and writes it to a
 * file. The constructor reads the network into data_ and points_ before it builds the controls,
 * and later steps work from that copy in memory. Button changes only refresh the "To:" line; the
 * conversion itself happens on OK. RunTouchstoneCommand checks Loaded() before showing the dialog,
 * so a failed read ends the command with an empty path.
 */
#include "translate/ui/touchstone_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <sstream>
#include <string>

#include "core/file_base.h"
#include "core/keyed_file.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"
#include "translate/touchstone_convert.h"

namespace qv {
namespace {

// Index-aligned with kinds_ and the button labels; kFormats pairs with formats_ in the same way. A
// change of order must be made in all of them.
constexpr char kKindLetters[] = "SYZHG";
constexpr int kFormats[] = {kTouchstoneDb, kTouchstoneMa, kTouchstoneRi};

}  // namespace

CTouchstoneDlg::CTouchstoneDlg(QWidget* parent, const std::string& path, const std::string* text)
    : CDialog2(kTouchstoneDialog, static_cast<PointValue*>(nullptr), parent) {
  setWindowTitle("Convert Touchstone Files");
  data_.path = path;
  ResolveFilePath(data_.path, kPathData);
  // The port count is taken from the file name, even when the text comes from the window, and is
  // set before either reader runs.
  data_.portCount = TouchstonePortCount(data_.path);
  std::string optionLine;
  if (text) {
    std::istringstream in(*text);
    loaded_ = ReadTouchstoneText(in, data_, points_, &optionLine) == kMsgOk;
  } else {
    loaded_ = ReadTouchstoneFile(points_, data_, &optionLine) == kMsgOk;
  }

  auto* layout = new QVBoxLayout(Body());
  auto* from = new QLabel(Utf8("From: " + optionLine), Body());
  SetControlId(from, kTouchstoneFromLabel);
  layout->addWidget(from);
  auto* choices = new QHBoxLayout;
  auto* kindBox = new QGroupBox("Parameter", Body());
  auto* kindLayout = new QVBoxLayout(kindBox);
  const char* const kKindTexts[] = {"S: Scattering", "Y: Admittance", "Z: Impedance", "H: Hybrid", "G: Mixed"};
  for (int k = 0; k < 5; ++k) {
    kinds_[k] = new QRadioButton(kKindTexts[k], kindBox);
    SetControlId(kinds_[k], kTouchstoneKindFirst + k);
    kindLayout->addWidget(kinds_[k]);
    // The toggled signal also fires for setChecked, so the preselection below already passes
    // through ShowTarget.
    connect(kinds_[k], &QRadioButton::toggled, this, [this] { ShowTarget(); });
  }
  choices->addWidget(kindBox);
  auto* formatBox = new QGroupBox("Format", Body());
  auto* formatLayout = new QVBoxLayout(formatBox);
  const char* const kFormatTexts[] = {"DB: dB-angle", "MA: magnitude-angle", "RI: real-imaginary"};
  for (int k = 0; k < 3; ++k) {
    formats_[k] = new QRadioButton(kFormatTexts[k], formatBox);
    SetControlId(formats_[k], kTouchstoneDbButton + k);
    formatLayout->addWidget(formats_[k]);
    connect(formats_[k], &QRadioButton::toggled, this, [this] { ShowTarget(); });
  }
  formatLayout->addStretch(1);
  choices->addWidget(formatBox);
  layout->addLayout(choices);
  auto* fileBox = new QGroupBox("File", Body());
  auto* fileLayout = new QHBoxLayout(fileBox);
  // Shows the path as the caller gave it, not the resolved one in data_.path.
  path_ = new QLineEdit(Utf8(path), fileBox);
  path_->setMinimumWidth(320);
  SetControlId(path_, kTouchstonePath);
  fileLayout->addWidget(path_, 1);
  AddCommandButton(this, fileLayout, kTouchstoneBrowse, "Browse...");
  layout->addWidget(fileBox);
  to_ = new QLabel(Body());
  SetControlId(to_, kTouchstoneToLabel);
  layout->addWidget(to_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(this, buttons, kIdOk, "OK");
  AddCommandButton(this, buttons, kIdCancel, "Cancel");
  layout->addLayout(buttons);

  // The file's own kind and format are the starting choice; A and T have no button and
  // start as S. H and G exist only for one and two ports.
  const char* kind = std::char_traits<char>::find(kKindLetters, 5, data_.kind);
  // The search covers exactly five letters, leaving out the terminating zero. Kind Z is found at
  // offset 2 and checks the third button; a null result falls back to index 0. No format button is
  // checked yet at this moment, so the refresh this triggers uses ChosenFormat's fallback.
  kinds_[kind ? kind - kKindLetters : 0]->setChecked(true);
  formats_[data_.format == kTouchstoneDb ? 0 : data_.format == kTouchstoneMa ? 1 : 2]->setChecked(true);
  const bool hybrids = data_.portCount == 1 || data_.portCount == 2;
  kinds_[3]->setEnabled(hybrids);
  kinds_[4]->setEnabled(hybrids);
  ShowTarget();
}

CTouchstoneDlg::~CTouchstoneDlg() = default;

char CTouchstoneDlg::ChosenKind() const {
  for (int k = 0; k < 5; ++k)
    if (kinds_[k]->isChecked()) return kKindLetters[k];
  return 'S';
}

int CTouchstoneDlg::ChosenFormat() const {
  for (int k = 0; k < 3; ++k)
    if (formats_[k]->isChecked()) return kFormats[k];
  return kTouchstoneMa;
}

void CTouchstoneDlg::ShowTarget() {
  // Uses the same data, kind and format that OnOK passes to the writer, so the label previews the
  // option line for the current choice.
  if (to_) to_->setText(Utf8("To: " + TouchstoneOptionLine(data_, ChosenKind(), ChosenFormat())));
}

void CTouchstoneDlg::OnCommand(int id) {
  // An unset std::function tests false; calling it would throw.
  if (id != kTouchstoneBrowse || !browse) return;
  std::string current = path_->text().trimmed().toStdString();
  // The extension is forced only on the name offered: with two ports, amp.txt is proposed as
  // amp.s2p, while the edit keeps its text until a name is chosen.
  ForceExtension(current, "s" + std::to_string(data_.portCount) + "p");
  const std::string chosen = browse(current, data_.portCount);
  if (!chosen.empty()) path_->setText(Utf8(chosen));
}

// Each failed step returns without calling the base OnOK, so the dialog stays open for another
// try.
void CTouchstoneDlg::OnOK() {
  std::string target = path_->text().trimmed().toStdString();
  if (target.empty()) {
    ReportMessage("E", kMsgMustSpecifyFileName);
    return;
  }
  // The name is completed first so that the open-file check and the writer both get the same full
  // target.
  CompleteFilePath(target, kPathData);
  // The window's own file (or any other open one) is not overwritten under its window.
  if (CheckPathNotOpenElsewhere(nullptr, target) != kMsgOk) return;
  if (WriteConvertedTouchstone(data_, points_, ChosenKind(), ChosenFormat(), target) != kMsgOk) return;
  // Set only after a successful write, so a non-empty writtenPath means the file was written.
  writtenPath = target;
  CDialog2::OnOK();
}

std::string RunTouchstoneCommand(const std::string& path, const std::string* text, QWidget* parent,
                                 std::function<std::string(const std::string&, int)> browse) {
  CTouchstoneDlg dialog(parent, path, text);
  if (!dialog.Loaded()) return {};
  // Must be set before DoModal, since the Browse button does nothing without it.
  dialog.browse = std::move(browse);
  if (dialog.DoModal() != kIdOk) return {};
  return dialog.writtenPath;
}

}  // namespace qv
