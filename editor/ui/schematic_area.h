#pragma once
// The client area of the schematic view: the panes, splitters and corner squares are
// painted here; the scroll bars, page tab bars and text editors are its children.
#include <QWidget>

namespace qv {

class CCirView;

class SchematicArea : public QWidget {
 public:
  explicit SchematicArea(CCirView& view);
  CCirView& View() const { return view_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  // The view's page keys also work while a text page's editor has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CCirView& view_;
};

}  // namespace qv
