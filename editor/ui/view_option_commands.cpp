/*
 * Runs the schematic view's display switches and small edit commands, and answers whether each is
 * enabled or checked. Keys and grid menu rows both end in HandleViewOptionCommand, which applies a
 * display option at once and puts the other ids through ViewOptionCommandEnabled before calling
 * their handler. Handlers that edit the drawing leave the change to the document functions and
 * repaint only when those report one. Color and Font get their choice through replaceable chooser
 * functions. The current analysis and the editor preferences are shared state that decides what
 * may run.
 */
#include "editor/ui/view_option_commands.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>
#include <cstdlib>

#include "analysis/limits_parse.h"
#include "circuit/selection_ops.h"
#include "core/text_buffer.h"
#include "core/analysis_kind.h"
#include "core/color_table.h"
#include "core/key_writers.h"
#include "editor/editor_settings.h"
#include "editor/schematic_view_link.h"
#include "editor/view_options.h"
#include "editor/ui/attribute_text_editor.h"
#include "editor/ui/schematic_run_hooks.h"
#include "editor/ui/text_edit_window.h"
#include "editor/ui/schematic_view.h"
#include "platform/color_table.h"
#include "platform/font_conversions.h"

namespace qv {
namespace {

bool AnalysisCurrent() { return CurrentAnalysis().g_analysisKind != kNoAnalysis; }

// The palette colour nearest to what the system colour dialog returns.
int ChooseColorWithDialog(QWidget* parent, int start) {
  const QColor chosen = QColorDialog::getColor(ColorTable::Get().Color(start), parent, "Color");
  // Cancel yields an invalid colour; -1 passes that on, because callers take a negative index as
  // "no choice".
  if (!chosen.isValid()) return -1;
  return FindNearestColorIndex(Rgb(chosen.red(), chosen.green(), chosen.blue()));
}

// The font dialog on a FontSpec; the height keeps the start's sign (cell or character height).
bool ChooseFontWithDialog(QWidget* parent, FontSpec& font) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, CreateFontFromSpec(font), parent, "Font");
  if (!ok) return false;
  // pixelSize() is -1 for a font set in points, so points are converted at 96 per inch: 12 points
  // give 12 * 96 / 72 = 16 pixels. The minimum of 1 keeps the height from becoming zero, which
  // could not carry the sign used below.
  const int pixels = chosen.pixelSize() > 0 ? chosen.pixelSize() : std::max(1, chosen.pointSize() * 96 / 72);
  font.height = static_cast<std::int16_t>(font.height < 0 ? -pixels : pixels);
  font.faceIndex = static_cast<std::uint16_t>(FindOrAddFontFace(chosen.family().toStdString()));
  // The style is rebuilt from these four attributes alone, so other bits of the starting style are
  // dropped here.
  font.style = static_cast<std::uint8_t>((chosen.bold() ? kFontBold : 0) | (chosen.italic() ? kFontItalic : 0) |
                                         (chosen.underline() ? kFontUnderline : 0) |
                                         (chosen.strikeOut() ? kFontStrikeOut : 0));
  return true;
}

// The whole drawing again, nodes renumbered when the display asks for them.
void RepaintAll(CCirView& view) { view.UpdateView(kViewUpdateFull | kViewUpdateNodeCheck); }

void ToggleRubberbanding() {
  EditorPreferences& prefs = EditorPrefs();
  prefs.rubberBanding = !prefs.rubberBanding;
  // The setting pointer may be null; the switch then changes only the preference in memory.
  if (prefs.rubberBandingSetting) *prefs.rubberBandingSetting = prefs.rubberBanding ? 1 : 0;
}

void ChangeColor(CCirView& view) {
  CCirDoc& d = view.Doc();
  if (!HasTextToRestyle(d)) return;
  const int chosen = TextColorChooser()(&view, RestyleStartColor(d));
  // A negative index is Cancel. The change itself can still be refused, for instance for the
  // background colour, and then nothing is repainted.
  if (chosen < 0) return;
  if (ChangeSelectedTextColor(d, chosen)) RepaintAll(view);
}

