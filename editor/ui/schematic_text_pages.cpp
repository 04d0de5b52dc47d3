#include "editor/ui/schematic_text_pages.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "circuit/cir_doc.h"
#include "core/text_buffer.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"

namespace qv {
namespace {

// Tells the view which page's control took the focus (its pane becomes the active one).
class FocusWatch : public QObject {
 public:
  FocusWatch(QObject* parent, std::function<void()> focused) : QObject(parent), focused_(std::move(focused)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && focused_) focused_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> focused_;
};

}  // namespace

SchematicTextEditors::SchematicTextEditors(CCirDoc& document, QWidget* parent, QObject* keyFilter,
                                           std::function<void(int page)> focused)
    : doc_(document), parent_(parent), keyFilter_(keyFilter), focused_(std::move(focused)) {}

SchematicTextEditors::~SchematicTextEditors() {
  for (CircuitPage& page : doc_.circuit.pages)
    for (auto& [text, entry] : entries_)
      if (entry.window && page.editor == &entry.window->Editor()) page.editor = nullptr;
  for (auto& [text, entry] : entries_) delete entry.window.data();
}

int SchematicTextEditors::PageOf(const TextBuffer* text) const {
  for (std::size_t page = 0; page < doc_.circuit.pages.size(); ++page)
    if (doc_.circuit.pages[page].text.get() == text) return static_cast<int>(page);
  return -1;
}

CTxtEditWnd* SchematicTextEditors::Existing(int page) const {
  if (page < 0 || page >= static_cast<int>(doc_.circuit.pages.size())) return nullptr;
  const auto found = entries_.find(doc_.circuit.pages[static_cast<std::size_t>(page)].text.get());
  return found == entries_.end() ? nullptr : found->second.window.data();
}

CTxtEditWnd* SchematicTextEditors::EditorFor(int page) {
  if (page < 0 || page >= static_cast<int>(doc_.circuit.pages.size())) return nullptr;
  CircuitPage& p = doc_.circuit.pages[static_cast<std::size_t>(page)];
  if (p.type == kPageSchematic) return nullptr;
  if (!p.text) p.text = std::make_shared<TextBuffer>();
  Entry& entry = entries_[p.text.get()];
  if (entry.window) return entry.window;
  entry.text = p.text;
  auto* window = new CTxtEditWnd(parent_, *p.text, &doc_, page);
  window->hide();
  window->installEventFilter(keyFilter_);
  const TextBuffer* key = p.text.get();
  window->installEventFilter(new FocusWatch(window, [this, key] {
    if (focused_) focused_(PageOf(key));
  }));
  window->SetColors(TextAreaColorsOf(doc_));
  window->SetFontAndRefresh(doc_.textFont, false);
  entry.window = window;
  p.editor = &window->Editor();
  return window;
}

void SchematicTextEditors::Attach(Entry& entry, int pane, QScrollBar* horizontal, QScrollBar* vertical) {
  if (entry.pane == pane) return;
  Detach(entry);
  entry.pane = pane;
  entry.horizontal = horizontal;
  entry.vertical = vertical;
  entry.window->AttachScrollBars(horizontal, vertical);
}

void SchematicTextEditors::Detach(Entry& entry) {
  if (entry.pane < 0 || !entry.window) return;
  // The bars stay the pane's: only the control's own connections to them go.
  for (QScrollBar* bar : {entry.horizontal.data(), entry.vertical.data()})
    if (bar) QObject::disconnect(bar, nullptr, entry.window, nullptr);
  entry.window->AttachScrollBars(nullptr, nullptr);
  entry.pane = -1;
}

void SchematicTextEditors::RegisterPages() {
  // Pages move when others are added or deleted: each records the control of its text.
  for (CircuitPage& page : doc_.circuit.pages) {
    const auto found = page.text ? entries_.find(page.text.get()) : entries_.end();
    page.editor = found != entries_.end() && found->second.window ? &found->second.window->Editor() : nullptr;
  }
}

void SchematicTextEditors::Place(const std::array<TextPanePlace, kPaneCount>& panes, bool readOnly) {
  // Controls of texts no page holds any more (deleted pages) go.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (PageOf(it->first) < 0 || !it->second.window) {
      delete it->second.window.data();
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<CTxtEditWnd*> shown;
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const TextPanePlace& place = panes[static_cast<std::size_t>(pane)];
    CTxtEditWnd* window = place.page >= 0 ? EditorFor(place.page) : nullptr;
    if (!window) continue;
    Entry& entry = entries_[doc_.circuit.pages[static_cast<std::size_t>(place.page)].text.get()];
    const bool info = doc_.circuit.pages[static_cast<std::size_t>(place.page)].type == kPageInfo;
    window->Editor().SetReadOnly(readOnly || info);
    window->setGeometry(place.rect);
    Attach(entry, pane, place.horizontal, place.vertical);
    window->show();
    window->UpdateScrollBars();
    shown.push_back(window);
  }
  for (auto& [text, entry] : entries_)
    if (entry.window && std::find(shown.begin(), shown.end(), entry.window.data()) == shown.end()) {
      Detach(entry);
      entry.window->hide();
    }
  RegisterPages();
  ApplyTextArea();
}

void SchematicTextEditors::ApplyTextArea() {
  const TextAreaColors colors = TextAreaColorsOf(doc_);
  const bool fontChanged = !fontApplied_ || !(appliedFont_ == doc_.textFont);
  for (auto& [text, entry] : entries_) {
    if (!entry.window) continue;
    const TextAreaColors& had = entry.window->Colors();
    if (had.text != colors.text || had.comment != colors.comment || had.background != colors.background)
      entry.window->SetColors(colors);
    if (fontChanged) entry.window->SetFontAndRefresh(doc_.textFont);
  }
  appliedFont_ = doc_.textFont;
  fontApplied_ = true;
}

void SchematicTextEditors::Refresh() {
  for (auto& [text, entry] : entries_)
    if (entry.window) entry.window->RefreshIfChanged();
}

}  // namespace qv
