#pragma once
// The "Printer Preview" dialog: the list of printable windows, the page box with each
// chosen item in its tile (grab handles to resize, drag inside to move, right-click to
// bring a tile to the top), Tile, All, Auto Tile, Print Background, Black Border, Print,
// Setup and Close.
#include <vector>

#include "app/ui/printer_preview.h"
#include "platform/dialog2.h"

class QCheckBox;
class QListWidget;

namespace qv {

inline constexpr int kPrinterPreviewTemplate = 12514;
inline constexpr int kPreviewItemList = 455;
inline constexpr int kPreviewPageBox = 460;
inline constexpr int kPreviewTileButton = 57651;
inline constexpr int kPreviewAllButton = 458;
inline constexpr int kPreviewCloseButton = 23;
inline constexpr int kPreviewAutoTile = 450;
inline constexpr int kPreviewBlackBorder = 457;
inline constexpr int kPreviewPrintBackground = 19709;

class CPrinterPreviewDlg : public CDialog2 {
 public:
  explicit CPrinterPreviewDlg(QWidget* parent);
  void OnCommand(int id) override;
  void OnOK() override { CloseDialog(kIdOk); }
  void OnCancel() override { CloseDialog(kIdOk); }

  std::vector<PreviewEntry> entries;
  // The printable area of the page as the box shows it (box coordinates).
  QRect BoxPrintable() const;
  // An entry's tile in the box.
  QRect TileInBox(const PreviewEntry& entry) const;

  // The page box's painting and mouse.
  void PaintBox(QPainter& painter);
  void MouseDown(QPoint at, bool right);
  void MouseMove(QPoint at);
  void MouseUp();

 private:
  void FillList();
  void SelectionChanged();
  void Repaint();
  QRect PaperBox() const;

  QListWidget* list_ = nullptr;
  QWidget* box_ = nullptr;
  QCheckBox* autoTile_ = nullptr;
  QCheckBox* background_ = nullptr;
  QCheckBox* blackBorder_ = nullptr;
  bool filling_ = false;
  int grabbed_ = -1;  // the entry being moved or resized
  int edges_ = 0;     // left 0x100, right 0x200, top 0x400, bottom 0x800; 0 moves the tile
  QPoint last_;
};

}  // namespace qv
