/*
 * Lets the user choose how a circuit is exported to SPICE text, then runs the export. Settings
 * travel through the shared SpiceExport() object: the dialog fills its controls from it when it
 * opens and writes them back on OK, while only the file path is handed over through chosenPath.
 * Make SUBCKT is the central switch, since it decides which controls are enabled and which file
 * name is proposed. The export runs after the modal loop ends with OK, and its result becomes the
 * return value.
 */
#include "translate/ui/spice_export_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "circuit/cct_doc.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/dialog_controls.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"
#include "translate/spice_export.h"
#include "translate/spice_export_settings.h"

namespace qv {
namespace {

constexpr int kTransient = 19608, kAc = 19609, kDc = 19610, kTf = 19611, kSens = 19612;
constexpr int kExpandSubckt = 19613, kBrowse = 19614, kReport = 19615, kOptions = 19616, kMakeSubckt = 19617;
constexpr int kSubcktName = 19618, kSubcktPins = 19619, kAddToNomLib = 19620, kFileEdit = 115;
// The dialect buttons take three consecutive ids, 19601 to 19603, and the chosen id itself is what
// the settings store.
constexpr int kDialectFirst = 19601;
// The position here is also the bit number in the settings' analyses mask and the index of the
// label, so reordering the entries changes what a stored mask means.
constexpr int kAnalysisBoxes[5] = {kTransient, kAc, kDc, kTf, kSens};

class CTranslateToSpiceDlg : public CDialog2 {
 public:
  CTranslateToSpiceDlg(const std::string& circuitPath, QWidget* parent)
      : CDialog2(kSpiceExportCommand, static_cast<PointValue*>(nullptr), parent), circuitPath_(circuitPath) {
    setWindowTitle("Translate to SPICE");
    setObjectName("TranslateToSpice");
    auto* layout = new QVBoxLayout(Body());
    auto* top = new QHBoxLayout;
    auto* analyses = new QGroupBox("Analysis");
    auto* analysesLayout = new QVBoxLayout(analyses);
    const char* analysisNames[5] = {"Transient", "AC", "DC", "TF", "SENS"};
    for (int i = 0; i < 5; ++i) analysesLayout->addWidget(Check(kAnalysisBoxes[i], analysisNames[i]));
    top->addWidget(analyses);
    auto* dialects = new QGroupBox("SPICE");
    auto* dialectLayout = new QVBoxLayout(dialects);
    const char* dialectNames[3] = {"SPICE 2G", "PSpice", "SPICE3"};
    for (int i = 0; i < 3; ++i) {
      auto* radio = new QRadioButton(dialectNames[i]);
      // The ids follow the order of dialectNames, so PSpice, at index 1, gets 19602.
      SetControlId(radio, kDialectFirst + i);
      dialectLayout->addWidget(radio);
    }
    top->addWidget(dialects);
    auto* options = new QVBoxLayout;
    options->addWidget(Check(kReport, "Report"));
    options->addWidget(Check(kOptions, ".Options"));
    options->addWidget(Check(kExpandSubckt, "Expand SUBCKT"));
    options->addWidget(Check(kMakeSubckt, "Make SUBCKT"));
    options->addWidget(Check(kAddToNomLib, "Add To Nom.lib"));
    top->addLayout(options);
    layout->addLayout(top);
    auto* fileGroup = new QGroupBox("File");
    auto* fileLayout = new QHBoxLayout(fileGroup);
    file_ = Edit(kFileEdit);
    fileLayout->addWidget(file_, 1);
    AddCommandButton(this, fileLayout, kBrowse, "Browse...");
    layout->addWidget(fileGroup);
    auto* subckt = new QGridLayout;
    auto* nameGroup = new QGroupBox("SUBCKT Name");
    (new QHBoxLayout(nameGroup))->addWidget(name_ = Edit(kSubcktName));
    auto* pinsGroup = new QGroupBox("SUBCKT Pins");
    (new QHBoxLayout(pinsGroup))->addWidget(pins_ = Edit(kSubcktPins));
    subckt->addWidget(nameGroup, 0, 0);
    subckt->addWidget(pinsGroup, 0, 1);
    layout->addLayout(subckt);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdOk, "OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "Cancel");
    AddCommandButton(this, buttons, kIdHelp, "&Help..");
    layout->addLayout(buttons);
    // Connected only after the layouts are attached to Body(), because until then the box is no
    // child of this dialog. The clicked signal comes from user action and not from setChecked, so
    // OnInitDialog has to call both helpers itself.
    connect(CheckBox(kMakeSubckt), &QCheckBox::clicked, this, [this] {
      UpdateEnables();
      SynchroniseFileName();
    });
  }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    const SpiceExportSettings& s = SpiceExport();
    // Bit i drives box i: a mask of 5 checks Transient (bit 0) and DC (bit 2).
    for (int i = 0; i < 5; ++i) CheckBox(kAnalysisBoxes[i])->setChecked((s.analyses >> i) & 1);
    // A stored dialect that matches no button leaves all three unchecked, and OnOK then keeps the
    // stored value.
    if (auto* radio = FindControlAs<QRadioButton>(this, s.dialect)) radio->setChecked(true);
    CheckBox(kReport)->setChecked(s.report);
    CheckBox(kOptions)->setChecked(s.optionsLine);
    CheckBox(kExpandSubckt)->setChecked(s.expandSubckt);
    CheckBox(kMakeSubckt)->setChecked(s.makeSubckt);
    CheckBox(kAddToNomLib)->setChecked(s.addToNomLib);
    name_->setText(QString::fromStdString(s.subcktName));
    pins_->setText(QString::fromStdString(s.subcktPins));
    // Must come before SynchroniseFileName, which derives the subcircuit file name from the text
    // in this edit.
    file_->setText(QString::fromStdString(circuitPath_));
    UpdateEnables();
    SynchroniseFileName();
  }

