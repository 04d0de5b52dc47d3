/*
 * Turns SVG resources into icons that are rendered afresh for the size asked instead of being
 * scaled from one bitmap. DrawnIcon finds or builds the icon of a key and keeps it for the life of
 * the process; the icon's engine holds the SVG bytes and sends both paint and pixmap through
 * Render. SetDrawnIcon puts the result on an action.
 */
#include "platform/drawn_icons.h"

#include <QAction>
#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>

namespace qv {
namespace {

// Draws the SVG at the size asked (device pixels), greyed for a disabled button.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QByteArray svg) : svg_(std::move(svg)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // At a screen ratio of 2, a 24 by 24 rectangle renders 48 by 48 pixels; the ratio set on the
    // pixmap keeps its logical size at 24.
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
      // The inner scope ends the painter before the pixels are edited and converted.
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
          // Colours are premultiplied, so the grey shrinks with the alpha: alpha 200 and grey 100
          // become 100 and 50. qMax avoids a division by zero on transparent pixels.
          const int grey = qGray(line[x]) * alpha / qMax(1, qAlpha(line[x]));
          line[x] = qRgba(grey, grey, grey, alpha);
        }
      }
    }
    return QPixmap::fromImage(image);
  }
  QByteArray svg_;
};

}  // namespace

QIcon DrawnIcon(const QString& key) {
  static std::map<QString, QIcon> cache;
  const QString name = key.toLower();
  if (auto found = cache.find(name); found != cache.end()) return found->second;
  QIcon icon;
  QFile file(":/icons/" + name + ".svg");
  if (file.open(QIODevice::ReadOnly)) icon = QIcon(new SvgIconEngine(file.readAll()));
  // A missing drawing is cached as a null icon too, so its resource is tried only once.
  cache.emplace(name, icon);
  return icon;
}

bool SetDrawnIcon(QAction& action, const QString& key) {
  const QIcon icon = DrawnIcon(key);
  action.setProperty(kDrawnIconProperty, !icon.isNull());
  if (icon.isNull()) return false;
  action.setIcon(icon);
  return true;
}

}  // namespace qv
