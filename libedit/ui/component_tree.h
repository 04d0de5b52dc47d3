#pragma once
// The component editor's library tree with its drag gesture: a left-button drag moves the
// item under the press onto the item under the release (Ctrl copies); released over a
// group's expand button it goes into the group, elsewhere after the target. The tree
// scrolls when the mouse leaves it above or below, and reports what a release would do.
#include <QTreeWidget>
#include <functional>

namespace qv {

class ComponentTree : public QTreeWidget {
 public:
  explicit ComponentTree(QWidget* parent = nullptr);
  // Called with the source and target of a release that may drop.
  std::function<void(QTreeWidgetItem* source, QTreeWidgetItem* target, bool copy, bool into)> onDrop;
  // The drag's description ("Move X After Y"), empty when the drag ends.
  std::function<void(const QString&)> onStatus;
  // The Delete key while no drag runs.
  std::function<void()> onDelete;
  bool Dragging() const { return dragging_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void Track(QPoint at);
  void EndDrag();
  void SetDropHighlight(QTreeWidgetItem* item);
  void ShowStatus();

  QTreeWidgetItem* source_ = nullptr;
  QTreeWidgetItem* target_ = nullptr;
  QTreeWidgetItem* highlighted_ = nullptr;
  QPoint pressAt_;
  bool pressed_ = false, dragging_ = false, copy_ = false, into_ = false;
};

}  // namespace qv
