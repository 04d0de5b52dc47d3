#pragma once
// The schematic window's "Print Preview": one page at a time in a page box, a schematic
// page at its print scale over its sheets (with the sheet grid), a text page sheet by
// sheet as it prints. The user marks the pages to print, chooses the scale ("Auto" or a
// user percent of 1 to 600) and the "Background" option, and prints. A SPICE text window
// shows its text the same way.
#include "app/print_layout.h"
#include "platform/dialog2.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qv {

class CCirDoc;
class CCTDoc;
class CMDIView;

inline constexpr int kSchematicPreviewTemplate = 12511;
inline constexpr int kPreviewPageNext = 1650, kPreviewPagePrior = 1651;
inline constexpr int kPreviewSheetNext = 1653, kPreviewSheetPrior = 1652;
inline constexpr int kPreviewSheetCounter = 101;
inline constexpr int kPreviewPageList = 12512;
inline constexpr int kPreviewScaleAuto = 450, kPreviewScaleUser = 451;
inline constexpr int kPreviewAutoPercent = 1654, kPreviewPercentEdit = 115;
inline constexpr int kPreviewProperties = 15678;
inline constexpr int kPreviewBackground = 19709;
inline constexpr int kMsgScaleRange = 14091;

class CSchematicPrintPreviewDlg : public CDialog2 {
 public:
  CSchematicPrintPreviewDlg(CMDIView& view, int page, QWidget* parent);
  void OnCommand(int id) override;
  void OnOK() override;
  void OnCancel() override;

  // The percent edit as a scale (100 / percent, negative with "Auto"): 0, or with
  // `report` and a user percent outside 1..600 the range message (then 15055).
  int ReadPrintScale(double& out, bool report);
  void PaintBox(QPainter& painter);

  int currentPage = 0;
  int currentSheet = 0;   // of a text page
  int sheetCount = 0;     // of a text page
  SheetGrid shownGrid;    // the sheets of the schematic page shown
  bool changed = false;

 private:
  bool IsSchematic() const { return schematic_ != nullptr; }
  bool PageIsText(int page) const;
  int PageCount() const;
  std::string PageText(int page) const;
  void FillList();
  void UpdateButtons();
  void UpdateSheetControls();
  void Repaint();
  void ShowPercent();

  CMDIView& view_;
  CCirDoc* schematic_ = nullptr;
  CCTDoc* document_ = nullptr;
  double scaleAtOpening_ = 1.0;
  bool filling_ = false;
  QListWidget* pages_ = nullptr;
  QWidget* box_ = nullptr;
  QLabel* counter_ = nullptr;
  QLabel* autoPercent_ = nullptr;
  QLineEdit* percent_ = nullptr;
  QRadioButton* auto_ = nullptr;
  QRadioButton* user_ = nullptr;
  QCheckBox* background_ = nullptr;
};

// Runs the dialog on the view's document and shown page; after OK every window repaints.
bool ShowSchematicPrintPreview(CMDIView& view, QWidget* parent);

}  // namespace qv
