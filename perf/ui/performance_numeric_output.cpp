/*
 * Writes the table of a performance or FFT window to a text file the user names.
 * RunDerivedNumericOutput checks that a view's document is one of these two kinds and passes it to
 * RunDerivedWindowNumericOutput, which proposes a name, runs the dialog and then prints the banner
 * and the table into one KeyedFile. TableOf gathers the plot, the blocks and the captions for both
 * kinds of window; the enabling test calls it too, so a command that is offered also finds its
 * table. The banner settings and the circuit path come from the source plot document, not from the
 * window itself.
 */
#include "perf/ui/performance_numeric_output.h"

#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "analysis/numeric_output.h"
#include "analysis/numeric_output_banner.h"
#include "core/analysis_kind.h"
#include "core/keyed_file.h"
#include "core/report_message.h"
#include "perf/fft_plot.h"
#include "perf/performance_table.h"
#include "perf/run_table.h"
#include "perf/ui/derived_documents.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"
#include "platform/doc_frames.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"

namespace qv {
namespace {

constexpr int kMaxPathLength = 259;
constexpr int kBannerWidth = 80;

// The "Numeric Output" dialog: the file name, which Browse... may replace. False when
// the dialog did not end with OK.
bool AskFileName(std::string& path, int kind, QWidget* parent) {
  // The path goes in as the proposed name and is overwritten only after OK. An edit left empty
  // then counts as a refusal too.
  QDialog dialog(parent);
  dialog.setWindowTitle("Numeric Output");
  auto* layout = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox("File", &dialog);
  auto* groupLayout = new QHBoxLayout(group);
  auto* edit = new QLineEdit(QString::fromStdString(path), group);
  edit->setMaxLength(kMaxPathLength);
  edit->setMinimumWidth(360);
  SetControlId(edit, kControlNumericOutputFile);
  auto* browse = new QPushButton("Browse...", group);
  SetControlId(browse, kButtonNumericOutputBrowse);
  groupLayout->addWidget(edit);
  groupLayout->addWidget(browse);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK", &dialog);
  auto* cancel = new QPushButton("Cancel", &dialog);
  SetControlId(ok, kIdOk);
  SetControlId(cancel, kIdCancel);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kIdOk); });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kIdCancel); });
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, edit, kind] {
    std::string chosen = edit->text().toStdString();
    // Kinds 0 to 3 have filters numbered one after the other, so kind 2 takes kNumericOutputFilter
    // + 2; a kind outside that range uses the first filter.
    const int filter = kNumericOutputFilter + (kind >= 0 && kind < 4 ? kind : 0);
    PromptSaveFileName(&dialog, QFileInfo(edit->text()).absolutePath().toStdString(), chosen, filter, "Save As");
    if (!chosen.empty()) edit->setText(QString::fromStdString(chosen));
  });
  if (RunCountedModal(dialog) != kIdOk) return false;
  path = edit->text().left(kMaxPathLength).toStdString();
  return !path.empty();
}


// What a performance or FFT window lists: its plot, one block per curve and family (per
// run for the FFT, whose branches are the source's runs) and the curves' captions.
struct WindowTable {
  // Points into the window's document, so a WindowTable must not outlive it.
  const CG2DDoc* plot = nullptr;
  std::vector<PerformanceTableBlock> blocks;
  std::vector<std::string> captions;
};

