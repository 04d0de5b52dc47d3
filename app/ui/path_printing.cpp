/*
 * Prints a table of paths with their two delays, after the user has confirmed a printer dialog.
 * Column positions are measured once in the printer's own font metrics, then the rows are printed
 * top to bottom with a running line counter. A path too wide for its column is first cut into
 * lines, and the number of those lines decides whether it still fits on the page.
 */
#include "app/ui/path_printing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>

#include "platform/print_jobs.h"

namespace qv {
namespace {

// The path text cut into lines no wider than the column: at blanks, a word longer than the
// column split where it must be.
std::vector<QString> WrapPath(const QString& text, const QFontMetrics& metrics, int width) {
  // Each pass of the inner loop takes the piece whole, flushes the current line and retries, or
  // cuts the piece. With room for 10 equal characters, "AB CD LONGLONGLONG" gives "AB CD",
  // "LONGLONGLO" and "NG".
  std::vector<QString> lines;
  QString line;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    QString piece = word;
    while (!piece.isEmpty()) {
      const QString candidate = line.isEmpty() ? piece : line + ' ' + piece;
      if (metrics.horizontalAdvance(candidate) <= width) {
        line = candidate;
        piece.clear();
      } else if (!line.isEmpty()) {
        lines.push_back(line);
        line.clear();
      } else {
        // n never drops below 1, so a column narrower than one character still uses up the piece
        // and the loop ends.
        int n = piece.size();
        while (n > 1 && metrics.horizontalAdvance(piece.left(n)) > width) --n;
        lines.push_back(piece.left(n));
        piece = piece.mid(n);
      }
    }
  }
  // Empty text yields one empty line, so the caller still moves down a line after printing that
  // row's number and delays.
  if (!line.isEmpty() || lines.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

bool PrintPathList(QWidget* parent, const std::string& documentPath, const std::string& title,
                   const std::vector<DigitalPathRow>& rows, const QFont& font) {
  if (rows.empty()) return false;
  SetDefaultPrintFile(documentPath);
  int orientation = 1;
  if (!RunPrinterChoiceDialog(orientation, false)) return false;
  if (!StartPrinting(parent, parent, title)) return false;
  QPainter& painter = PrintJobs().painter;
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::TransparentMode);
  // Measured on the printer after the font is set; screen metrics would give widths in the wrong
  // units.
  const QFontMetrics metrics(painter.font(), painter.device());
  const QRect page = PrintableRect(ApplicationPrinter());
  const int lineHeight = std::max(1, metrics.height() + metrics.leading());
  const int linesPerPage = std::max(3, page.height() / lineHeight);
  // Columns: No. at 0, Path after the width of "XX-Delay ", the delays after a path column
  // as wide as the widest path (but leaving room for both delays).
  const int delayWidth = metrics.horizontalAdvance("XX-Delay ");
  int widest = 0;
  for (const DigitalPathRow& row : rows)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(row.text.c_str()) + ' '));
  const int pathX = delayWidth;
  // With a page 5000 wide, delays of 500 and "0000 " of 250, the path column gets at most 3750. A
  // widest path of 3000 keeps its 3000; one of 6000 is held to 3750 and wrapped.
  const int pathWidth = std::max(metrics.horizontalAdvance("W"),
                                 std::min(widest, page.width() - 2 * delayWidth - metrics.horizontalAdvance("0000 ")));
  const int lowHighX = pathX + pathWidth, highLowX = lowHighX + delayWidth;
  int line = 0, pageNumber = 0;
  // drawText takes the baseline, so the ascent is added to the line's top.
  const auto print = [&](int x, const QString& text) {
    painter.drawText(page.left() + x, page.top() + line * lineHeight + metrics.ascent(), text);
  };
  const auto header = [&] {
    ++pageNumber;
    line = 0;
    print(0, QString("Page %1  %2").arg(pageNumber, -2).arg(QString::fromStdString(title)));
    ++line;
    print(0, "No.");
    print(pathX, "Path");
    print(lowHighX, "LH-Delay");
    print(highLowX, "HL-Delay");
    ++line;
  };
  header();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!PrintAbortProc()) break;
    const DigitalPathRow& row = rows[i];
    const std::vector<QString> pathLines = WrapPath(QString::fromLatin1(row.text.c_str()), metrics, pathWidth);
    if (line + static_cast<int>(pathLines.size()) > linesPerPage && line > 2) {
      if (!NewPrintPage()) break;
      header();
    }
    print(0, QString::fromStdString(PathNumberText(static_cast<int>(i))));
    print(lowHighX, QString::fromStdString(PathDelayText(row.lowHigh)));
    print(highLowX, QString::fromStdString(PathDelayText(row.highLow)));
    for (const QString& text : pathLines) {
      print(pathX, text);
      ++line;
    }
  }
  // Breaking out of the loop also ends here, so a started job is closed in every case.
  return EndPrinting();
}

}  // namespace qv
