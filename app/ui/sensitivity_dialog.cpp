// The Sensitivity dialog: up to ten outputs, the parameters to work (parts, models or
// symbolic variables of the compiled circuit), one parameter with its results in the
// dialog or several with a report that opens beside the circuit. app/sensitivity.h does
// the work.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/analysis_run_context.h"
#include "app/app_state.h"
#include "core/document_types.h"
#include "app/sensitivity.h"
#include "app/sensitivity_parameters.h"
#include "app/ui/analysis_statement_update.h"
#include "editor/ui/text_edit_window.h"
#include "app/ui/calculation_dialogs.h"
#include "app/ui/document_views.h"
#include "app/ui/file_commands.h"
#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/doc_frames.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kResultList = 17251, kItemList = 17262, kMultipleList = 17263, kSingleList = 17258;
constexpr int kComponent = 17252, kModel = 17253, kSymbolic = 17254, kOne = 17256, kMultiple = 17257;
constexpr int kAllOn = 17259, kDefault = 17260, kAllOff = 17261, kCalculate = 17255, kCloseButton = 23;

// The parameters selected in a circuit's dialog between its openings (per circuit file;
// the outputs, the parameter kind and Multiple are the circuit's own, kept in its file).
std::map<std::string, std::vector<SteppingEntry>>& SelectionByCircuit() {
  // A std::map does not move its values when other circuits are added, so the reference a dialog
  // keeps to its own vector stays valid while the dialog is open.
  static std::map<std::string, std::vector<SteppingEntry>> selections;
  return selections;
}

// The mask leaves just the kind bits, so that other bits in flags cannot spoil a comparison with
// block_.parameterType.
std::uint32_t TypeOf(const SteppingEntry& e) { return e.flags & (kStepComponent | kStepModel | kStepSymbolic); }

// Part and model names match in either case, so "R1" equals "r1", while the parameter must match
// exactly. The flags take no part in the comparison.
bool Same(const SteppingEntry& a, const SteppingEntry& b) {
  return EqualNoCase(a.name, b.name) && a.parameter == b.parameter;
}

