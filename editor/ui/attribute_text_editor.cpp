/*
 * Lays an edit widget over an attribute's text in the schematic area and commits the text once.
 * BeginAttributeTextEdit finishes an open editor, places the new widget and hangs an EditWatcher
 * on it; keys, loss of focus and outside requests all end in the watcher's Finish. The watcher
 * keeps references to the view, part and attribute, so these must outlive the edit.
 */
#include "editor/ui/attribute_text_editor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "editor/attribute_text_edit.h"
#include "editor/element_geometry.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// Also the key by which AttributeTextEditor finds the widget, so no other direct child of the area
// may use it.
constexpr const char* kEditorName = "AttributeTextEdit";

// Watches the edit: Enter (one line) and Esc finish it, leaving it finishes it, and a
// longer text widens it up to the view's right edge.
class EditWatcher : public QObject {
 public:
  EditWatcher(QWidget* edit, CCirView& view, CircuitElement& part, AttributeRecord& attribute, bool lines)
      : QObject(edit), edit_(edit), view_(view), part_(part), attribute_(attribute), lines_(lines) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_) return false;
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape || (!lines_ && (key == Qt::Key_Return || key == Qt::Key_Enter))) {
        Finish();
        return true;
      }
    } else if (event->type() == QEvent::KeyRelease && !lines_) {
      // The filter sees a key press before the edit does; only at the release does the text hold
      // the new character.
      Widen();
    } else if (event->type() == QEvent::FocusOut) {
      Finish();
    }
    return false;
  }

  void Finish() {
    if (finishing_) return;
    // Set before hide(), which can send FocusOut to a focused widget and so re-enter here and
    // commit twice.
    finishing_ = true;
    const QString text = lines_ ? static_cast<QPlainTextEdit*>(edit_)->toPlainText() : static_cast<QLineEdit*>(edit_)->text();
    edit_->hide();
    // Finish can run inside an event of this very widget, so deletion has to wait; the watcher is
    // its child and goes with it.
    edit_->deleteLater();
    if (CommitAttributeText(view_.Doc(), part_, attribute_, text.toStdString())) {
      view_.UpdateView(kViewUpdateFull | kViewUpdateNodeCheck);
    }
    view_.Area()->setFocus();
  }

 private:
  void Widen() {
    auto* line = static_cast<QLineEdit*>(edit_);
    // Text width plus a line height and 8 pixels: a text 100 wide in a 16 high font needs 124.
    // Less than the present width changes nothing.
    const int needed = line->fontMetrics().horizontalAdvance(line->text()) + line->fontMetrics().height() + 8;
    const int room = view_.Area()->width() - edit_->x();
    if (needed > edit_->width()) edit_->resize(std::min(needed, room), edit_->height());
  }

  QWidget* edit_;
  CCirView& view_;
  CircuitElement& part_;
  AttributeRecord& attribute_;
  bool lines_;
  bool finishing_ = false;
};

}  // namespace

QWidget* AttributeTextEditor(const CCirView& view) {
  return view.Area()->findChild<QWidget*>(kEditorName, Qt::FindDirectChildrenOnly);
}

bool FinishAttributeTextEdit(CCirView& view) {
  QWidget* edit = AttributeTextEditor(view);
  if (!edit) return false;
  if (auto* watcher = edit->findChild<EditWatcher*>()) watcher->Finish();
  return true;
}

void BeginAttributeTextEdit(CCirView& view, int pane, CircuitElement& part, AttributeRecord& attribute) {
  FinishAttributeTextEdit(view);
  const bool lines = EditsAttributeOnLines(part.ElectricalType());
  const double zoom = view.PaneZoom(pane);
  // The attribute's font at the pane's zoom.
  FontSpec spec = attribute.font;
  // The zoom is fine units per pixel, so a height of 24 at zoom 2 becomes 12. The floor of 0.01
  // prevents a division by zero.
  spec.height = static_cast<std::int16_t>(std::lround(spec.height / std::max(zoom, 0.01)));
  const QFont font = QtSchematicCanvas::FontOf(spec);
  const GridRect fine = MeasureAttributeText(part, attribute, view.Measure());
  const GridPoint origin = view.PaneOrigin(pane);
  const GridRect pane_ = view.PaneRect(pane);
  const QFontMetrics metrics(font);
  const int h = metrics.height();
  // Maps the measured text from fine units to area pixels, then adds margins. With the pane's left
  // at 10, origin 100, zoom 2 and a text starting at 300, the left edge is 10 + 200 / 2 = 110,
  // less a third of the line height.
  QRect r(QPoint(pane_.left + static_cast<int>((fine.left - origin.x) / zoom) - h / 3,
                 pane_.top + static_cast<int>((fine.top - origin.y) / zoom) - 3),
          QPoint(pane_.left + static_cast<int>((fine.right - origin.x) / zoom) + h,
                 pane_.top + static_cast<int>((fine.bottom - origin.y) / zoom) + 3));
  // A 16 high font gives at least 24 pixels, and 40 for the edit with several lines.
  r.setHeight(std::max(r.height(), h + 8) + (lines ? h : 0));
  r.setRight(std::min(r.right(), view.Area()->width() - 1));
  QWidget* edit = nullptr;
  if (lines) {
    auto* text = new QPlainTextEdit(view.Area());
    text->setPlainText(Utf8(attribute.value));
    edit = text;
  } else {
    auto* line = new QLineEdit(view.Area());
    line->setText(Utf8(attribute.value));
    edit = line;
  }
  edit->setObjectName(kEditorName);
  edit->setFont(font);
  edit->setGeometry(r);
  edit->installEventFilter(new EditWatcher(edit, view, part, attribute, lines));
  edit->show();
  edit->setFocus();
}

}  // namespace qv
