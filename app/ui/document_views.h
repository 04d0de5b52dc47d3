#pragma once
// The views of the two circuit document kinds the main window opens: a SPICE text
// document (kind 2) shows its pages in the program's text editor control
// (editor/ui/spice_text_view.h); a schematic (kind 1) shows the schematic window of the
// editor (editor/ui). Both register their document templates with the window layer;
// each view gets its kind's window tool bar here.
#include "editor/ui/spice_text_view.h"
#include "platform/doc_frames.h"

class QBoxLayout;
class QToolBar;

namespace qv {

// Registers the templates of kinds 1 and 2 (CreateDocumentOfKind, CreateFrameAndView).
void RegisterCircuitTemplates();

// The window's own tool bar from its kind's default buttons and side (the layout is the
// view's box, its content already in it): the Select mode button sets the mode, a button
// of a command the view handles runs it; the buttons of windows not built yet are there,
// disabled, with a tip that says so.
// Separators show only between shown buttons; a window with none shown has no bar. A
// double click on the bar's background moves it to the next side of the window.
QToolBar* CreateWindowToolBar(CMDIView& view, QBoxLayout& layout);

// The states of a view's window tool bar: a button of a command the view handles
// follows the view's state (CommandEnabled); Select shows the view's mode.
void UpdateWindowToolBar(CMDIView& view);

// Every open window of the kind (1 schematic, 2 SPICE text, the analysis windows) takes its kind's bar afresh,
// after the bar's buttons or side changed.
void RebuildWindowToolBars(int kind);

// The analysis windows (2D, Monte Carlo, 3D, performance, FFT) get their kind's bar
// beside the view in their frame (installed with the window services).
void InstallAnalysisWindowToolBars(bool install);

}  // namespace qv
