#pragma once
// The text editor controls of a schematic window's text and info pages. Each page's text
// object gets one control (CTxtEditWnd) the first time a pane shows it; the control
// edits the page's text in place (CR LF and all, so the circuit file keeps its bytes),
// records its undo steps in the circuit's undo list, takes the circuit's text font and
// colours, and drives the scroll bars of the pane that shows it. The page records its
// control (CircuitPage::editor), so an error report or a search can place the caret.
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <array>
#include <functional>
#include <memory>
#include <unordered_map>

#include "core/font_spec.h"
#include "editor/pane_layout.h"

class QObject;
class QWidget;

namespace qv {

class CCirDoc;
class CTxtEditWnd;
class TextBuffer;

// Where a pane shows a text page: the page (-1: the pane shows none), the pane's rectangle
// in the parent's coordinates and its two scroll bars.
struct TextPanePlace {
  int page = -1;
  QRect rect;
  QScrollBar* horizontal = nullptr;
  QScrollBar* vertical = nullptr;
};

class SchematicTextEditors {
 public:
  // The controls are children of `parent`; `keyFilter` sees their keys first (the view's
  // page and zoom keys); `focused` hears which page's control took the focus.
  SchematicTextEditors(CCirDoc& document, QWidget* parent, QObject* keyFilter, std::function<void(int page)> focused);
  ~SchematicTextEditors();
  SchematicTextEditors(const SchematicTextEditors&) = delete;
  SchematicTextEditors& operator=(const SchematicTextEditors&) = delete;

  // The control of a page (made when missing); null for a page without text.
  CTxtEditWnd* EditorFor(int page);
  // The control of a page when it has one.
  CTxtEditWnd* Existing(int page) const;
  // Shows the control of each pane's text page over the pane with the pane's scroll bars
  // and hides the rest; controls of texts no page holds any more go.
  void Place(const std::array<TextPanePlace, kPaneCount>& panes, bool readOnly);
  // The circuit's text font and colours into every control (after a zoom, an undo or the
  // Properties sheet).
  void ApplyTextArea();
  // Every control shows what its text holds now.
  void Refresh();

 private:
  struct Entry {
    std::shared_ptr<TextBuffer> text;  // kept alive while its control is
    QPointer<CTxtEditWnd> window;
    int pane = -1;                     // the pane whose scroll bars it drives
    QPointer<QScrollBar> horizontal, vertical;
  };

  int PageOf(const TextBuffer* text) const;
  void Attach(Entry& entry, int pane, QScrollBar* horizontal, QScrollBar* vertical);
  void Detach(Entry& entry);
  void RegisterPages();

  CCirDoc& doc_;
  QWidget* parent_;
  QObject* keyFilter_;
  std::function<void(int page)> focused_;
  std::unordered_map<const TextBuffer*, Entry> entries_;
  FontSpec appliedFont_;
  bool fontApplied_ = false;
};

}  // namespace qv
