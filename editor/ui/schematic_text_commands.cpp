// The schematic window's commands while its active pane shows a text or info page: they
// go to that page's text editor control (Find, Repeat Last Find, Replace, the Edit menu)
// and the zooms step the circuit's text font.
#include <algorithm>
#include <cstdlib>

#include "core/analysis_kind.h"
#include "core/font_spec.h"
#include "core/undo_list.h"
#include "editor/text_editor.h"
#include "editor/ui/schematic_text_pages.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "editor/ui/text_search_dialog.h"

namespace qv {
namespace {

constexpr int kSmallestTextHeight = 2, kLargestTextHeight = 72;

}  // namespace

int CCirView::TextCommandEnabled(int id) const {
  const CTxtEditWnd* window = ActiveTextEditor();
  if (!window) return kNotTextCommand;
  const TextEditor& editor = window->Editor();
  const bool readOnly = editor.IsReadOnly();
  int start = 0, end = 0;
  editor.GetSelection(start, end);
  const bool selected = editor.HasSelection() && end > start;
  switch (id) {
    case text_view_cmd::kFind:
    case text_view_cmd::kRepeatFind:
    case text_view_cmd::kRepeatFindAlso: return 1;
    case text_view_cmd::kReplace: return readOnly ? 0 : 1;
    case editor_cmd::kCut:
    case editor_cmd::kClear: return !readOnly && selected ? 1 : 0;
    case editor_cmd::kCopy: return selected ? 1 : 0;
    case editor_cmd::kPaste: return readOnly ? 0 : 1;
    case editor_cmd::kSelectAll: return editor.GetLength() > 0 ? 1 : 0;
    default: return kNotTextCommand;
  }
}

bool CCirView::TextCommand(int id) {
  CTxtEditWnd* window = ActiveTextEditor();
  const int state = TextCommandEnabled(id);
  if (!window || state == kNotTextCommand) return false;
  if (state != 1) return true;  // the page's command, refused
  switch (id) {
    case text_view_cmd::kFind: FindInTextPage(this, *window, true); break;
    case text_view_cmd::kRepeatFind:
    case text_view_cmd::kRepeatFindAlso: FindInTextPage(this, *window, false); break;
    case text_view_cmd::kReplace: ReplaceInTextPage(this, *window); break;
    default: window->Command(id); break;
  }
  return true;
}

void CCirView::ZoomText(bool zoomIn) {
  // The height steps by one within its limits, keeping its sign; undone as a font change.
  FontSpec font = doc_.textFont;
  const int height = std::abs(font.height);
  const int next = zoomIn ? (height < kLargestTextHeight ? height + 1 : height)
                          : (height > kSmallestTextHeight ? height - 1 : height);
  if (next == height) return;
  if (UndoStep* step = doc_.BeginUndoStep(kUndoTextFont, "Font Change")) PackFontSpec(doc_.textFont, step->words);
  font.height = static_cast<std::int16_t>(font.height < 0 ? -next : next);
  doc_.textFont = font;
  doc_.MarkEdited();
  if (textPages_) textPages_->ApplyTextArea();
}

}  // namespace qv
