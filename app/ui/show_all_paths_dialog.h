#pragma once
// The path dialog of a schematic: the combinational paths of its digital parts (every path,
// those from a part, or those from a part to another) with their delays for the output
// rising and falling; the selected path is drawn on the schematic in the path colour. One
// dialog at a time, modeless; while it is open the circuit stays compiled and analyses wait.
#include <vector>

#include "app/digital_path_listing.h"
#include "platform/dialog2.h"

class QTreeWidget;

namespace qv {

class CCirView;

class CShowAllPathsDlg : public CDialog2 {
 public:
  CShowAllPathsDlg(CCirView& view, std::vector<DigitalPathRow> rows);
  ~CShowAllPathsDlg() override;
  void OnCommand(int id) override;
  void Highlight(int row);

  QTreeWidget* list = nullptr;
  const std::vector<DigitalPathRow>& Rows() const { return rows_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fill();
  void SizeColumns();
  CCirView& view_;
  std::vector<DigitalPathRow> rows_;
  bool filling_ = false;
};

// Test seam: the dialog now open, or null.
CShowAllPathsDlg* ShowAllPathsDialog();
// Opens the dialog for the view's circuit (brings an open one to the front); a compile
// error is reported and no dialog opens.
void OpenShowAllPathsDialog(CCirView& view, const CircuitElement* start, const CircuitElement* end);
// Installs the schematic views' path hook and the frames' "paths dialog open" question.
void InstallShowAllPathsHooks(bool install);

}  // namespace qv
