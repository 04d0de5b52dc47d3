/*
 * Loads an IBIS file and narrows it down step by step: a component, then its pins, signals or
 * models, then the matching pin rows, and last the curves of one row's model. Each step refills
 * the next, partly through Qt selection signals that run at once, so a list and the data behind it
 * must be complete before anything in it is selected. The pin rows on show are also what gets
 * written as SPICE models. Paths and the point count live in shared translation settings, so they
 * carry over from one run of the dialog to the next.
 */
#include "translate/ui/ibis_to_spice_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <fstream>
#include <map>
#include <sstream>

#include "core/document_types.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"
#include "platform/typed_file_dialog.h"
#include "translate/ibis/ibis_check_log.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis_spice_model.h"
#include "translate/ibis_spice_prepare.h"
#include "translate/ibis_spice_settings.h"
#include "translate/ui/ibis_preview.h"

namespace qv {
namespace {

using namespace qv::ibis;

constexpr int kInputEdit = 1397, kInputBrowse = 1385, kOutputEdit = 1398, kOutputBrowse = 1387, kSelectAll = 1408;
constexpr int kViewPin = 1382, kViewSignal = 1383, kViewModel = 1384, kPoints = 1412, kShowWarnings = 1417;
constexpr int kPowerClamp = 1400, kGndClamp = 1401, kPulldown = 1402, kPullup = 1403;
constexpr int kRisingLow = 1404, kRisingHigh = 1405, kFallingLow = 1406, kFallingHigh = 1407;
constexpr int kTyp = 1409, kMax = 1410, kMin = 1411, kComponents = 1418, kSelection = 1381, kPinList = 1386;
constexpr int kLog = 1393, kGolden = 1414, kStandard = 1415;
// The first four are I-V tables and the last four waveforms, and the code below tests i < 4 to
// tell them apart. DrawPreview's tables and picks follow this same order, which is not that of the
// ids: Pullup comes before Pulldown here.
constexpr int kCurveBoxes[8] = {kPowerClamp, kGndClamp, kPullup, kPulldown, kRisingLow, kRisingHigh, kFallingLow, kFallingHigh};

// The preview's pick of a waveform list: the lower (which 1) or higher (2) typ fixture
// voltage of the first two, available when its first row has a typ value.
WVFRM* PreviewPick(const WaveformList& list, int which) {
  // Just the first two waveforms of the list are looked at, however many follow.
  WVFRM* a = list.get();
  WVFRM* b = a ? a->next.get() : nullptr;
  // A waveform without a fixture voltage counts as 0 V.
  auto fix = [](const WVFRM* w) { return w->vFixture ? *w->vFixture : 0.0; };
  WVFRM* pick = nullptr;
  // A single waveform serves as the lower one and leaves the higher empty. With a at 3.3 V and b
  // at 0 V, which 1 gives b and which 2 gives a; at equal voltages a is the lower and b the
  // higher, so the two picks never coincide.
  if (a && !b) pick = which == 1 ? a : nullptr;
  else if (a && b) pick = (which == 1) == (fix(b) < fix(a)) ? b : a;
  if (pick && pick->rows.first && pick->rows.first->typState == kValueGiven) return pick;
  return nullptr;
}

// root_, entries_ and the curves handed to the preview are plain pointers into the loaded IBIS
// data. Whatever replaces that data has to empty the lists and redraw the preview as well, as
// LoadIbisFile does.
class CIbisToSpiceDlg : public CDialog2 {
 public:
  explicit CIbisToSpiceDlg(QWidget* parent) : CDialog2(kIbisToSpiceCommand, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("IBIS to SPICE");
    setObjectName("IbisToSpice");
    auto* layout = new QGridLayout(Body());
    auto* files = new QGridLayout;
    files->addWidget(new QLabel("Input File"), 0, 0);
    files->addWidget(input_ = Edit(kInputEdit), 0, 1);
    files->addWidget(NewButton(kInputBrowse, "Browse..."), 0, 2);
    files->addWidget(new QLabel("Output File"), 1, 0);
    files->addWidget(output_ = Edit(kOutputEdit), 1, 1);
    files->addWidget(NewButton(kOutputBrowse, "Browse..."), 1, 2);
    layout->addLayout(files, 0, 0, 1, 3);

    auto* left = new QVBoxLayout;
    auto* componentGroup = new QGroupBox("Component");
    components_ = new QListWidget;
    SetControlId(components_, kComponents);
    (new QVBoxLayout(componentGroup))->addWidget(components_);
    left->addWidget(componentGroup);
    auto* viewGroup = new QGroupBox("View By:");
    auto* viewLayout = new QHBoxLayout(viewGroup);
    const char* views[3] = {"Pin", "Signal", "Model"};
    for (int i = 0; i < 3; ++i) {
      viewButtons_[i] = new QRadioButton(views[i]);
      // Relies on the three view ids being consecutive and in the order of the names.
      SetControlId(viewButtons_[i], kViewPin + i);
      viewLayout->addWidget(viewButtons_[i]);
      // The clicked signal comes from the user and not from setChecked, so the initial check below
      // runs none of this. FillSelectionList goes first because RefreshPinListView looks up its
      // entries_ by row.
      connect(viewButtons_[i], &QRadioButton::clicked, this, [this, i] {
        viewBy_ = kViewPin + i;
        FillSelectionList();
        RefreshPinListView();
      });
    }
    viewButtons_[0]->setChecked(true);
    left->addWidget(viewGroup);
    selectionGroup_ = new QGroupBox("Pin");
    auto* selectionLayout = new QVBoxLayout(selectionGroup_);
    selection_ = new QListWidget;
    selection_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetControlId(selection_, kSelection);
    selectionLayout->addWidget(selection_);
    selectionLayout->addWidget(NewButton(kSelectAll, "Select All"));
    left->addWidget(selectionGroup_, 1);
    layout->addLayout(left, 1, 0, 2, 1);

    pinList_ = new QTreeWidget;
    SetControlId(pinList_, kPinList);
    pinList_->setHeaderLabels({"Pin", "Signal", "Model", "Type"});
    pinList_->setRootIsDecorated(false);
    pinList_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(pinList_, 1, 1);

    auto* curves = new QVBoxLayout;
    const char* curveNames[8] = {"Power Clamp", "Ground Clamp", "Pullup", "Pulldown",
                                 "Rising Waveform", "Rising Waveform", "Falling Waveform", "Falling Waveform"};
    for (int i = 0; i < 8; ++i) {
      auto* row = new QHBoxLayout;
      auto* swatch = new QLabel;
      swatch->setFixedSize(12, 12);
      // Tables and waveforms share four colours, which works because one group is shown at a time.
      // DrawPreview passes the same i % 4 to the preview.
      swatch->setStyleSheet(QString("background:%1").arg(IbisCurveColour(i % 4).name()));
      row->addWidget(swatch);
      row->addWidget(Check(kCurveBoxes[i], curveNames[i]), 1);
      curves->addLayout(row);
      // Checking a box clears the other group: Rising Waveform, at index 4, unchecks indexes 0 to
      // 3. Passing false lets the user uncheck the last box and get an empty preview, where true
      // would check boxes again.
      connect(Box(kCurveBoxes[i]), &QCheckBox::clicked, this, [this, i](bool on) {
        // The preview shows either I-V tables or waveforms, never both.
        if (on)
          for (int j = 0; j < 8; ++j)
            if ((j < 4) != (i < 4)) Box(kCurveBoxes[j])->setChecked(false);
        DrawPreview(false);
      });
    }
    auto* corners = new QHBoxLayout;
    for (auto [id, name] : {std::pair{kMin, "Min"}, {kTyp, "Typ"}, {kMax, "Max"}}) {
      corners->addWidget(Check(id, name));
      Box(id)->setChecked(true);
      connect(Box(id), &QCheckBox::clicked, this, [this] { DrawPreview(false); });
    }
    curves->addLayout(corners);
    auto* points = new QHBoxLayout;
    points->addWidget(new QLabel("Points"));
    points->addWidget(points_ = Edit(kPoints));
    points->addWidget(Check(kShowWarnings, "Show Warnings"));
    curves->addLayout(points);
    curves->addStretch(1);
    layout->addLayout(curves, 1, 2);

    preview_ = new IbisPreview;
    layout->addWidget(preview_, 2, 1);
    log_ = new QPlainTextEdit;
    log_->setReadOnly(true);
    SetControlId(log_, kLog);
    layout->addWidget(log_, 2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // These two are entered in buttons_ by hand, because AddCommandButton does not go through
    // NewButton and EnableControls and DrawPreview fetch them with Button.
    buttons_[kGolden] = AddCommandButton(this, buttons, kGolden, "Create Golden Waveforms Check File");
    buttons_[kStandard] = AddCommandButton(this, buttons, kStandard, "Create Standard IBIS Models");
    AddCommandButton(this, buttons, kIdHelp, "&Help...");
    AddCommandButton(this, buttons, kIdClose, "Close")->setDefault(true);
    layout->addLayout(buttons, 3, 0, 1, 3);
    layout->setColumnStretch(1, 2);
    layout->setColumnStretch(2, 1);

    // The handlers reach into nearly every widget, so they are connected after all of them exist.
    connect(components_, &QListWidget::currentRowChanged, this, [this] {
      FillSelectionList();
      RefreshPinListView();
    });
    connect(selection_, &QListWidget::itemSelectionChanged, this, [this] { RefreshPinListView(); });
    connect(pinList_, &QTreeWidget::itemSelectionChanged, this, [this] { DrawPreview(true); });
    // This signal also comes when the field merely loses focus, so an unchanged path is not loaded
    // again.
    connect(input_, &QLineEdit::editingFinished, this, [this] {
      const std::string text = input_->text().trimmed().toStdString();
      if (text == IbisTranslation().inputPath) return;
      IbisTranslation().inputPath = text;
      LoadIbisFile();
    });
  }

  // The pointers held by the dialog refer to the current IBIS data, which is given up only when
  // the dialog itself goes.
  ~CIbisToSpiceDlg() override { IBIS_FreeCurrent(); }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    input_->setText(QString::fromStdString(IbisTranslation().inputPath));
    output_->setText(QString::fromStdString(IbisTranslation().outputPath));
    points_->setText(QString::number(IbisTranslation().points));
    // Must be set before the load below, since LoadIbisFile reads this box to switch the warnings
    // on or off.
    Box(kShowWarnings)->setChecked(IBIS_ShowWarnings());
    resize(1000, 640);
    if (!IbisTranslation().inputPath.empty()) LoadIbisFile();
    // Needed for an empty input path, where no load has set the state of the controls.
    EnableControls();
  }