void ChangeFont(CCirView& view) {
  CCirDoc& d = view.Doc();
  if (!HasTextToRestyle(d)) return;
  FontSpec font = RestyleStartFont(d);
  // The chooser edits this local copy, so Cancel leaves the document as it was.
  if (!TextFontChooser()(&view, font)) return;
  if (ChangeSelectedTextFont(d, font)) RepaintAll(view);
}

void ResetPositions(CCirView& view) {
  const auto& labels = RunHooksOfSchematics().partValueLabels;
  // Without the hook a null list is passed, and only the node labels and the parts' show flags are
  // reset.
  if (ResetNodePositions(view.Doc().circuit, labels ? labels(view.Doc()) : nullptr)) RepaintAll(view);
}

void ClearCutWireCommand(CCirView& view) {
  const int page = view.ActiveSchematicPage();
  if (page < 0 || AnalysisCurrent()) return;
  // The enabled test accepts a selection on any page, while this looks only at the active one, so
  // it can find nothing to clear and return false.
  if (ClearCutWire(view.Doc(), page)) RepaintAll(view);
}

// Move Text from the drawing: the selected grid texts go to the end of a text page, which
// the active pane then shows with the moved text selected.
void MoveTextToTextPage(CCirView& view) {
  CCirDoc& d = view.Doc();
  const int page = view.ActiveSchematicPage();
  const int textPage = TextPageForMovedText(d);
  if (page < 0 || textPage < 0 || AnalysisCurrent()) return;
  CircuitPage& target = d.circuit.pages[static_cast<std::size_t>(textPage)];
  // The move appends to the page's buffer, so a text page that has none yet gets an empty one
  // first.
  if (!target.text) target.text = std::make_shared<TextBuffer>();
  std::size_t from = 0;
  if (!MoveGridTextsToTextPage(d, page, *target.text, from)) return;
  RepaintAll(view);
  // The page is shown before its editor is asked for. The selection steps are skipped when there
  // is no editor, but the texts have moved by then.
  view.ShowPageInPane(view.ActivePane(), textPage);
  if (CTxtEditWnd* edit = view.PageEditor(textPage)) {
    // The control edits the page's buffer itself: select from the moved text's offset to
    // the end.
    const int end = static_cast<int>(target.text->Text().size());
    edit->Editor().SetSelection(static_cast<int>(from), end);
    edit->Editor().EnsureLineVisible(static_cast<int>(from));
    edit->update();
    edit->setFocus();
  }
}

// Enter: the one selected element (not a wire) or grid text opens its editor.
void EnterOnSelection(CCirView& view) {
  CCirDoc& d = view.Doc();
  CircuitElement* element = nullptr;
  GridTextRecord* text = nullptr;
  int count = 0;
  for (CircuitElement& e : d.circuit.elements)
    if (e.origin == 1 && e.style.IsSelected()) element = &e, ++count;
  for (GridTextRecord& t : d.circuit.gridTexts)
    if (t.created == 1 && t.style.IsSelected()) text = &t, ++count;
  // The element pointer stays null when the one selected object is a text, so the wire test
  // concerns elements only. ActivateObject then receives one pointer set and the other null.
  if (count != 1 || (element && element->kind == kElementWire)) return;
  view.ActivateObject(element, text);
}

}  // namespace

// Returns a reference to a single static function, so assigning to it replaces the dialog for
// every later Color command, whichever view runs it.
std::function<int(QWidget*, int)>& TextColorChooser() {
  static std::function<int(QWidget*, int)> chooser = ChooseColorWithDialog;
  return chooser;
}

std::function<bool(QWidget*, FontSpec&)>& TextFontChooser() {
  static std::function<bool(QWidget*, FontSpec&)> chooser = ChooseFontWithDialog;
  return chooser;
}

