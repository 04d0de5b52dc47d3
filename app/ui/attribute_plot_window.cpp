/*
 * Shows the curve of the part being edited in a small window owned by the attribute dialog.
 * Compute gathers the part, model text, stimulus and curve choice from the owner, hands them to
 * the AttributePlotDocument and redraws the view on its plot. The Limits dialog writes its texts
 * into that plot's limits and the curve's stored choice, then calls Compute again. The document
 * reports back through two callbacks, one to detach the view and one to lock the owner during a
 * run. The attribute dialog reaches the window only through the link installed at the end.
 */
#include "app/ui/attribute_plot_window.h"

#include <QCloseEvent>
#include <algorithm>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "analysis/limits_fields.h"
#include "circuit/cir_doc.h"
#include "editor/ui/attribute_plot_link.h"
#include "editor/ui/part_attribute_dialog.h"
#include "platform/doc_frames.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "plot/ui/analysis_window.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/thumbnail_window.h"

namespace qv {
namespace {

// The label doubles as the object name of the row's edit line; the field is the index into the
// limits of that kind.
struct LimitsEdit {
  const char* label;
  int field;
};

// The limits of each kind the small Limits dialog shows (transient, AC, DC).
std::vector<LimitsEdit> LimitsEditsOf(int kind) {
  // A kind other than transient or AC gets the DC rows, and LimitsTitleOf falls back the same way;
  // keep the two in step.
  switch (kind) {
    case kLimitsTransient:
      return {{"Time Range", kTranTimeRange}, {"Maximum Time Step", kTranMaxTimeStep}, {"Temperature", kTranTemperature}};
    case kLimitsAc:
      return {{"Frequency Range", kAcFrequencyRange},
              {"Number of Points", kAcPointCount},
              {"Temperature", kAcTemperature},
              {"Maximum Change %", kAcMaxChange}};
    default:
      return {{"Variable 1 Range", kDcRange1}, {"Temperature", kDcTemperature}, {"Maximum Change %", kDcMaxChange}};
  }
}

const char* LimitsTitleOf(int kind) {
  return kind == kLimitsTransient ? "Transient Analysis Limits" : kind == kLimitsAc ? "AC Analysis Limits" : "DC Analysis Limits";
}

}  // namespace

CAttPlotFrameDlg::CAttPlotFrameDlg(CAttributeDlg& owner)
    : QDialog(&owner), owner_(owner), doc_(std::make_unique<AttributePlotDocument>()) {
  // AttributePlotWindowOf finds the window by this name, so the two must stay equal.
  setObjectName("AttributePlot");
  setWindowTitle("Plot");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  CG2DDoc& plot = doc_->Plot();
  view_ = new CG2DView(plot);
  view_->setParent(this);
  view_->setObjectName("AttributePlotView");
  // Keys pressed in the view go to the view first, so F9 has to be caught there as well as in
  // keyPressEvent.
  view_->installEventFilter(this);
  layout->addWidget(view_);
  DocumentWindowOf(plot).mainView = view_;
  // True takes the view out of the document's window record, false puts it back; the view itself
  // stays alive.
  doc_->detachView = [this](bool detach) { DocumentWindowOf(doc_->Plot()).mainView = detach ? nullptr : view_; };
  doc_->onBusy = [this](bool running) {
    // Disabling the owner also disables its children, this window among them. As a window of its
    // own it can be enabled again under a disabled parent, which leaves the user able to stop the
    // run from here.
    owner_.setEnabled(!running);
    setEnabled(true);
    if (limits_)
      if (auto* plotButton = limits_->findChild<QPushButton*>("LimitsPlot")) plotButton->setEnabled(!running);
  };
  resize(420, 300);
}

CAttPlotFrameDlg::~CAttPlotFrameDlg() {
  // The order matters. The run ends while the view still exists, then the record lets go of the
  // view before it is deleted. The view is deleted by hand because doc_ is destroyed before the
  // QDialog base deletes its children, and the view would otherwise outlive the plot it refers to.
  doc_->EndPlotRun();
  DocumentWindowOf(doc_->Plot()).mainView = nullptr;
  delete view_;
  view_ = nullptr;
}

// The model text is the statement as edited in the owner, so changes show without being accepted
// first. Title, redraw and raise follow whatever the result, which is only passed back.
MessageId CAttPlotFrameDlg::Compute() {
  AttributePlotInput input;
  input.circuit = &owner_.Edit().Document();
  input.part = &owner_.Edit().Copy();
  input.modelName = owner_.ModelName();
  input.modelText = owner_.EditedModelStatement();
  input.stimulusCommands = owner_.StimulusCommands();
  input.curve = owner_.CurveIndex();
  input.curveName = owner_.CurveName();
  input.plotWidth = view_->width();
  const MessageId result = doc_->ComputePlotData(input);
  setWindowTitle(QString::fromStdString(input.curveName));
  view_->Redraw();
  raise();
  return result;
}

void CAttPlotFrameDlg::OpenLimits() {
  // One Limits dialog at a time, and none before the document has an active analysis to take the
  // limits from.
  if (limits_ || !doc_->AnalysisActive()) return;
  const int kind = doc_->Kind();
  QDialog dialog(this);
  dialog.setObjectName("AttributePlotLimits");
  dialog.setWindowTitle(LimitsTitleOf(kind));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  const std::vector<LimitsEdit> edits = LimitsEditsOf(kind);
  std::vector<QLineEdit*> lines;
  for (const LimitsEdit& e : edits) {
    auto* line = new QLineEdit(&dialog);
    line->setObjectName(e.label);
    form->addRow(e.label, line);
    lines.push_back(line);
  }
  // Called again after each compute, so the lines show the texts the document then holds. A field
  // the current kind lacks gives null, and its line is left as it is.
  auto fill = [&] {
    for (std::size_t i = 0; i < edits.size(); ++i)
      if (const std::string* text = doc_->Plot().limits.Field(doc_->Kind(), edits[i].field))
        lines[i]->setText(QString::fromStdString(*text));
  };
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  auto* plotButton = new QPushButton("Plot", &dialog);
  plotButton->setObjectName("LimitsPlot");
  auto* defaults = new QPushButton("Default", &dialog);
  defaults->setObjectName("LimitsDefault");
  auto* close = new QPushButton("Close", &dialog);
  close->setObjectName("LimitsClose");
  for (QPushButton* b : {plotButton, defaults, close}) buttons->addWidget(b);
  // Covers a run already going on when the dialog opens; later changes come through onBusy.
  plotButton->setEnabled(!PlotRun().g_runActive);
  QObject::connect(plotButton, &QPushButton::clicked, &dialog, [&] {
    // The texts must be in the plot's limits first, since the loop further down copies the choice
    // from there.
    for (std::size_t i = 0; i < edits.size(); ++i)
      if (std::string* text = doc_->Plot().limits.Field(doc_->Kind(), edits[i].field))
        *text = lines[i]->text().toStdString();
    // The edited limits are the curve choice's own from now on.
    auto& choice = doc_->choices[static_cast<std::size_t>(std::clamp(owner_.CurveIndex(), 0, 3))];
    choice.useDefaults = false;
    choice.kind = doc_->Kind();
    // Copies all fields of the kind, not just the rows shown, and stops at the size of the
    // choice's text array.
    for (int f = 0; f < LimitsFieldCount(doc_->Kind()) && f < kAttributePlotLimitsTexts; ++f)
      choice.texts[static_cast<std::size_t>(f)] = *doc_->Plot().limits.Field(doc_->Kind(), f);
    Compute();
    fill();
  });
  QObject::connect(defaults, &QPushButton::clicked, &dialog, [&] {
    // The index is clamped to the four choices: a curve index of -1 uses choice 0, and 7 uses
    // choice 3.
    doc_->choices[static_cast<std::size_t>(std::clamp(owner_.CurveIndex(), 0, 3))].useDefaults = true;
    Compute();
    fill();
  });
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
  fill();
  // limits_ points at a dialog on the stack, so it is set only around exec() and cleared straight
  // after. In between, onBusy and ClosePlot reach the dialog through it.
  limits_ = &dialog;
  doc_->limitsDialogOpen = true;
  dialog.exec();
  doc_->limitsDialogOpen = false;
  limits_ = nullptr;
}

void CAttPlotFrameDlg::ClosePlot() {
  // With a run active or paused, this only asks for a stop; the window closes on a later call,
  // once the run is over.
  if (doc_->Busy() || PlotRun().g_runActive || PlotRun().g_runPaused) {
    StopRun();
    return;
  }
  // Ends the nested exec() in OpenLimits. The deletion below is deferred so that OpenLimits and
  // the event handler that called here can still return into a living object.
  if (limits_) limits_->reject();
  hide();
  deleteLater();
}

void CAttPlotFrameDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F9) {
    OpenLimits();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool CAttPlotFrameDlg::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested before the cast, as only a KeyPress event is known to be a QKeyEvent.
  // Returning true keeps F9 from the view.
  if (watched == view_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F9) {
    OpenLimits();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CAttPlotFrameDlg::closeEvent(QCloseEvent* event) {
  // The event is refused in every case, and ClosePlot decides whether the window goes.
  event->ignore();
  ClosePlot();
}

CAttPlotFrameDlg* AttributePlotWindowOf(CAttributeDlg& dialog) {
  return dialog.findChild<CAttPlotFrameDlg*>("AttributePlot", Qt::FindDirectChildrenOnly);
}

void InstallAttributePlotWindow(bool install) {
  AttributePlotLink& link = AttributePlotLinkOf();
  if (!install) {
    // An empty link drops both callbacks at once.
    link = AttributePlotLink{};
    return;
  }
  link.plot = [](CAttributeDlg& dialog, bool open) {
    CAttPlotFrameDlg* window = AttributePlotWindowOf(dialog);
    if (!window) {
      // With open false, only an existing window is recomputed and none is created.
      if (!open) return;
      window = new CAttPlotFrameDlg(dialog);
      // Beside the dialog, on the side of the screen with more room.
      if (const QScreen* screen = dialog.screen())
        window->setGeometry(SmallPlotWindowPlacement(screen->availableGeometry(), dialog.frameGeometry(), 0, 0));
      // Shown before Compute, which passes the view's width on to the run.
      window->show();
    }
    window->Compute();
  };
  link.closing = [](CAttributeDlg& dialog) {
    // Deleted at once rather than later: the destructor ends the run while the owner it refers to
    // still exists.
    if (CAttPlotFrameDlg* window = AttributePlotWindowOf(dialog)) delete window;
  };
}

}  // namespace qv