  void OnCommand(int id) override {
    switch (id) {
      case kInputBrowse: {
        std::string chosen = input_->text().toStdString();
        PromptOpenFileName(this, kPathKindLibrary, chosen, kIbisFilter, "Open");
        if (chosen.empty()) return;
        input_->setText(QString::fromStdString(chosen));
        // Stored before the load, which takes its path from the settings. It also makes the edit
        // field's own handler see an unchanged path later.
        IbisTranslation().inputPath = chosen;
        LoadIbisFile();
        break;
      }
      case kOutputBrowse: {
        const std::string chosen = PromptTypedFileName(this, output_->text().toStdString(), kDocumentSpiceText);
        if (!chosen.empty()) output_->setText(QString::fromStdString(chosen));
        break;
      }
      case kSelectAll:
        selection_->selectAll();
        RefreshPinListView();
        break;
      case kGolden:
      case kStandard: WriteModels(id == kGolden); break;
      case kIdClose: Close(); break;
      default: break;
    }
  }

  // Enter, Escape and the Close button end alike: nothing is undone, and both overrides pass the
  // busy_ test in Close.
  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }

  // The path of the last successful write, read by RunIbisToSpiceCommand once the dialog has
  // ended. A later write that fails leaves it unchanged.
  std::string written;

 private:
  void Close() {
    // WriteModels has handed *root_ and rows_ to its writer, so the dialog must not go away while
    // that runs.
    if (busy_) return;
    // Just the output path is saved here. The input path is stored when it is chosen and the point
    // count when models are written, so a count typed but not used is not kept.
    IbisTranslation().outputPath = output_->text().toStdString();
    CloseDialog(0);
  }

