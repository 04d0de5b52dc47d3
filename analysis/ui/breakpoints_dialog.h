#pragma once
// The Breakpoints dialog (1080, Alt+F9): the current kind's breakpoints, one line each
// with its enable check box, and an empty last line where a new one is typed in the
// "Break at" field. OK hands the list to the analysis document and compiles it.
#include "analysis/breakpoint_list.h"
#include "analysis/ui/quiet_children.h"
#include "platform/dialog2.h"

class QListWidget;

namespace qv {

class CExpressionEdit;

inline constexpr int kBreakpointsDialog = 1080;
inline constexpr int kBreakpointsCommand = 17179;
inline constexpr int kBreakpointList = 1081;
inline constexpr int kBreakpointRemove = 1085;
inline constexpr int kBreakpointRemoveAll = 1086;
inline constexpr int kBreakAtField = 1087;

class CBreakpointsDlg : public CDialog2 {
 public:
  explicit CBreakpointsDlg(QWidget* parent);
  ~CBreakpointsDlg() override { QuietenChildren(this); }
  void OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;

  CExpressionEdit* Field() const { return field_; }
  QListWidget* List() const { return list_; }
  const BreakpointList& Working() const { return working_; }

 private:
  void Refill();
  void FieldChanged();
  BreakpointList working_;
  CExpressionEdit* field_;
  QListWidget* list_;
  bool refilling_ = false;
};

// Runs the dialog on the current analysis (nothing without one).
void RunBreakpointsDialog();

}  // namespace qv