int ViewOptionCommandEnabled(const CCirView& view, int id) {
  const bool textPane = !view.PaneShowsSchematic(view.ActivePane());
  const CCirDoc& d = view.Doc();
  if (IsDisplayOption(id) || id == viewcmd::kGridButton) return 1;
  switch (id) {
    // Rubberbanding stays available during an analysis only when a dynamic mode is on; the edit
    // commands below are blocked by any current analysis.
    case viewcmd::kRubberbanding: return !AnalysisCurrent() || LimitsGlobals().g_dynamicMode != kDynamicNone ? 1 : 0;
    case viewcmd::kColor:
    case viewcmd::kFont: return !textPane && HasTextToRestyle(d) ? 1 : 0;
    case viewcmd::kResetNodePositions: return 1;
    case viewcmd::kClearCutWire:
      return !textPane && !AnalysisCurrent() && HasTextToRestyle(d) ? 1 : 0;
    case viewcmd::kMoveText:
      return !textPane && !AnalysisCurrent() && TextPageForMovedText(d) >= 0 ? 1 : 0;
    case viewcmd::kEnter: return !textPane ? 1 : 0;
    default: return -1;
  }
}

int ViewOptionCommandChecked(const CCirView& view, int id) {
  if (id == viewcmd::kRubberbanding) return EditorPrefs().rubberBanding ? 1 : 0;
  return DisplayOptionChecked(view.Doc(), id);
}

bool HandleViewOptionCommand(CCirView& view, int id) {
  if (IsDisplayOption(id)) {
    FinishAttributeTextEdit(view);
    if (id == viewcmd::kCrossCursor) view.HideCrosshair();
    ApplyDisplayOption(view.Doc(), id);
    view.Doc().MarkEdited();
    RepaintAll(view);
    return true;
  }
  // An unknown id returns false so that the caller can try other handlers. A disabled command
  // returns true: it belongs here and counts as taken, though nothing runs.
  if (ViewOptionCommandEnabled(view, id) < 0) return false;
  if (ViewOptionCommandEnabled(view, id) == 0) return true;
  switch (id) {
    case viewcmd::kGridButton: return true;  // the button's drop-down chooses the style
    case viewcmd::kRubberbanding: ToggleRubberbanding(); return true;
    case viewcmd::kColor: ChangeColor(view); return true;
    case viewcmd::kFont: ChangeFont(view); return true;
    case viewcmd::kResetNodePositions: ResetPositions(view); return true;
    case viewcmd::kClearCutWire: ClearCutWireCommand(view); return true;
    case viewcmd::kMoveText: MoveTextToTextPage(view); return true;
    case viewcmd::kEnter: EnterOnSelection(view); return true;
    default: return false;
  }
}

// Shift is compared as well as Ctrl, so Ctrl+Shift+B is not taken as Ctrl+B. A key whose command
// is disabled still returns true. Key_Return is the main Enter key and Key_Enter the keypad's.
bool ViewOptionKey(CCirView& view, int key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers & Qt::ControlModifier, shift = modifiers & Qt::ShiftModifier;
  if (ctrl && !shift && key == Qt::Key_B) return HandleViewOptionCommand(view, viewcmd::kMoveText);
  if (ctrl && !shift && key == Qt::Key_Delete) return HandleViewOptionCommand(view, viewcmd::kClearCutWire);
  if (ctrl && shift && key == Qt::Key_R) return HandleViewOptionCommand(view, viewcmd::kRubberbanding);
  if (!ctrl && !shift && (key == Qt::Key_Return || key == Qt::Key_Enter))
    return HandleViewOptionCommand(view, viewcmd::kEnter);
  return false;
}

void FillGridStyleMenu(QMenu& menu, CCirView& view) {
  menu.clear();
  // Relies on the grid style ids being consecutive from kGridNone to kGridBoldUser.
  for (int id = viewcmd::kGridNone; id <= viewcmd::kGridBoldUser; ++id) {
    QAction* action = menu.addAction(QString::fromStdString(GridStyleText(id, view.Doc().gridUser)));
    action->setData(id);
    action->setCheckable(true);
    action->setChecked(DisplayOptionChecked(view.Doc(), id) == 1);
    // The view is the connection's context object, so Qt drops the connection when the view is
    // destroyed and the captured reference is not used after that. The id is captured by value
    // because the loop variable ends with each pass.
    QObject::connect(action, &QAction::triggered, &view, [&view, id] { HandleViewOptionCommand(view, id); });
  }
}

}  // namespace qv