  QPushButton* NewButton(int id, const char* text) {
    auto* button = new QPushButton(text);
    SetControlId(button, id);
    // Otherwise Enter in an edit field could press a Browse button instead of the dialog's default
    // one.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] { DispatchCommand(id); });
    buttons_[id] = button;
    return button;
  }
  QLineEdit* Edit(int id) {
    auto* edit = new QLineEdit;
    SetControlId(edit, id);
    return edit;
  }
  QCheckBox* Check(int id, const char* text) {
    auto* box = new QCheckBox(text);
    SetControlId(box, id);
    boxes_[id] = box;
    return box;
  }
  // Throws std::out_of_range for an id that was not created through Check.
  QCheckBox* Box(int id) { return boxes_.at(id); }

  void LoadIbisFile() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    IBIS_SetShowWarnings(Box(kShowWarnings)->isChecked());
    std::string logPath;
    const std::string path = IbisTranslation().inputPath;
    // Cleared before the lists, because clearing them can fire their handlers, which then find no
    // component and stop.
    root_ = nullptr;
    components_->clear();
    selection_->clear();
    pinList_->clear();
    std::string logText;
    // When the load fails root_ stays null, so the lists stay empty and EnableControls greys them
    // out.
    if (!path.empty() && LoadIbisCheckLog(path, logPath, &logText) == kMsgOk) root_ = IBIS_GetCurrent();
    if (root_) {
      // Both passes come before the first row is chosen, as that choice already fills the lists
      // and draws curves from these models.
      PrepareIbisModels(*root_);
      NormalizeModelTables(*root_);
      for (CMPNT* c : ComponentsInFileOrder(*root_)) components_->addItem(QString::fromStdString(c->name));
      // Fires currentRowChanged, which fills the selection list, the pin list and the preview in
      // turn.
      if (components_->count()) components_->setCurrentRow(0);
      log_->setPlainText(QString::fromStdString(logText));
      // Suggests an output beside the input, so chip.ibs gives chip.lib and replaces whatever path
      // stood there.
      std::string out = path;
      ForceExtension(out, "lib");
      output_->setText(QString::fromStdString(out));
    }
    QApplication::restoreOverrideCursor();
    EnableControls();
    // Runs after EnableControls, which enables the golden button for any loaded file; DrawPreview
    // then narrows that down.
    DrawPreview(true);
  }

