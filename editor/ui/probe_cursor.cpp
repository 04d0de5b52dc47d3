#include "editor/ui/probe_cursor.h"

#include <QApplication>
#include <QFont>
#include <QWidget>
#include <QPainter>
#include <QPixmap>
#include <cstring>
#include <map>

namespace qv {
namespace {

constexpr const char* kLetters = "BCEHILPQRVX";

// A 32 x 32 image: the tip at the top left (the hot spot), a slanted probe body and the
// letter in a box at the lower right, black on white so it shows over any drawing.
QCursor MakeCursor(char letter) {
  QPixmap image(32, 32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::white, 3));
  painter.drawLine(1, 1, 13, 13);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawLine(0, 0, 13, 13);
  const QRect box(13, 13, 17, 17);
  painter.fillRect(box, Qt::white);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  QFont font;
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(box, Qt::AlignCenter, QString(QChar(letter)));
  painter.end();
  return QCursor(image, 0, 0);
}

}  // namespace

bool HasProbeCursor(char letter) { return letter != 0 && std::strchr(kLetters, letter) != nullptr; }

const QCursor& ProbeCursor(char letter) {
  static std::map<char, QCursor> cursors;
  static const QCursor arrow(Qt::ArrowCursor);
  if (!HasProbeCursor(letter)) return arrow;
  auto it = cursors.find(letter);
  if (it == cursors.end()) it = cursors.emplace(letter, MakeCursor(letter)).first;
  return it->second;
}

void ShowProbeCursor(QWidget* widget, char letter) {
  if (!widget || QApplication::overrideCursor()) return;
  const QCursor& cursor = ProbeCursor(letter);
  if (widget->cursor().shape() != cursor.shape() || widget->cursor().pixmap().cacheKey() != cursor.pixmap().cacheKey())
    widget->setCursor(cursor);
}

}  // namespace qv
