/*
 * Edits one analysis kind's breakpoints on a private copy, working_, taken in the constructor and
 * written back in OnOK, so Cancel leaves the kind's lists as they were. Typing runs from the field
 * through FieldChanged into the copy and on to Refill; choosing a line runs the other way, from
 * the list through the copy into the field. Two flags keep these paths from feeding each other:
 * refilling_ here, and the field's own, which silences its callback while SetText runs.
 */
#include "analysis/ui/breakpoints_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/ui/analysis_window_links.h"
#include "analysis/ui/expression_edit.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// Looked up afresh at each use rather than kept. It is null without links, limits data or an entry
// for the kind, so callers must test it.
AnalysisKindLimits* CurrentKindLimits() {
  AnalysisWindowLinks* links = AnalysisLinks();
  AnalysisLimitsData* limits = links ? links->Limits() : nullptr;
  return limits ? limits->Kind(links->Kind()) : nullptr;
}

}  // namespace

CBreakpointsDlg::CBreakpointsDlg(QWidget* parent)
    : CDialog2(kBreakpointsDialog, static_cast<PointValue*>(nullptr), parent),
      field_(new CExpressionEdit(Body())),
      list_(new QListWidget(Body())) {
  setWindowTitle("Breakpoints");
  if (AnalysisKindLimits* k = CurrentKindLimits()) working_ = BreakpointList(k->breakpoints, k->breakpointEnabled);
  auto* layout = new QHBoxLayout(Body());
  auto* left = new QVBoxLayout;
  auto* breakAt = new QLabel("Break &at:", Body());
  breakAt->setBuddy(field_);  // Alt+A moves to the field
  left->addWidget(breakAt);
  SetControlId(field_, kBreakAtField);
  field_->setFixedHeight(field_->fontMetrics().height() * 3);
  field_->setLineWrapMode(QTextEdit::NoWrap);
  left->addWidget(field_);
  left->addWidget(new QLabel("Breakpoints:", Body()));
  SetControlId(list_, kBreakpointList);
  left->addWidget(list_, 1);
  layout->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  struct ButtonText {
    int id;
    const char* text;
  };
  for (const ButtonText& s : {ButtonText{kIdOk, "OK"}, ButtonText{kIdCancel, "Cancel"}, ButtonText{kIdHelp, "&Help..."},
                        ButtonText{kBreakpointRemove, "Remove"}, ButtonText{kBreakpointRemoveAll, "Remove All"}}) {
    auto* button = new QPushButton(s.text, Body());
    SetControlId(button, s.id);
    // Qt would otherwise let Enter press one of these buttons while another control has the focus.
    button->setAutoDefault(false);
    const int id = s.id;
    connect(button, &QPushButton::clicked, this, [this, id] { DispatchCommand(id); });
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  field_->changed = [this] { FieldChanged(); };
  // The row can be the blank last line, one past the stored texts, and it is -1 when the list has
  // no current line.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (refilling_ || row < 0) return;
    working_.Select(row);
    field_->SetText(working_.SelectedText());
  });
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (refilling_) return;
    const int row = list_->row(item);
    working_.SetChecked(row, item->checkState() == Qt::Checked);
  });
  resize(460, 300);
}

void CBreakpointsDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  working_.Select(0);
  Refill();
  field_->SetText(working_.SelectedText());
  field_->setFocus();
}

// Rebuilds the whole list from the copy. Clearing, adding and selecting lines raise list signals;
// without refilling_ the row change would set the field's text again and throw the caret to its
// end while the user is typing.
void CBreakpointsDlg::Refill() {
  refilling_ = true;
  list_->setUpdatesEnabled(false);
  list_->clear();
  for (std::size_t i = 0; i < working_.texts.size(); ++i) {
    auto* item = new QListWidgetItem(Utf8(working_.texts[i]), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(working_.enabled[i] ? Qt::Checked : Qt::Unchecked);
  }
  // With two breakpoints this is row 2. Checkable is among Qt's default item flags, so it is taken
  // off here.
  auto* empty = new QListWidgetItem(QString(), list_);
  empty->setFlags(empty->flags() & ~Qt::ItemIsUserCheckable);
  list_->setCurrentRow(working_.selected);
  list_->setUpdatesEnabled(true);
  refilling_ = false;
}

void CBreakpointsDlg::FieldChanged() {
  if (!working_.SetFieldText(field_->Text())) return;
  Refill();
  if (AnalysisWindowLinks* links = AnalysisLinks()) links->MarkCircuitChanged();
}

void CBreakpointsDlg::OnCommand(int id) {
  switch (id) {
    case kBreakpointRemove:
      if (!working_.RemoveSelected()) break;
      Refill();
      field_->SetText(working_.SelectedText());
      if (AnalysisLinks()) AnalysisLinks()->MarkCircuitChanged();
      break;
    case kBreakpointRemoveAll:
      working_.RemoveAll();
      Refill();
      field_->SetText(std::string());
      if (AnalysisLinks()) AnalysisLinks()->MarkCircuitChanged();
      break;
    default: break;
  }
}

void CBreakpointsDlg::OnOK() {
  // The loop ends before the blank last line, which has no entry in the copy.
  for (int i = 0; i < static_cast<int>(working_.texts.size()); ++i)
    if (QListWidgetItem* item = list_->item(i)) working_.SetChecked(i, item->checkState() == Qt::Checked);
  if (AnalysisKindLimits* k = CurrentKindLimits()) {
    // The two lists are parallel by index, so they are replaced together, and before the compile
    // call.
    k->breakpoints = working_.texts;
    k->breakpointEnabled = working_.enabled;
    if (AnalysisLinks()) AnalysisLinks()->CompileBreakpoints();
  }
  CDialog2::OnOK();
}

void RunBreakpointsDialog() {
  if (!CurrentKindLimits()) return;
  CBreakpointsDlg dialog(MainFrame());
  dialog.DoModal();
}

}  // namespace qv