  // Finds the component by its listed name, ignoring case, so of two equal names the first in file
  // order is returned. Gives null with no file or no current row.
  CMPNT* SelectedComponent() {
    if (!root_ || !components_->currentItem()) return nullptr;
    for (CMPNT* c : ComponentsInFileOrder(*root_))
      if (EqualNoCase(c->name, components_->currentItem()->text().toStdString())) return c;
    return nullptr;
  }

  bool PinHasOutputModel(const PIN& pin) {
    // A pin may name a selector instead of a model. The selector then decides alone: one linked
    // driver among its entries is enough, entries without a linked model are passed over, and no
    // model of the same name is tried.
    if (MSEL* s = FindSelectorNoCase(*root_, pin.modelName)) {
      for (MSELMDL* e = s->entries.get(); e; e = e->next.get())
        if (e->linkedModel && e->linkedModel->isDriver) return true;
      return false;
    }
    MDL* m = FindModelNoCase(*root_, pin.modelName);
    return m && m->isDriver;
  }

  // Rebuilds the list for the current component and view, keeping entries_ in step with its rows,
  // and then selects one row to start the rest of the chain.
  void FillSelectionList() {
    selection_->clear();
    entries_.clear();
    CMPNT* c = SelectedComponent();
    if (!c) return;
    int pins = 0;
    std::vector<std::string> signalNames, modelNames;
    auto addOnce = [](std::vector<std::string>& list, const std::string& s) {
      for (const std::string& t : list)
        if (t == s) return false;
      list.push_back(s);
      return true;
    };
    for (PIN* p = c->pins.get(); p; p = p->next.get()) {
      ++pins;
      addOnce(signalNames, p->signalName);
      addOnce(modelNames, p->modelName);
    }
    viewButtons_[0]->setText(QString("Pin (%1)").arg(pins));
    viewButtons_[1]->setText(QString("Signal (%1)").arg(signalNames.size()));
    viewButtons_[2]->setText(QString("Model (%1)").arg(modelNames.size()));
    selectionGroup_->setTitle(viewBy_ == kViewPin ? "Pin" : viewBy_ == kViewSignal ? "Signal" : "Model");
    std::vector<std::string> shown;
    for (PIN* p = c->pins.get(); p; p = p->next.get()) {
      const std::string text = viewBy_ == kViewPin ? p->pinName : viewBy_ == kViewSignal ? p->signalName : p->modelName;
      // By pin, each pin gets a row, even if names repeat. By signal or model, names that differ
      // at most in case share a row: D0, d0 and CLK give two rows, with entries_ holding the first
      // and third pins.
      if (viewBy_ != kViewPin) {
        bool seen = false;
        for (const std::string& s : shown) seen = seen || EqualNoCase(s, text);
        if (seen) continue;
        shown.push_back(text);
      }
      selection_->addItem(QString::fromStdString(text));
      entries_.push_back(p);
    }
    int first = 0;
    // Prefers the first entry whose pin can drive, as that one has output curves to show; without
    // one, row 0 is taken.
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (PinHasOutputModel(*entries_[i])) {
        first = static_cast<int>(i);
        break;
      }
    // This selection calls RefreshPinListView at once, so it has to wait until entries_ is
    // complete.
    if (selection_->count()) selection_->item(first)->setSelected(true);
  }