// Tells the two kinds of window apart by the document's type. For another type it returns false
// and leaves the table untouched, its plot still null.
bool TableOf(DerivedWindowDoc& doc, const CG2DDoc& source, WindowTable& table) {
  if (auto* performance = dynamic_cast<PerformanceDoc*>(&doc)) {
    table.plot = &performance->plot.Store().Doc();
    table.blocks = performance->plot.Table();
    table.captions = performance->plot.Captions();
    return true;
  }
  auto* fft = dynamic_cast<FftDoc*>(&doc);
  if (!fft) return false;
  const CG2DDoc& plot = fft->plot.Store().Doc();
  table.plot = &plot;
  for (const DerivedCurve& curve : fft->record.curves) table.captions.push_back(FftPlot::CurveTitle(curve));
  for (int p = 0; p < plot.PanelCount(); ++p) {
    const PlotPanel& panel = plot.Panel(p);
    for (int branch = 0; branch < plot.BranchCount(); ++branch) {
      // Both ends are included: first 10 and last 12 give three rows. A branch without points has
      // a negative first or a last below first and adds no block.
      const int first = plot.BranchStart(panel, branch), last = plot.BranchEnd(panel, branch);
      if (first < 0 || last < first) continue;
      PerformanceTableBlock block;
      block.curve = p;
      block.label = HeldValuesLabel(source, fft->analysisKind, branch, kRunVariableNone);
      for (int i = first; i <= last; ++i)
        block.rows.push_back({plot.PointValue(panel.xColumn, i), plot.PointValue(panel.yColumn, i), true});
      table.blocks.push_back(std::move(block));
    }
  }
  return true;
}

}  // namespace

// True means that the view was a performance or FFT window and the command is dealt with, even if
// path comes back empty after a cancel or an error. False means the command was not meant for this
// kind of view.
bool RunDerivedNumericOutput(CMDIView* view, QWidget* parent, std::string& path) {
  path.clear();
  auto* doc = view ? dynamic_cast<DerivedWindowDoc*>(view->Document()) : nullptr;
  if (!doc || (doc->windowKind != kWindowPerformance && doc->windowKind != kWindowFft)) return false;
  path = RunDerivedWindowNumericOutput(*doc, parent);
  return true;
}

bool DerivedNumericOutputEnabled(DerivedWindowDoc& doc) {
  const PlotRunState& run = PlotRun();
  const CG2DDoc* source = DerivedWindowDoc::Source();
  WindowTable table;
  // TableOf comes late because it builds the whole table, and table.plot may be read only once it
  // has returned true.
  return source && CurrentAnalysis().g_analysisKind != kNoAnalysis && !run.g_runActive && !run.g_runPaused &&
         TableOf(doc, *source, table) && table.plot->PanelCount() > 0;
}

std::string RunDerivedWindowNumericOutput(DerivedWindowDoc& doc, QWidget* parent) {
  CG2DDoc* source = DerivedWindowDoc::Source();
  if (!source || !DerivedNumericOutputEnabled(doc)) return {};
  WindowTable table;
  TableOf(doc, *source, table);
  const int kind = doc.analysisKind;
  // The kind indexes the source's numericOutput settings below, so it must be in range before
  // anything is asked or written.
  if (kind < 0 || kind >= kLimitsKindCount) return {};
  const std::string title = doc.Title();
  std::string path = PerformanceOutputFileName(source->CircuitPath(), title, kind);
  if (!AskFileName(path, kind, parent)) return {};
  KeyedFile file;
  if (MessageId error = file.Create(path); error != kMsgOk) {
    ReportMessage("EM", error, "File", path.c_str());
    return {};
  }
  const NumericOutputSettings& settings = source->numericOutput[static_cast<std::size_t>(kind)];
  PrintBanner(file, TitleLines{settings.headerLeft, settings.headerCenter, settings.headerRight}, source->CircuitPath(), kind,
              false, true, kBannerWidth);
  // A delimiter of zero means none was set; the columns are then parted by a space.
  const char separator = settings.delimiter ? settings.delimiter : ' ';
  file.WriteText(FormatPerformanceTable(*table.plot, table.blocks, table.captions, title, separator));
  // Closing can fail as well, so the path is handed back only after it has succeeded; a caller
  // never gets the name of a file that was reported as failed.
  if (MessageId error = file.Close(); error != kMsgOk) {
    ReportMessage("EM", error, "File", path.c_str());
    return {};
  }
  return path;
}

}  // namespace qv
