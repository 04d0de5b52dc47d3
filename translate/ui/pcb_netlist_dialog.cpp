/*
 * Asks for a board format, a file name and whether to rename parts, then has the circuit
 * translated to a netlist. The dialog itself writes no file: OK puts the format and the rename
 * choice into the shared settings and the path into the dialog object, and RunPcbNetlistCommand
 * picks them up from there once the dialog has closed. Renaming is passed on as a callback, so the
 * translation decides when to run it.
 */
#include "translate/ui/pcb_netlist_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "core/document_types.h"
#include "core/paths.h"
#include "editor/ui/schematic_dialogs.h"
#include "editor/ui/schematic_view.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/dialog_controls.h"
#include "platform/typed_file_dialog.h"
#include "translate/pcb_netlist.h"

namespace qv {
namespace {

constexpr int kDialogId = 461;
// The format ids run from 1240 to 1244 in the order of the radio button names, from Protel 1 to
// PADS. Both the loop that creates the buttons and CheckedFormat depend on that.
constexpr int kRenameParts = 1238, kBrowse = 1239, kFirstFormat = 1240, kLastFormat = 1244, kFileEdit = 1245;

class CPcbNetlistDlg : public CDialog2 {
 public:
  CPcbNetlistDlg(const std::string& defaultPath, QWidget* parent)
      : CDialog2(kDialogId, static_cast<PointValue*>(nullptr), parent), defaultPath_(defaultPath) {
    setWindowTitle("Printed Circuit Board");
    setObjectName("PrintedCircuitBoard");
    auto* layout = new QVBoxLayout(Body());
    auto* top = new QHBoxLayout;
    auto* formats = new QGroupBox("PCB type");
    auto* formatLayout = new QVBoxLayout(formats);
    const char* names[5] = {"Protel 1", "Protel 2", "Accel", "OrCad", "PADS"};
    for (int i = 0; i < 5; ++i) {
      auto* radio = new QRadioButton(names[i]);
      SetControlId(radio, kFirstFormat + i);
      formatLayout->addWidget(radio);
      // Reacts to the user's click only, so checking the stored format in OnInitDialog leaves the
      // file name as it was passed in.
      connect(radio, &QRadioButton::clicked, this, [this, i] { FormatClicked(kFirstFormat + i); });
    }
    top->addWidget(formats);
    auto* options = new QGroupBox("Options");
    auto* optionsLayout = new QVBoxLayout(options);
    rename_ = new QCheckBox("Rename Parts");
    SetControlId(rename_, kRenameParts);
    optionsLayout->addWidget(rename_);
    optionsLayout->addStretch(1);
    top->addWidget(options);
    layout->addLayout(top);
    auto* fileGroup = new QGroupBox("File");
    auto* fileLayout = new QHBoxLayout(fileGroup);
    file_ = new QLineEdit;
    file_->setMaxLength(260);
    file_->setMinimumWidth(320);
    SetControlId(file_, kFileEdit);
    fileLayout->addWidget(file_, 1);
    AddCommandButton(this, fileLayout, kBrowse, "Browse...");
    layout->addWidget(fileGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdOk, "&OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "&Cancel");
    AddCommandButton(this, buttons, kIdHelp, "&Help...");
    layout->addLayout(buttons);
  }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    const PcbNetlistSettings& s = PcbNetlistOptions();
    // A stored id that matches no button leaves all of them unchecked, and CheckedFormat then
    // falls back to the first format.
    if (auto* radio = FindControlAs<QRadioButton>(this, s.lastFormatId)) radio->setChecked(true);
    rename_->setChecked(s.renameParts);
    file_->setText(QString::fromStdString(defaultPath_));
  }

  void OnCommand(int id) override {
    if (id != kBrowse) return;
    const int format = CheckedFormat();
    // Both Protel formats, 1240 and 1241, take the last branch and share a filter.
    const char* filter = format == 1244 ? "PADS (*.asc)|*.asc|"
                         : format == 1242 ? "Accel (*.NET)|*.NET|"
                         : format == 1243 ? "OrCad (*.NET)|*.NET|"
                                          : "Protel (*.NET)|*.NET|";
    const std::string chosen = PromptTypedFileNameFrom(this, file_->text().toStdString(), filter, kDocumentSpiceText);
    // An empty answer keeps the name already in the field.
    if (!chosen.empty()) file_->setText(QString::fromStdString(chosen));
  }

  // Saves the choices before the base class ends the dialog, because the caller reads them as soon
  // as DoModal returns. Cancel does not come through here, so the settings of the last run stay.
  void OnOK() override {
    PcbNetlistSettings& s = PcbNetlistOptions();
    s.lastFormatId = CheckedFormat();
    s.renameParts = rename_->isChecked();
    chosenPath = file_->text().toStdString();
    CDialog2::OnOK();
  }

  std::string chosenPath;

 private:
  int CheckedFormat() const {
    for (int id = kFirstFormat; id <= kLastFormat; ++id)
      if (auto* radio = FindControlAs<QRadioButton>(this, id); radio && radio->isChecked()) return id;
    return kFirstFormat;
  }
  // A format's extension replaces the file name's.
  void FormatClicked(int id) {
    std::string path = file_->text().toStdString();
    // An empty field stays empty instead of turning into a bare extension.
    if (path.empty()) return;
    ForceExtension(path, PcbNetlistExtension(id));
    file_->setText(QString::fromStdString(path));
  }

  std::string defaultPath_;
  QCheckBox* rename_ = nullptr;
  QLineEdit* file_ = nullptr;
};

}  // namespace

// Proposes the circuit's own path with the extension of the format used last, and returns the
// paths of what was produced. After a cancel both paths in the result are empty.
PcbCommandResult RunPcbNetlistCommand(CCTDoc& circuit, QWidget* parent) {
  std::string path = circuit.PathName();
  ForceExtension(path, PcbNetlistExtension(PcbNetlistOptions().lastFormatId));
  CPcbNetlistDlg dialog(path, parent);
  PcbCommandResult result;
  if (dialog.DoModal() != kIdOk) return result;
  // OnOK has just stored this id, so the writer matches the format chosen in this run.
  std::unique_ptr<CPcbNetlistWriter> writer = MakePcbNetlistWriterForId(circuit, PcbNetlistOptions().lastFormatId);
  // Stays an empty function when parts are not to be renamed, which tells the translation that
  // there is no rename step.
  std::function<bool()> rename;
  if (PcbNetlistOptions().renameParts)
    rename = [&circuit] {
      // Renaming needs a schematic with a view to work on. For another kind of circuit, or one
      // without a view, the callback reports false and opens no dialog.
      auto* schematic = dynamic_cast<CCirDoc*>(&circuit);
      CCirView* view = schematic ? SchematicViewOf(schematic) : nullptr;
      if (!view) return false;
      // The rename dialog's outcome is read from the undo history: if the current undo step is the
      // same one afterwards, nothing counts as renamed and the callback returns false.
      const PooledListNode* before = circuit.currentUndoStep;
      RunRenameComponentsDialog(*view);
      return circuit.currentUndoStep != before;
    };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const PcbTranslation done = TranslateToPcb(*writer, dialog.chosenPath, rename);
  QApplication::restoreOverrideCursor();
  // The two results are independent, so the caller may get a netlist, an error report, both or
  // neither.
  if (done.netlistWritten) result.netlistPath = dialog.chosenPath;
  if (done.showErrors) result.errorPath = done.errorPath;
  return result;
}

}  // namespace qv