  // Turns the selected rows into pin rows by comparing every pin of the component with each
  // selected entry, so a signal or model row brings in all the pins that share its name.
  void RefreshPinListView() {
    pinList_->clear();
    rows_.clear();
    CMPNT* c = SelectedComponent();
    if (!c) return;
    for (int i = 0; i < selection_->count(); ++i) {
      if (!selection_->item(i)->isSelected()) continue;
      PIN* entry = entries_[static_cast<std::size_t>(i)];
      for (PIN* p = c->pins.get(); p; p = p->next.get()) {
        // The pin view compares the pins themselves and not their names, which keeps two pins of
        // the same name apart.
        const bool match = viewBy_ == kViewPin      ? p == entry
                           : viewBy_ == kViewSignal ? EqualNoCase(p->signalName, entry->signalName)
                                                    : EqualNoCase(p->modelName, entry->modelName);
        if (match) AddPinListRows(*root_, *p, rows_);
      }
    }
    QTreeWidgetItem* driver = nullptr;
    for (const IbisPinRow& r : rows_) {
      auto* item = new QTreeWidgetItem(pinList_, {QString::fromStdString(r.pinName), QString::fromStdString(r.signalName),
                                                  QString::fromStdString(r.modelName), QString::fromStdString(r.typeName)});
      MDL* m = FindModelNoCase(*root_, r.modelName);
      if (!driver && m && m->isDriver) driver = item;
    }
    // The first row with a driver model is preferred, then simply the first row.
    if (driver) driver->setSelected(true);
    else if (pinList_->topLevelItemCount()) pinList_->topLevelItem(0)->setSelected(true);
    // Selecting a row has already drawn the preview, but an empty list selects nothing and would
    // leave the old curves on show.
    DrawPreview(true);
  }