// The dialog works directly on the circuit's own block_ and on the stored selection_, so a change
// counts at once and there is no OK step that could take it back. The type choice fills the item
// list, the current item fills the parameter lists, and Synchronise carries the marks in those
// lists back into selection_. Calculate and Close read the output column first, because the table
// cells are not tied to block_.
class CSensitivityDlg : public CDialog2 {
 public:
  // The lookup for selection_ creates an empty vector at a circuit's first opening and finds the
  // earlier choice at later ones.
  CSensitivityDlg(CCTDoc& circuit, QWidget* parent)
      : CDialog2(kSensitivityCommand, static_cast<PointValue*>(nullptr), parent),
        circuit_(circuit),
        block_(circuit.sensitivity),
        selection_(SelectionByCircuit()[circuit.PathName()]) {
    setWindowTitle("Sensitivity Analysis");
    auto* layout = new QVBoxLayout(Body());
    results_ = new QTableWidget(kSensitivityOutputCount, 3);
    SetControlId(results_, kResultList);
    results_->setHorizontalHeaderLabels({"Output", "Sensitivity", "Sensitivity (%/%)"});
    results_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    results_->setMinimumWidth(420);
    layout->addWidget(results_);

    auto* lists = new QHBoxLayout;
    auto* typeColumn = new QVBoxLayout;
    types_ = new QButtonGroup(this);
    for (auto [id, text] : {std::pair{kComponent, "Component"}, {kModel, "Model"}, {kSymbolic, "Symbolic"}})
      typeColumn->addWidget(AddRadio(types_, id, text));
    typeColumn->addSpacing(8);
    modes_ = new QButtonGroup(this);
    for (auto [id, text] : {std::pair{kOne, "One"}, {kMultiple, "Multiple"}})
      typeColumn->addWidget(AddRadio(modes_, id, text));
    typeColumn->addStretch(1);
    lists->addLayout(typeColumn);
    items_ = new QListWidget;
    SetControlId(items_, kItemList);
    lists->addWidget(items_);
    single_ = new QListWidget;
    SetControlId(single_, kSingleList);
    multiple_ = new QListWidget;
    multiple_->setSelectionMode(QAbstractItemView::MultiSelection);
    SetControlId(multiple_, kMultipleList);
    lists->addWidget(single_);
    lists->addWidget(multiple_);
    layout->addLayout(lists);

    auto* buttons = new QHBoxLayout;
    allOn_ = AddCommandButton(this, buttons, kAllOn, "All On");
    default_ = AddCommandButton(this, buttons, kDefault, "&Default");
    allOff_ = AddCommandButton(this, buttons, kAllOff, "All Off");
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kCalculate, "Calculate")->setDefault(true);
    AddCommandButton(this, buttons, kCloseButton, "&Close");
    AddCommandButton(this, buttons, kIdHelp, "&Help...");
    layout->addLayout(buttons);
    // This runs before the three list signals are connected, so rows set while the lists are first
    // filled reach no handler. The fill methods therefore call each other directly and do not rely
    // on the signals alone.
    Initialise();
    connect(items_, &QListWidget::currentRowChanged, this, [this] { FillParameters(); });
    connect(single_, &QListWidget::currentRowChanged, this, [this] { Synchronise(); });
    connect(multiple_, &QListWidget::itemSelectionChanged, this, [this] { Synchronise(); });
  }

  void OnCommand(int id) override {
    switch (id) {
      case kComponent: case kModel: case kSymbolic:
        block_.parameterType = id == kComponent ? kStepComponent : id == kModel ? kStepModel : kStepSymbolic;
        FillItems();
        break;
      case kOne: case kMultiple: SetMultiple(id == kMultiple); break;
      case kAllOff:
        // This drops the entries of all items, not just of the one shown. FillParameters then
        // shows the rows unmarked, and in Multiple mode it leaves the empty selection as it is.
        selection_.clear();
        FillParameters();
        break;
      case kAllOn: case kDefault:
        // The selection takes in candidates of every kind and item, including those that the lists
        // do not show at the moment.
        selection_ = candidates_;
        FillParameters();
        break;
      case kCalculate: Calculate(); break;
      case kCloseButton: Close(); break;
      default: break;
    }
  }
  // Cancelling goes the same way as the Close button, so the outputs typed so far are kept and the
  // statement is updated.
  void OnCancel() override { Close(); }

 private:
  // The id serves both as control id and as group id, which lets Initialise find the radio again
  // with button(id). The clicked signal is used because it comes from the user's click and not
  // from setChecked, so presetting a radio dispatches no command.
  QRadioButton* AddRadio(QButtonGroup* group, int id, const char* text) {
    auto* radio = new QRadioButton(text);
    SetControlId(radio, id);
    group->addButton(radio, id);
    connect(radio, &QRadioButton::clicked, this, [this, id] { DispatchCommand(id); });
    return radio;
  }

  // The circuit is compiled once for what it offers: every part value and model parameter
  // a calculation can work, and the outputs of its .SENS statement when none are set.
  void Initialise() {
    block_.present = 1;
    AnalysisRunContext context;
    // The circuit is compiled only when no other analysis is running, since the test on the left
    // stops Begin from being called. If either test fails, candidates_ stays empty and so do the
    // lists. What the dialog needs is copied out of the compile data before End.
    if (CurrentAnalysis().g_analysisKind == kNoAnalysis && context.Begin(circuit_, kAnalysisSensitivity) == kMsgOk) {
      CircuitCompileData& data = CompileDataOf(circuit_);
      candidates_ = DefaultSensitivitySelection(data.models);
      // The statement's outputs come in only when all rows are empty, so a single output already
      // set keeps them out.
      if (std::all_of(block_.outputs.begin(), block_.outputs.end(), [](auto& o) { return o.empty(); }))
        block_.outputs = data.analysisTarget.sensitivityOutputs;
    }
    context.End();
    // Parameters the circuit no longer has leave the selection.
    std::erase_if(selection_, [this](const SteppingEntry& e) {
      return std::none_of(candidates_.begin(), candidates_.end(), [&](const SteppingEntry& c) { return Same(c, e); });
    });
    // Every cell must get its item here, because Calculate writes to the two result columns
    // without testing for a null item. The output column stays editable.
    for (int row = 0; row < kSensitivityOutputCount; ++row) {
      results_->setItem(row, 0, new QTableWidgetItem(Utf8(block_.outputs[static_cast<std::size_t>(row)])));
      for (int column = 1; column < 3; ++column) {
        auto* cell = new QTableWidgetItem;
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        results_->setItem(row, column, cell);
      }
    }
    // The first entry left in the selection decides the kind shown, so this has to follow the
    // clean-up above. With an empty selection the circuit's stored kind stays. The radio falls
    // back to Component for any value other than model or symbolic, because button() gives null
    // for an id the group does not have.
    if (!selection_.empty()) block_.parameterType = TypeOf(selection_.front());
    const int typeId = block_.parameterType == kStepModel ? kModel : block_.parameterType == kStepSymbolic ? kSymbolic : kComponent;
    types_->button(typeId)->setChecked(true);
    modes_->button(block_.multiple ? kMultiple : kOne)->setChecked(true);
    SetMultiple(block_.multiple);
  }

  // Initialise also calls this with the value already stored, in order to set up the lists and
  // buttons. For that reason the circuit is marked changed only when the mode really differs.
  void SetMultiple(bool multiple) {
    if (block_.multiple != multiple) circuit_.SetDirty(1);
    block_.multiple = multiple;
    single_->setVisible(!multiple);
    multiple_->setVisible(multiple);
    allOn_->setEnabled(multiple);
    default_->setEnabled(multiple);
    allOff_->setEnabled(multiple);
    // One mode works with a single parameter, so of three entries only the first stays. This comes
    // before FillItems, which puts the current row on the item of that first entry.
    if (!multiple && selection_.size() > 1) selection_.resize(1);
    FillItems();
  }

  // A name with several parameters stands in candidates_ once for each, but is listed once.
  // Candidates named Q1, Q1 and Q2 give the items Q1 and Q2, in candidate order.
  std::vector<std::string> Items() const {
    std::vector<std::string> names;
    for (const SteppingEntry& c : candidates_)
      if (TypeOf(c) == block_.parameterType && std::find(names.begin(), names.end(), c.name) == names.end())
        names.push_back(c.name);
    return names;
  }

  void FillItems() {
    filling_ = true;
    items_->clear();
    // Row 0 is the fallback when the first selected entry belongs to none of the names shown. With
    // the names C1, R1, R2 and a first entry for R2, current becomes 2.
    int current = 0;
    const std::vector<std::string> names = Items();
    for (std::size_t i = 0; i < names.size(); ++i) {
      items_->addItem(Utf8(names[i]));
      if (!selection_.empty() && EqualNoCase(selection_.front().name, names[i]))
        current = static_cast<int>(i);
    }
    filling_ = false;
    if (items_->count() > 0) items_->setCurrentRow(current);
    // The row change above may already have filled the parameters through its signal. The direct
    // call covers the first filling, when nothing is connected yet, and an empty item list, where
    // the parameters of the former item must go.
    FillParameters();
  }

  void FillParameters() {
    // While this is set, Synchronise ignores the signals from clearing and marking rows. Otherwise
    // it would take rows that are not marked yet for deselected ones and erase their entries.
    filling_ = true;
    single_->clear();
    multiple_->clear();
    const QListWidgetItem* item = items_->currentItem();
    const std::string name = item ? item->text().toStdString() : std::string();
    for (const SteppingEntry& c : candidates_) {
      if (TypeOf(c) != block_.parameterType || c.name != name) continue;
      single_->addItem(Utf8(c.parameter));
      multiple_->addItem(Utf8(c.parameter));
      const bool selected = std::any_of(selection_.begin(), selection_.end(),
                                        [&](const SteppingEntry& e) { return Same(e, c); });
      multiple_->item(multiple_->count() - 1)->setSelected(selected);
      // The first selected parameter becomes the current row of the One list; later ones do not
      // move it, because currentRow() is then no longer negative.
      if (selected && single_->currentRow() < 0) single_->setCurrentRow(single_->count() - 1);
    }
    filling_ = false;
    // One mode needs a parameter whenever the item has some, so row 0 is taken if none was
    // selected. The direct call to Synchronise makes up for the signals ignored during filling,
    // which means that moving to another item replaces the selection.
    if (!block_.multiple && single_->count() > 0) {
      if (single_->currentRow() < 0) single_->setCurrentRow(0);
      Synchronise();
    }
  }

  // The selection follows the parameter list of the item shown: One mode holds the
  // current row alone, Multiple mode every marked row (other items' entries stay).
  void Synchronise() {
    if (filling_) return;
    const QListWidgetItem* item = items_->currentItem();
    if (!item) return;
    const std::string name = item->text().toStdString();
    // One mode forgets the entries of other items too, so that at most the current row is left
    // after the loop.
    if (!block_.multiple) selection_.clear();
    QListWidget* list = block_.multiple ? multiple_ : single_;
    for (int row = 0; row < list->count(); ++row) {
      const std::string parameter = list->item(row)->text().toStdString();
      const bool marked = block_.multiple ? list->item(row)->isSelected() : row == list->currentRow();
      const SteppingEntry entry = SensitivityEntry(name, parameter, block_.parameterType);
      auto found = std::find_if(selection_.begin(), selection_.end(),
                                [&](const SteppingEntry& e) { return Same(e, entry); });
      // Only differences are applied, so entries already present keep their place. If the
      // selection holds R1's A and Q1's B, and for the item Q1 the user marks C and unmarks B, B
      // is erased, C is appended and R1's A stays.
      if (marked && found == selection_.end()) selection_.push_back(entry);
      else if (!marked && found != selection_.end()) selection_.erase(found);
    }
  }

  void ReadOutputs() {
    for (int row = 0; row < kSensitivityOutputCount; ++row) {
      const QTableWidgetItem* cell = results_->item(row, 0);
      const std::string text = cell ? cell->text().trimmed().toStdString() : std::string();
      std::string& output = block_.outputs[static_cast<std::size_t>(row)];
      // Since the cell text is trimmed before the comparison, a blank added at either end does not
      // mark the circuit as changed.
      if (output != text) circuit_.SetDirty(1);  // the circuit file keeps its outputs
      output = text;
    }
  }

  // The outputs are read before the tests, so an expression just typed counts. busy_ turns away a
  // second calculation and also keeps Close from ending the dialog while one runs. After a failure
  // the dialog stays open with the former results in the table.
  void Calculate() {
    if (busy_) return;
    ReadOutputs();
    if (selection_.empty()) {
      ReportMessage("E", kMsgNeedInputVariable);
      return;
    }
    if (std::all_of(block_.outputs.begin(), block_.outputs.end(), [](auto& o) { return o.empty(); })) {
      ReportMessage("E", kMsgNeedOutputExpression);
      return;
    }
    busy_ = true;
    // The circuit counts as changed from here on, even if the calculation fails.
    circuit_.SetDirty(1);
    SensitivityResults results;
    const MessageId r = CalculateSensitivity(circuit_, selection_, block_.outputs, results);
    busy_ = false;
    if (r != kMsgOk) return;
    // In Multiple mode the results are read from the report and not from the table, so the dialog
    // closes with kReopenDialog, which differs from the kIdCancel of an ordinary close.
    if (block_.multiple) {
      ShowReportBesideCircuit(results.reportPath);
      CloseDialog(kReopenDialog);
      return;
    }
    const SensitivityRow* row = results.rows.empty() ? nullptr : &results.rows.front();
    // j counts the outputs in use, while i counts table rows, because the results hold no place
    // for empty outputs. With V(1) in row 0, nothing in row 1 and V(2) in row 2, row 2 takes
    // result 1. Unused rows are blanked, and a value that is not there shows as N/A.
    std::size_t j = 0;
    for (int i = 0; i < kSensitivityOutputCount; ++i) {
      const bool used = !block_.outputs[static_cast<std::size_t>(i)].empty();
      std::string absolute, relative;
      if (used && row) {
        absolute = row->run && j < row->absolute.size() ? row->absolute[j] : "N/A";
        relative = row->run && j < row->relative.size() ? row->relative[j] : "N/A";
      }
      if (used) ++j;
      results_->item(i, 1)->setText(Utf8(absolute));
      results_->item(i, 2)->setText(Utf8(relative));
    }
  }

  // The report on the left half of the main window, the circuit on the right.
  void ShowReportBesideCircuit(const std::string& path) {
    CDoc* report = OpenDocumentInWindow(path, kDocumentSpiceText);
    CMainFrame* frame = MainFrame();
    if (!report || !frame || !HasDocumentWindow(report)) return;
    const QSize client = frame->MdiArea()->viewport()->size();
    const int half = client.width() / 2;
    // showNormal comes before setGeometry, because a maximised or minimised window would not take
    // up the new rectangle as its normal place.
    auto place = [&](CDoc* document, int x) {
      if (!HasDocumentWindow(document) || !DocumentWindowOf(*document).mainView) return;
      CMDIFrame* window = DocumentWindowOf(*document).mainView->Frame();
      if (!window) return;
      window->showNormal();
      window->setGeometry(x, 0, half, client.height());
      window->raise();
    };
    // The report is placed last, so it is also the window raised last. A client width of 1000 puts
    // the report at 0 and the circuit at 500.
    place(&circuit_, half);
    place(report, 0);
  }

  // Besides keeping the outputs, closing writes them into the circuit text as a .SENS statement.
  // Outputs V(1), empty and V(2) give ".sens V(1) V(2)". Without any output the text is left
  // alone, so an existing statement is not replaced by a bare one.
  void Close() {
    if (busy_) return;
    ReadOutputs();
    CTxtView* view = TextViewOf(&circuit_);
    CTxtEditWnd* page = view ? view->PageEditor(std::max(0, circuit_.FindTextPage())) : nullptr;
    // A page exists only if there is a view, so the view needs no null test of its own here. Batch
    // runs and read-only views leave the text as it is.
    if (page && App().g_batchMode == kBatchNone && !view->IsReadOnly()) {
      std::string statement = ".sens";
      for (const std::string& output : block_.outputs)
        if (!output.empty()) statement += " " + output;
      if (statement != ".sens") UpdateAnalysisStatement(page->Editor(), ".SENS", statement);
    }
    CloseDialog(kIdCancel);
  }

  CCTDoc& circuit_;
  SensitivityBlock& block_;
  std::vector<SteppingEntry>& selection_;
  // Everything the compile offered, of all three kinds. The lists are built from it, and stored
  // entries that it lacks are dropped.
  std::vector<SteppingEntry> candidates_;
  QTableWidget* results_;
  QButtonGroup* types_;
  QButtonGroup* modes_;
  QListWidget* items_;
  QListWidget* single_;
  QListWidget* multiple_;
  QPushButton* allOn_;
  QPushButton* default_;
  QPushButton* allOff_;
  bool busy_ = false;
  bool filling_ = false;
};

}  // namespace

void RunSensitivityDialog(CCTDoc& circuit, QWidget* parent) {
  RunReopeningDialog<CSensitivityDlg>(circuit, parent);
}

}  // namespace qv
