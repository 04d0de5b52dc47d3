// The Transfer Function dialog: the output expression and the input source chosen from
// the circuit, Calculate fills the three results (app/transfer_function.h does the work),
// Place Text keeps the results as a text on a schematic.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/analysis_run_context.h"
#include "app/app_state.h"
#include "app/transfer_function.h"
#include "app/ui/analysis_statement_update.h"
#include "editor/ui/text_edit_window.h"
#include "app/ui/calculation_dialogs.h"
#include "app/ui/document_views.h"
#include "circuit/cct_doc.h"
#include "circuit/circuit_element.h"
#include "core/analysis_kind.h"
#include "devices/device_list.h"
#include "devices/source_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/source_lookup.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/doc_frames.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kOutputCombo = 17231, kSourceCombo = 17232;
constexpr int kTransferField = 17233, kInputField = 17234, kOutputField = 17235;
constexpr int kCalculate = 17236, kPlaceText = 17237, kCloseButton = 23;
constexpr int kOutputChars = 100;
constexpr std::uint8_t kResultTextFlag = 0x40;  // a grid text that holds the placed results

// Record must carry header.part, which leads from a device to its circuit element. The name is
// built with its scope and kept only if FindIndependentSource finds it, so the list offers names
// that the lookup accepts. Without a current expanded circuit nothing is added.
template <typename Record>
void AddSourceNames(DeviceKind kind, std::vector<std::string>& names) {
  const ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  for (Record* r : Devices<Record>(kind)) {
    const CircuitElement* part = r->header.part;
    if (!part || !circuit) continue;
    const std::string name = GetScopedPartName(circuit, part);
    if (FindIndependentSource(name).found) names.push_back(name);
  }
}

// The grid text that holds the placed results, null when there is none.
GridTextRecord* PlacedResultText(CCTDoc& circuit) {
  // Flags of 0x40 match, while 0x41 is passed over because bit 0 is set. RemovePlacedText uses the
  // same test, so the two must change together.
  for (GridTextRecord& text : circuit.circuit.gridTexts)
    if ((text.flags & kResultTextFlag) && !(text.flags & 1)) return &text;
  return nullptr;
}

