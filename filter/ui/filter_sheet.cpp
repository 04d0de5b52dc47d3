/*
 * Runs the active or passive filter designer as a modal sheet and, after OK, saves its settings
 * and builds the final design. The sheet owns the designer, and its pages and response windows
 * reach that shared state through their reference to the sheet. Settings are loaded before the
 * base class initialises the dialog, so pages start from the stored requirements. The response
 * windows are closed before the sheet is gone, since they refer to it.
 */
#include "filter/ui/filter_sheet.h"

#include <QBoxLayout>
#include <QPushButton>

#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/paths.h"
#include "filter/auto_macro_name.h"
#include "filter/filter_design.h"
#include "filter/filter_documents.h"
#include "filter/filter_settings_file.h"
#include "platform/control_ids.h"
#include "platform/doc_frames.h"

namespace qv {
namespace {

// Kept outside the sheet, whose constructor passes its address on, so it outlasts a single sheet
// and serves both the active and the passive one.
PointValue g_sheetPosition{-1, -1};

}  // namespace

CFilterSheet::CFilterSheet(bool active, QWidget* parent)
    : CPropertySheet2(active ? "Active Filter Designer" : "Passive Filter Designer", &g_sheetPosition, parent) {
  if (active) designer_ = std::make_unique<ActiveFilterDesigner>();
  else designer_ = std::make_unique<PassiveFilterDesigner>();
  CFilterDesigner& d = *designer_;
  design = new FilterDesignPage(*this);
  AddPage(design);
  if (active) {
    activePage = new FilterActivePage(*this);
    AddPage(activePage);
    d.isActive = 1;
    d.ResetSelections();
  } else {
    passivePage = new FilterPassivePage(*this);
    AddPage(passivePage);
    d.isActive = 0;
    d.ResetDefaults();
    d.spec.passiveCircuit = 0;
    d.inductorValues.exact = 1;
  }
  options = new FilterOptionsPage(*this);
  AddPage(options);
  // The sheet has no Apply button; the row reads Default, Bode, Step, Impulse, OK, Cancel,
  // Help.
  if (QPushButton* apply = Button(kIdApply)) apply->hide();
  // The OK button sits in a box layout nested in its parent's layout, so the search looks for the
  // inner layout that contains it. The four extra buttons go in at 0 to 3 and the stretch at 4,
  // which pushes OK and the rest to the right.
  QPushButton* ok = Button(kIdOk);
  auto* row = ok ? qobject_cast<QBoxLayout*>(ok->parentWidget()->layout()) : nullptr;
  QBoxLayout* buttonRow = nullptr;
  if (row)
    for (int i = 0; i < row->count() && !buttonRow; ++i)
      if (auto* inner = qobject_cast<QBoxLayout*>(row->itemAt(i)->layout()))
        if (inner->indexOf(ok) >= 0) buttonRow = inner;
  const std::pair<int, const char*> extra[] = {{kFilterDefaultButton, "Default"},
                                               {kFilterBodeButton, "Bode"},
                                               {kFilterStepButton, "Step"},
                                               {kFilterImpulseButton, "Impulse"}};
  int at = 0;
  for (const auto& [id, text] : extra) {
    auto* button = new QPushButton(text, this);
    SetControlId(button, id);
    button->setObjectName(text);
    // Qt can make an auto-default button the one that Enter presses in a dialog; these four stay
    // out of that.
    button->setAutoDefault(false);
    if (buttonRow) buttonRow->insertWidget(at++, button);
    connect(button, &QPushButton::clicked, this, [this, id = id] {
      if (id == kFilterDefaultButton) ResetToDefaults();
      else OpenResponseWindow(id == kFilterBodeButton ? kFilterPlotBode
                              : id == kFilterStepButton ? kFilterPlotStep
                                                        : kFilterPlotImpulse);
    });
  }
  if (buttonRow) buttonRow->insertStretch(at, 1);
}

CFilterSheet::~CFilterSheet() {
  CloseResponseWindows();
  designer_->CloseOpenedDocument();
}

void CFilterSheet::OnInitDialog() {
  CFilterDesigner& d = *designer_;
  settingsPath = UserFilePath(FilterSettingsFileName(d));
  ReadFilterSettings(d, settingsPath);  // a missing file leaves the defaults
  // Gives Recalculate something to fall back on from its first run.
  d.lastGoodSpec = d.spec;
  d.resistorValues.LoadValues();
  d.capacitorValues.LoadValues();
  if (!Active()) d.inductorValues.LoadValues();
  CPropertySheet2::OnInitDialog();
}

int CFilterSheet::CancelAllPages() {
  const int result = CPropertySheet2::CancelAllPages();
  designer_->CloseOpenedDocument();
  return result;
}

void CFilterSheet::ResetToDefaults() {
  CFilterDesigner& d = *designer_;
  d.ResetSelections();
  if (!Active()) {
    d.spec.passiveCircuit = 0;
    d.inductorValues.exact = 1;
  }
  d.setArrays = 1;
  // The controls are refilled before Recalculate, which starts by reading them and would otherwise
  // write the old values over the defaults. Pages not yet shown are skipped.
  if (design->shown) {
    design->ShowChoices();
    design->ShowValues();
    design->UpdateVisibility();
    design->Recalculate(true);
  }
  BuildAutoMacroName(d);
  if (options->shown) options->ShowValues();
  if (activePage && activePage->shown) {
    activePage->ShowValues();
    activePage->FillStageList();
  }
  if (passivePage && passivePage->shown) passivePage->ShowValues();
}

FilterResponseWindow* CFilterSheet::OpenResponseWindow(int kind) {
  FilterResponseWindow*& window = windows_[static_cast<std::size_t>(kind)];
  if (window) {
    window->raise();
    window->activateWindow();
    return window;
  }
  window = new FilterResponseWindow(*this, kind);
  window->show();
  window->ComputePlotData();
  return window;
}

void CFilterSheet::CloseResponseWindows() {
  for (FilterResponseWindow*& w : windows_) {
    if (!w) continue;
    // The slot is emptied before the close, because the window deletes itself and the slot must
    // not keep a dangling pointer.
    FilterResponseWindow* closing = w;
    w = nullptr;
    closing->close();  // deletes itself
  }
}

void CFilterSheet::ReplotResponseWindows() {
  for (FilterResponseWindow* w : windows_)
    if (w) w->ComputePlotData();
}

int RunFilterDesigner(bool active, QWidget* parent) {
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return kIdCancel;
  // "Current Circuit" is the schematic on top when the command was chosen.
  CCirDoc* current = dynamic_cast<CCirDoc*>(GetTopDocument());
  CFilterSheet sheet(active, parent);
  sheet.Designer().currentCircuit = current;
  const int result = sheet.DoModal();
  if (result == kIdOk) {
    WriteFilterSettings(sheet.Designer(), sheet.settingsPath);
    DesignFilter(sheet.Designer(), true);
    // The built circuit comes to the front in its window.
    CCirDoc* built = sheet.Designer().mainCircuit;
    if (built && IsOpenDocument(built) && HasDocumentWindow(built))
      if (CMDIView* view = DocumentWindowOf(*built).mainView) view->MaximizeAndActivate();
  }
  return result;
}

}  // namespace qv