  void OnCommand(int id) override {
    if (id != kBrowse) return;
    std::string chosen = file_->text().toStdString();
    PromptFileName(kSubcktFilter, false, this, {}, chosen, {}, "SPICE Text File");
    // An empty result leaves the current name in place.
    if (!chosen.empty()) file_->setText(QString::fromStdString(chosen));
  }

  void OnOK() override {
    SpiceExportSettings& s = SpiceExport();
    chosenPath = file_->text().toStdString();
    // The mask is rebuilt from zero, so Transient and DC give 1 | 4 = 5. Disabled boxes are read
    // as well, which preserves the analysis choices through a subcircuit export.
    s.analyses = 0;
    for (int i = 0; i < 5; ++i)
      if (CheckBox(kAnalysisBoxes[i])->isChecked()) s.analyses |= 1 << i;
    for (int i = 0; i < 3; ++i)
      if (FindControlAs<QRadioButton>(this, kDialectFirst + i)->isChecked()) s.dialect = kDialectFirst + i;
    s.report = CheckBox(kReport)->isChecked();
    s.optionsLine = CheckBox(kOptions)->isChecked();
    s.expandSubckt = CheckBox(kExpandSubckt)->isChecked();
    s.makeSubckt = CheckBox(kMakeSubckt)->isChecked();
    s.addToNomLib = CheckBox(kAddToNomLib)->isChecked();
    // Name and pins are stored only for a subcircuit; otherwise the earlier values remain. The
    // name is trimmed first, so one made of blanks counts as missing, and returning before the
    // base OnOK keeps the dialog open with the focus on the name.
    if (s.makeSubckt) {
      s.subcktName = name_->text().trimmed().toStdString();
      s.subcktPins = pins_->text().toStdString();
      if (s.subcktName.empty()) {
        ReportMessage("F", "Missing Subckt Name");
        name_->setFocus();
        return;
      }
    }
    CDialog2::OnOK();
  }

  // Meaningful to the caller only after DoModal has returned kIdOk.
  std::string chosenPath;

 private:
  // The box is created without a parent and gets one when its layout is attached to a widget,
  // which then owns it. Edit works the same way.
  QCheckBox* Check(int id, const char* text) {
    auto* box = new QCheckBox(text);
    SetControlId(box, id);
    return box;
  }
  QLineEdit* Edit(int id) {
    auto* edit = new QLineEdit;
    SetControlId(edit, id);
    return edit;
  }
  QCheckBox* CheckBox(int id) { return FindControlAs<QCheckBox>(this, id); }

  // Changes only the enabled state, so check marks and texts survive switching Make SUBCKT on and
  // off. Report and Expand SUBCKT apply in both modes and are left alone.
  void UpdateEnables() {
    const bool subckt = CheckBox(kMakeSubckt)->isChecked();
    for (int id : kAnalysisBoxes) CheckBox(id)->setEnabled(!subckt);
    CheckBox(kOptions)->setEnabled(!subckt);
    CheckBox(kAddToNomLib)->setEnabled(subckt);
    name_->setEnabled(subckt);
    pins_->setEnabled(subckt);
  }

  // A subcircuit goes to the library folder as NAME.LIB; a whole circuit beside the
  // schematic as NAME.CKT.
  void SynchroniseFileName() {
    std::string path = file_->text().toStdString();
    if (CheckBox(kMakeSubckt)->isChecked()) {
      // Either slash style ends the folder part, and only the last extension is dropped:
      // /work/filter.v2.sch gives filter.v2, then filter.v2.LIB, which CompleteFilePath completes
      // for the library path.
      std::string base = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
      if (const std::size_t dot = base.find_last_of('.'); dot != std::string::npos) base.erase(dot);
      path = base + ".LIB";
      CompleteFilePath(path, kPathLibrary);
    } else {
      // Starts from the circuit's own path, not the edit, so leaving subcircuit mode discards a
      // typed or browsed name.
      path = circuitPath_;
      ForceExtension(path, "CKT");
    }
    file_->setText(QString::fromStdString(path));
  }

  std::string circuitPath_;
  QLineEdit* file_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* pins_ = nullptr;
};

}  // namespace

bool RunSpiceExportCommand(CCTDoc& circuit, QWidget* parent) {
  CTranslateToSpiceDlg dialog(circuit.PathName(), parent);
  if (dialog.DoModal() != kIdOk) return false;
  // Override cursors stack in Qt, so each set needs its restore; a return added between the two
  // calls would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const MessageId result = RunSpiceExport(circuit, dialog.chosenPath);
  QApplication::restoreOverrideCursor();
  return result == kMsgOk;
}

}  // namespace qv
