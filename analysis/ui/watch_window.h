#pragma once
// The watch window (document kind 11, "Watch"): a two-column list of the current
// analysis kind's watch expressions and their values in the simulator's present state,
// refreshed after every accepted point of a run (while "Print values" is on) and at the
// end of every run. Expressions are typed on the empty last line, edited in place,
// removed with Delete and sorted by a click on the "Expr" header.
#include <QTreeWidget>

#include "core/document_list.h"
#include "platform/doc_frames.h"

namespace qv {

inline constexpr int kWindowWatch = 11;
inline constexpr int kWatchCommand = 17176;

class CWatchDoc : public CDoc {
 public:
  CWatchDoc();
  int flags = 0x20;
};

// The list of the view (report view, one selection, labels editable, no sorting by the
// control).
class CWatchListCtrl : public QTreeWidget {
 public:
  explicit CWatchListCtrl(QWidget* parent);
  std::function<void(int line, int key, const QString& text)> keyOnLine;
  // After every resize of the list, its viewport laid out anew.
  std::function<void()> resized;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

class CWatchView : public CMDIView {
 public:
  explicit CWatchView(CDoc& document);
  ~CWatchView() override;

  // Evaluates and shows the expression at index, or all of them for -1. Nothing while a
  // run is in progress with "Print values" off.
  void UpdateValues(int index);
  void RemoveExpression(int index);
  void SizeColumns();
  void ShowProperties() override;
  void Paste() override {}

  CWatchListCtrl* List() const { return list_; }
  // The text of a line's column (0 "Expr", 1 "Value").
  // Test seam.
  std::string LineText(int line, int column) const;
  int LineCount() const;
  // Starts editing a line's expression (with an initial text when given).
  void EditLine(int line, const QString& initial = QString());

 private:
  void EditFinished(QTreeWidgetItem* item, const QString& typed);
  std::vector<std::string>* Expressions() const;
  CWatchListCtrl* list_;
  bool updating_ = false;
  bool editingEmptyLine_ = false;
};

// Registers the watch document's template (kind 11).
void RegisterWatchTemplate();
// The open watch window's view; null when none is open.
CWatchView* WatchWindow();
// The Watch command: opens the window on the current analysis (placed where it was last,
// else in the bottom left quarter of the main window's client area).
void OpenWatchWindow();
// Records whether the window is open and where in the current kind's watch record, then
// closes it (the analysis ends).
void CloseWatchWindow(bool recordState);

}  // namespace qv
