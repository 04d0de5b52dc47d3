#include "app/ui/button_icons.h"

#include <QFile>
#include <QFont>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "app/tool_buttons.h"

namespace qv {
namespace {

// The desktop theme's names of the generic actions (freedesktop icon naming).
struct ThemeName {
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

QString ResourcePath(const ToolButtonRow& row) { return ":/icons/" + QString(row.name).toLower() + ".svg"; }

// Draws the SVG at the size asked (device pixels), greyed for a disabled button.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QByteArray svg) : svg_(std::move(svg)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap image = Render(rect.size() * scale, mode, state);
    image.setDevicePixelRatio(scale);
    painter->drawPixmap(rect, image);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return Render(size, mode, state); }
  QIconEngine* clone() const override { return new SvgIconEngine(svg_); }

 private:
  QPixmap Render(const QSize& size, QIcon::Mode mode, QIcon::State) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QSvgRenderer renderer(svg_);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (mode == QIcon::Disabled) {
      // Grey, and half as strong, keeping the shape legible.
      for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
          const int alpha = qAlpha(line[x]) / 2;
          const int grey = qGray(line[x]) * alpha / qMax(1, qAlpha(line[x]));
          line[x] = qRgba(grey, grey, grey, alpha);
        }
      }
    }
    return QPixmap::fromImage(image);
  }
  QByteArray svg_;
};

// The key's first letters on a small face, for rows the program has no drawing for.
QIcon LetteredFace(const ToolButtonRow& row) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x2f, 0x3b, 0x48), 1.5));
  painter.setBrush(QColor(0xdb, 0xe5, 0xf3));
  painter.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
  QFont font;
  font.setPixelSize(12);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(row.name).left(3));
  return QIcon(pixmap);
}

}  // namespace

bool HasOwnButtonDrawing(const ToolButtonRow& row) { return QFile::exists(ResourcePath(row)); }

QIcon ToolButtonIcon(const ToolButtonRow& row) {
  static std::map<std::string, QIcon> cache;
  if (auto found = cache.find(row.name); found != cache.end()) return found->second;
  QIcon icon;
  QFile file(ResourcePath(row));
  if (file.open(QIODevice::ReadOnly)) icon = QIcon(new SvgIconEngine(file.readAll()));
  else icon = LetteredFace(row);
  for (const ThemeName& name : kThemeNames)
    if (std::strcmp(name.key, row.name) == 0 && QIcon::hasThemeIcon(name.theme)) icon = QIcon::fromTheme(name.theme);
  cache.emplace(row.name, icon);
  return icon;
}

}  // namespace qv