  // Column 2 holds the model name, which is looked up again ignoring case. The result is null
  // without a file or a selected row.
  MDL* PreviewModel() {
    if (!root_) return nullptr;
    const QList<QTreeWidgetItem*> selected = pinList_->selectedItems();
    if (selected.isEmpty()) return nullptr;
    return FindModelNoCase(*root_, selected.front()->text(2).toStdString());
  }

  // Matches the curve boxes to the selected model and sends the checked curves to the preview.
  // autoCheck is true when the model may have changed and false after a click on a box, so that
  // the user's own choice stands.
  void DrawPreview(bool autoCheck) {
    MDL* m = PreviewModel();
    WVFRM* picks[4] = {nullptr, nullptr, nullptr, nullptr};  // rising low, high, falling low, high
    if (m) {
      picks[0] = PreviewPick(m->risingWaveforms, 1), picks[1] = PreviewPick(m->risingWaveforms, 2);
      picks[2] = PreviewPick(m->fallingWaveforms, 1), picks[3] = PreviewPick(m->fallingWaveforms, 2);
    }
    const char* names[4] = {"Rising Waveform", "Rising Waveform", "Falling Waveform", "Falling Waveform"};
    for (int i = 0; i < 4; ++i) {
      QCheckBox* box = Box(kCurveBoxes[4 + i]);
      // A box without data is disabled but keeps its check mark, so the choice returns with the
      // next model that has the curve. Hence a box counts below only when it is both checked and
      // enabled.
      box->setEnabled(picks[i] != nullptr);
      box->setText(picks[i] ? QString("%1 for VFIX = %2").arg(names[i]).arg(picks[i]->vFixture ? *picks[i]->vFixture : 0.0)
                            : names[i]);
    }
    const IbisTable* tables[4] = {m ? m->powerClamp.get() : nullptr, m ? m->gndClamp.get() : nullptr,
                                  m ? m->pullup.get() : nullptr, m ? m->pulldown.get() : nullptr};
    for (int i = 0; i < 4; ++i) Box(kCurveBoxes[i])->setEnabled(tables[i] != nullptr);
    // Needs more than one listed row, or a model with both a lower rising and a lower falling
    // waveform.
    if (!busy_) Button(kGolden)->setEnabled(root_ && (pinList_->topLevelItemCount() > 1 || (picks[0] && picks[2])));
    bool any = false;
    for (int id : kCurveBoxes) any = any || (Box(id)->isChecked() && Box(id)->isEnabled());
    // Steps in only when no usable box is checked: a driver gets its available waveforms, other
    // models their clamp tables.
    if (autoCheck && !any && m) {
      if (m->isDriver) {
        for (int i = 0; i < 4; ++i) Box(kCurveBoxes[4 + i])->setChecked(picks[i] != nullptr);
      } else {
        Box(kPowerClamp)->setChecked(tables[0] != nullptr);
        Box(kGndClamp)->setChecked(tables[1] != nullptr);
      }
    }
    bool ivChecked = false, waveChecked = false;
    for (int i = 0; i < 8; ++i)
      if (Box(kCurveBoxes[i])->isChecked() && Box(kCurveBoxes[i])->isEnabled()) (i < 4 ? ivChecked : waveChecked) = true;
    // Both groups can be active after a change of model. Waveforms checked on one model, then
    // clamps checked automatically on a model without waveforms, meet again on going back; the
    // waveforms win.
    if (ivChecked && waveChecked)
      for (int i = 0; i < 4; ++i) Box(kCurveBoxes[i])->setChecked(false);
    std::vector<IbisPreview::Curve> curves;
    for (int i = 0; i < 8; ++i) {
      if (!Box(kCurveBoxes[i])->isChecked() || !Box(kCurveBoxes[i])->isEnabled()) continue;
      const RNGP* first = i < 4 ? (tables[i] ? tables[i]->first : nullptr) : (picks[i - 4] ? picks[i - 4]->rows.first : nullptr);
      curves.push_back({first, i % 4});
    }
    // Joins the three boxes into a bit set, so with every box checked the preview gets 7, and with
    // none it draws no curve.
    const int corners = (Box(kTyp)->isChecked() ? kCornerTyp : 0) | (Box(kMin)->isChecked() ? kCornerMin : 0) |
                        (Box(kMax)->isChecked() ? kCornerMax : 0);
    preview_->SetCurves(std::move(curves), corners, waveChecked);
  }

