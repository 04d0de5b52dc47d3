#pragma once
// The attribute plot window: a small plot dialog inside the part attribute dialog that
// shows the characteristic curve of the part being edited. It hosts a 2D plot view on the
// plot of an AttributePlotDocument (the hidden test-circuit schematic and its analysis)
// and has its own small Limits dialog (F9) with the limits that matter for the curve.
#include <QDialog>
#include <memory>

#include "app/attribute_plot.h"

class QLineEdit;
class QPushButton;

namespace qv {

class CAttributeDlg;
class CG2DView;

inline constexpr int kAttributePlotLimitsCommand = 16071;

class CAttPlotFrameDlg : public QDialog {
 public:
  explicit CAttPlotFrameDlg(CAttributeDlg& owner);
  ~CAttPlotFrameDlg() override;

  AttributePlotDocument& Document() { return *doc_; }
  CG2DView* View() const { return view_; }
  // Computes the owner's chosen curve (the plot computation); its result.
  MessageId Compute();
  // The Limits dialog of the current curve's analysis (F9); modal.
  void OpenLimits();
  // Closing: while a run goes on only a stop is asked for and the window stays.
  void ClosePlot();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CAttributeDlg& owner_;
  std::unique_ptr<AttributePlotDocument> doc_;
  CG2DView* view_ = nullptr;
  QDialog* limits_ = nullptr;
};

// The plot window of the attribute dialog; null when it has none.
CAttPlotFrameDlg* AttributePlotWindowOf(CAttributeDlg& dialog);
// Connects the part attribute dialog's Plot button and curve list to the window.
void InstallAttributePlotWindow(bool install);

}  // namespace qv
