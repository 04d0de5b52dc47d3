#pragma once
// The small modeless plot window beside another window (the base of the thumbnail and of
// the plots other windows host), and the thumbnail: the whole data of the selected
// curve's plot group with a rectangle for the region the main plot shows; dragging the
// rectangle pans the main plot, a box drawn in it zooms the main plot.
#include <QDialog>
#include <QImage>
#include <QRect>

namespace qv {

class CG2DView;

// Where a small plot window goes beside its parent window in the work area: on the side
// with more room, as wide as the parent is high (or the remembered size), shortened to
// end inside the work area.
QRect SmallPlotWindowPlacement(const QRect& workArea, const QRect& parent, int rememberedWidth, int rememberedHeight);

class CPlotDlg : public QDialog {
 public:
  CPlotDlg(QWidget* parent, int* rememberedWidth, int* rememberedHeight);
  // The host's close (OK, Cancel, the window's close all end here).
  virtual void Close();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override { Close(); }
  int* rememberedWidth_;
  int* rememberedHeight_;
};

class ThumbnailWindow : public CPlotDlg {
 public:
  explicit ThumbnailWindow(CG2DView& source);
  CG2DView* Source() const { return source_; }
  // Paints again from the source (after its redraws, selections and runs).
  void Refresh();
  void Close() override;
  // The visible region of the source in the thumbnail's pixels.
  // Test seam.
  QRect Region() const { return region_; }
  QImage Picture() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Render();
  // The thumbnail's mapping of the group (X of its first panel, Y of its last analog one).
  struct Mapping {
    double offset[2] = {0, 0}, scale[2] = {0, 0};
    int linear[2] = {1, 1};
    bool valid = false;
    double ToValue(int axis, double pixel) const;
  } mapping_;
  CG2DView* source_;
  QImage image_;
  QRect region_;
  bool dragging_ = false, zooming_ = false;
  QPoint dragStart_, dragLast_;
};

ThumbnailWindow* OpenThumbnail();
void ToggleThumbnail(CG2DView& view);
void CloseThumbnail();

}  // namespace qv
