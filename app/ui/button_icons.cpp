/*
 * Resolves a tool button's image from its row name and keeps the result in a static map, so each
 * name is looked up once and a later change of desktop theme does not reach icons already cached.
 * Candidates are tried from weakest to strongest, with the theme's icon replacing whatever was
 * found before it.
 */
#include "app/ui/button_icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "app/tool_buttons.h"
#include "platform/drawn_icons.h"

namespace qv {
namespace {

// The desktop theme's names of the generic actions (freedesktop icon naming).
struct ThemeName {
  // Compared with the row's name by strcmp, so it must match exactly, shortened forms such as
  // "SELECTAL" included.
  const char* key;
  const char* theme;
};
constexpr ThemeName kThemeNames[] = {
    {"NEW", "document-new"},       {"OPENFILE", "document-open"},     {"SAVEFILE", "document-save"},
    {"REVERT", "document-revert"}, {"PRINT", "document-print"},       {"PPREVIEW", "document-print-preview"},
    {"UNDO", "edit-undo"},         {"REDO", "edit-redo"},             {"CUT", "edit-cut"},
    {"COPY", "edit-copy"},         {"PASTE", "edit-paste"},           {"CLEAR", "edit-delete"},
    {"SELECTAL", "edit-select-all"}, {"FIND", "edit-find"},           {"ZOOMIN", "zoom-in"},
    {"ZOOMOUT", "zoom-out"},       {"START", "media-playback-start"}, {"STOP", "media-playback-stop"},
    {"PAUSE", "media-playback-pause"},
};

// The key's first letters on a small face, for rows the program has no drawing for.
QIcon LetteredFace(const ToolButtonRow& row) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x2f, 0x3b, 0x48), 1.5));
  painter.setBrush(QColor(0xdb, 0xe5, 0xf3));
  // The margin of 2 pixels leaves room for the outline, which reaches 0.75 pixel beyond the
  // rectangle.
  painter.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
  QFont font;
  font.setPixelSize(12);
  font.setBold(true);
  painter.setFont(font);
  // At most three letters: a row named "REVERT" would show "REV", and a shorter name appears
  // whole.
  painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(row.name).left(3));
  return QIcon(pixmap);
}

}  // namespace

// Looks only at the program's drawings, so a row served by the theme alone still gives false.
bool HasOwnButtonDrawing(const ToolButtonRow& row) { return !DrawnIcon(row.name).isNull(); }

QIcon ToolButtonIcon(const ToolButtonRow& row) {
  static std::map<std::string, QIcon> cache;
  if (auto found = cache.find(row.name); found != cache.end()) return found->second;
  QIcon icon = DrawnIcon(row.name);
  // The lettered face is made only when there is no drawing, so the icon is already usable if the
  // loop below finds no theme match.
  if (icon.isNull()) icon = LetteredFace(row);
  for (const ThemeName& name : kThemeNames)
    if (std::strcmp(name.key, row.name) == 0 && QIcon::hasThemeIcon(name.theme)) icon = QIcon::fromTheme(name.theme);
  cache.emplace(row.name, icon);
  return icon;
}

}  // namespace qv
