#include "platform/page_scroll_area.h"

#include <QScrollBar>
#include <algorithm>

namespace qv {

PageScrollArea::PageScrollArea(QWidget* contents, QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(contents);
}

QSize PageScrollArea::sizeHint() const {
  // Room for the scroll bar too, so that the contents keep their width when it shows.
  const QSize contents = widget()->sizeHint();
  return {contents.width() + verticalScrollBar()->sizeHint().width(), contents.height()};
}

QSize PageScrollArea::minimumSizeHint() const {
  const QSize contents = widget()->minimumSizeHint();
  return {contents.width() + verticalScrollBar()->sizeHint().width(), std::min(contents.height(), 120)};
}

}  // namespace qv