// Lasting state lives in the circuit's transferFunction block, not in the controls: Initialise
// reads the block, and Calculate and the check box write to it. That is what lets a dialog closed
// with kReopenDialog come back with its history, source and check mark. The circuit is held by
// reference and must outlive the dialog.
class CTransferFunctionDlg : public CDialog2 {
 public:
  CTransferFunctionDlg(CCTDoc& circuit, QWidget* parent)
      : CDialog2(kTransferFunctionCommand, static_cast<PointValue*>(nullptr), parent), circuit_(circuit) {
    setWindowTitle("Transfer Function");
    auto* layout = new QVBoxLayout(Body());
    auto* form = new QFormLayout;
    output_ = new QComboBox;
    output_->setEditable(true);
    output_->lineEdit()->setMaxLength(kOutputChars);
    SetControlId(output_, kOutputCombo);
    form->addRow("Output Expression", output_);
    source_ = new QComboBox;
    source_->setEditable(true);
    SetControlId(source_, kSourceCombo);
    form->addRow("Input Source Name", source_);
    const char* labels[] = {"Transfer Function", "Input Impedance", "Output Impedance"};
    const int ids[] = {kTransferField, kInputField, kOutputField};
    // The order of fields_ is shared by labels, ids and the three setText calls in Calculate:
    // transfer function, input impedance, output impedance.
    for (int i = 0; i < 3; ++i) {
      fields_[i] = new QLineEdit;
      fields_[i]->setReadOnly(true);
      SetControlId(fields_[i], ids[i]);
      form->addRow(labels[i], fields_[i]);
    }
    layout->addLayout(form);
    placeText_ = new QCheckBox("Place Text");
    SetControlId(placeText_, kPlaceText);
    layout->addWidget(placeText_);
    auto* buttons = new QHBoxLayout;
    AddCommandButton(this, buttons, kCalculate, "Calculate")->setDefault(true);
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kCloseButton, "&Close");
    AddCommandButton(this, buttons, kIdHelp, "&Help...");
    layout->addLayout(buttons);
    Initialise();
    // The clicked signal comes from the user's action and not from setChecked, so restoring the
    // check mark in Initialise does not start a calculation.
    connect(placeText_, &QCheckBox::clicked, this, [this] { DispatchCommand(kPlaceText); });
  }

  void OnCommand(int id) override {
    if (id == kCalculate) {
      if (!Calculate()) CloseDialog(kReopenDialog);
    } else if (id == kPlaceText) {
      circuit_.transferFunction.placeText = placeText_->isChecked() ? 1 : 0;
      // Ticking the box calculates at once, since the text is placed by Calculate from fresh
      // results.
      if (placeText_->isChecked()) Calculate();
      else RemovePlacedText();
    } else if (id == kCloseButton) {
      Close();
    }
  }
  void OnCancel() override { Close(); }

 private:
  // The combos from the circuit: its output history, and its sources (compiled for them).
  void Initialise() {
    TransferFunctionBlock& tf = circuit_.transferFunction;
    std::vector<std::string> outputs;
    tf.Outputs().FillCombo(outputs);
    for (const std::string& o : outputs) output_->addItem(Utf8(o));
    output_->setCurrentIndex(outputs.empty() ? -1 : 0);
    AnalysisRunContext context;
    // The kind is tested first, so Begin is not called while another analysis is active; the
    // source list then stays empty, but a name can still be typed. The names are collected before
    // End because they are read from the expanded circuit's device lists.
    if (CurrentAnalysis().g_analysisKind == kNoAnalysis &&
        context.Begin(circuit_, kAnalysisTransferFunction) == kMsgOk) {
      std::vector<std::string> names = TransferSourceNames();
      for (const std::string& name : names) source_->addItem(Utf8(name));
    }
    context.End();
    // This comes after the items are added, because an empty combo selects its first item on
    // insertion and would show that name instead of the stored source.
    source_->setEditText(Utf8(tf.inputSource));
    const bool schematic = circuit_.windowKind == kWindowSchematic;
    placeText_->setEnabled(schematic);
    placeText_->setChecked(schematic && tf.placeText != 0);
  }

  // False after an error (it was reported); the dialog is then opened again.
  bool Calculate() {
    // An active analysis leaves everything as it is, and true keeps the dialog from being closed
    // and reopened.
    if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return true;
    circuit_.SetDirty(1);
    const std::string output = output_->currentText().trimmed().toStdString();
    const std::string source = source_->currentText().trimmed().toStdString();
    TransferFunctionResults results;
    const MessageId r = CalculateTransferFunction(circuit_, output, source, results);
    fields_[0]->setText(Utf8(results.transferText));
    fields_[1]->setText(Utf8(results.inputText));
    fields_[2]->setText(Utf8(results.outputText));
    // The source is stored before the error check, so the reopened dialog shows it again through
    // Initialise. The output history below gains an entry only after success.
    circuit_.transferFunction.inputSource = results.source;
    if (r != kMsgOk) return false;
    if (!results.output.empty()) {
      circuit_.transferFunction.Outputs().Add(results.output);
      std::vector<std::string> outputs;
      circuit_.transferFunction.Outputs().FillCombo(outputs);
      output_->clear();
      for (const std::string& o : outputs) output_->addItem(Utf8(o));
      output_->setCurrentIndex(0);
    }
    if (placeText_->isChecked() && circuit_.windowKind == kWindowSchematic) PlaceResultText(results.ResultText());
    return true;
  }

  void PlaceResultText(const std::string& text) {
    // A text already on the schematic gets new words only and keeps its position, flags and font.
    if (GridTextRecord* placed = PlacedResultText(circuit_)) {
      placed->text = text;
      return;
    }
    GridTextRecord* record = circuit_.NewGridText();
    if (!record) return;
    const TransferFunctionBlock& tf = circuit_.transferFunction;
    record->text = text;
    record->flags = kResultTextFlag;
    record->font = circuit_.circuit.gridTextFont;
    // The pair -1, -1 means that no position is remembered and gives 2, 2; a stored 7, 4 is used
    // as it stands.
    const bool remembered = tf.textGridX != -1 || tf.textGridY != -1;
    record->x = remembered ? tf.textGridX : 2;
    record->y = remembered ? tf.textGridY : 2;
  }

  void RemovePlacedText() {
    auto& texts = circuit_.circuit.gridTexts;
    texts.remove_if([](const GridTextRecord& t) { return (t.flags & kResultTextFlag) && !(t.flags & 1); });
  }

  // A SPICE text circuit keeps its .TF statement as the dialog leaves it.
  void Close() {
    const TransferFunctionBlock& tf = circuit_.transferFunction;
    CTxtView* view = TextViewOf(&circuit_);
    const std::string output = tf.outputs.count > 0 ? tf.outputs.texts[0] : std::string();
    // FindTextPage can give a negative number when there is no text page, and max turns that into
    // page 0.
    CTxtEditWnd* page = view ? view->PageEditor(std::max(0, circuit_.FindTextPage())) : nullptr;
    // The statement is left alone in batch mode, in a read-only view and while the output history
    // is empty. With V(2) as the first output and V1 as the source, the line becomes ".TF V(2)
    // V1".
    if (page && App().g_batchMode == kBatchNone && !output.empty() && !view->IsReadOnly())
      UpdateAnalysisStatement(page->Editor(), ".TF", ".TF " + output + " " + tf.inputSource);
    // The Close button and OnCancel both end here, so cancelling updates the statement too.
    CloseDialog(kIdCancel);
  }

  CCTDoc& circuit_;
  QComboBox* output_;
  QComboBox* source_;
  QLineEdit* fields_[3];
  QCheckBox* placeText_;
};

}  // namespace

// Reads the device lists of the current expansion, so a caller must have the circuit expanded
// first, as Initialise does through its run context.
std::vector<std::string> TransferSourceNames() {
  std::vector<std::string> names;
  AddSourceNames<SpiceSource>(DeviceKind::SpiceSource, names);
  AddSourceNames<SineSource>(DeviceKind::SineSource, names);
  AddSourceNames<PulseSource>(DeviceKind::PulseSource, names);
  AddSourceNames<UserSource>(DeviceKind::UserSource, names);
  // Sorting must come first because unique drops only neighbouring duplicates: V2, V1, V2 becomes
  // V1, V2, V2 and then V1, V2.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void RunTransferFunctionDialog(CCTDoc& circuit, QWidget* parent) {
  RunReopeningDialog<CTransferFunctionDlg>(circuit, parent);
}

}  // namespace qv
