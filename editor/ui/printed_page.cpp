/*
 * Converts the default printer's paper size to landscape fine units through the screen's logical
 * resolution and the print scale.
 */
#include "editor/ui/printed_page.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <QScreen>
#include <cmath>

namespace qv {

QSize PrintedPageSizeFine(double printScale) {
  // Asked once: looking the printers up is slow.
  static const QSizeF inches = [] {
    // The result lasts for the whole run, so a default printer changed later is not noticed;
    // resolution and scale are read on each call.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    QPageSize size = printer.isNull() ? QPageSize(QPageSize::A4) : printer.defaultPageSize();
    if (!size.isValid()) size = QPageSize(QPageSize::A4);
    const QSizeF portrait = size.size(QPageSize::Inch);
    return QSizeF(portrait.height(), portrait.width());  // landscape
  }();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
  // Zero or a negative scale counts as 1. At 96 dpi and scale 0.5, 11 inches become 528 units.
  const double scale = printScale > 0 ? printScale : 1.0;
  // Screen pixels at zoom 1 are fine units.
  return QSize(static_cast<int>(inches.width() * dpi * scale), static_cast<int>(inches.height() * dpi * scale));
}

}  // namespace qv