  QPushButton* Button(int id) { return buttons_.at(id); }

  // The file fields and their Browse buttons are left out, so that another file can be chosen
  // after a failed load.
  void EnableControls() {
    const bool loaded = root_ != nullptr && !busy_;
    for (QRadioButton* b : viewButtons_) b->setEnabled(loaded);
    Button(kGolden)->setEnabled(loaded);
    Button(kStandard)->setEnabled(loaded);
    components_->setEnabled(loaded);
    pinList_->setEnabled(loaded);
    selection_->setEnabled(loaded);
    points_->setEnabled(loaded);
  }

  // Writes models for all the rows in the pin list, not just the highlighted one.
  void WriteModels(bool golden) {
    if (!root_ || rows_.empty()) return;
    bool ok = false;
    const int points = points_->text().toInt(&ok);
    // Accepts 10 and 10000 themselves. Empty text or a fraction fails the conversion, and the
    // dialog stays open with the field in focus and the stored count unchanged.
    if (!ok || points < 10 || points > 10000) {
      ReportMessage("F", "Please enter an integer between 10 and 10000.");
      points_->setFocus();
      return;
    }
    IbisTranslation().points = points;
    // Set before EnableControls, which reads it to grey out the controls for the length of the
    // write.
    busy_ = 1;
    EnableControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    IbisSpiceWriter writer(*root_, SelectedComponent(), rows_);
    // The mode and the point count must be in place before the write call below.
    writer.goldenMode = golden ? 1 : 0;
    writer.points = points;
    const std::string path = output_->text().trimmed().toStdString();
    if (writer.WriteIbisSpiceModels(path) == kMsgOk) {
      written = path;
      CompleteFilePath(written, kPathData);
    }
    QApplication::restoreOverrideCursor();
    // Cleared before EnableControls, or the controls would stay grey.
    busy_ = 0;
    EnableControls();
  }

  std::map<int, QCheckBox*> boxes_;
  std::map<int, QPushButton*> buttons_;
  IBIS* root_ = nullptr;
  // Holds one of the ids kViewPin, kViewSignal and kViewModel, not an index from 0 to 2.
  int viewBy_ = kViewPin;
  int busy_ = 0;
  // Entry i is the pin behind row i of selection_; for a shared signal or model it is the first
  // such pin.
  std::vector<PIN*> entries_;
  // The data behind the pin list, in the same order, and the set that WriteModels hands to its
  // writer.
  std::vector<IbisPinRow> rows_;
  QLineEdit* input_ = nullptr;
  QLineEdit* output_ = nullptr;
  QLineEdit* points_ = nullptr;
  QListWidget* components_ = nullptr;
  QListWidget* selection_ = nullptr;
  QGroupBox* selectionGroup_ = nullptr;
  QTreeWidget* pinList_ = nullptr;
  QRadioButton* viewButtons_[3] = {};
  QPlainTextEdit* log_ = nullptr;
  IbisPreview* preview_ = nullptr;
};

}  // namespace

std::string RunIbisToSpiceCommand(QWidget* parent) {
  CIbisToSpiceDlg dialog(parent);
  // The way the dialog ended does not matter; only a successful write sets the path returned.
  dialog.DoModal();
  return dialog.written;
}

}  // namespace qv
