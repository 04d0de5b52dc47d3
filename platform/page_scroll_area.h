#pragma once
// A scroll area for the contents of a sheet's page: as large as its contents want while
// there is room; given less, it scrolls them up and down (never sideways: it keeps their
// own width). A whole page lies in one when its sheet scrolls its pages; a page that
// keeps part of itself in view (a list beside its fields) puts only the part that may
// scroll in one.
#include <QScrollArea>

namespace qv {

class PageScrollArea : public QScrollArea {
 public:
  explicit PageScrollArea(QWidget* contents, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

}  // namespace qv
