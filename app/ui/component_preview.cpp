#include "app/ui/component_preview.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "circuit/cir_doc.h"
#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "editor/element_geometry.h"
#include "editor/page_renderer.h"
#include "editor/part_placement.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "platform/color_table.h"

namespace qv {

namespace {
// Where the part stands on the hidden page: inside the page, so that every shape fits.
constexpr GridPoint kPreviewPartAt{4000, 4000};
constexpr int kMargin = 10;       // pixels kept free around the drawing
constexpr int kBackgroundColor = 64;
constexpr int kFrameColor = 0;
}  // namespace

ComponentPreview::ComponentPreview(QWidget* parent) : QWidget(parent), document_(std::make_unique<CCirDoc>()) {
  setObjectName("ComponentPreview");
  setMinimumSize(sizeHint());
  document_->gridKind = kGridNone;
  document_->undoSuspended = true;  // the preview part is never undone
}

ComponentPreview::~ComponentPreview() = default;

void ComponentPreview::SetComponent(const ComponentDefinition* component) {
  if (component == component_ && (part_ || !component)) return;
  document_->circuit.elements.clear();  // the one preview part
  part_ = nullptr;
  component_ = component;
  if (component && component->shape) {
    part_ = AddPartAt(*document_, component, 0, kPreviewPartAt);
    if (part_) {
      part_->style.flags &= static_cast<std::uint8_t>(~kStyleSelected);
      part_->rotation = 0;  // unturned
      part_->styleFlags |= kPartShowPinText;
      MarkElementStale(*part_);
    }
  }
  update();
}

namespace {

// The rectangle of the pixels that differ from the image's background colour.
QRect InkBox(const QImage& image, QRgb background) {
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] != background) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

void ComponentPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  ColorTable& colors = ColorTable::Get();
  const QColor background = colors.Color(kBackgroundColor);
  p.fillRect(rect().adjusted(1, 1, -1, -1), background);
  p.setPen(colors.Color(kFrameColor));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!part_) return;
  // Fine units per pixel: 1, or what makes the part fit inside the margins.
  const GridRect bounds = GetElementBounds(*part_);
  const int w = std::max(1, bounds.right - bounds.left), h = std::max(1, bounds.bottom - bounds.top);
  const int roomX = std::max(1, width() - 2 * kMargin), roomY = std::max(1, height() - 2 * kMargin);
  const double scale = std::max({1.0, static_cast<double>(w) / roomX, static_cast<double>(h) / roomY});
  // The part is drawn first on a picture twice the preview's size with the shape in its
  // middle, then shown so that all it drew (pin names reach past the shape by their
  // font's widths) is centred.
  QImage picture(2 * width(), 2 * height(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(background);
  {
    QPainter painter(&picture);
    const GridPoint origin{bounds.left - static_cast<int>((picture.width() * scale - w) / 2),
                           bounds.top - static_cast<int>((picture.height() * scale - h) / 2)};
    QtSchematicCanvas canvas(painter, origin, scale, QPointF(0, 0));
    AttributeTextCache texts;
    PageRenderContext context;
    context.document = document_.get();
    context.canvas = &canvas;
    context.textCache = &texts;
    context.page = 0;
    context.visible = InflateRect(bounds, 16, 16);
    SetDrawMode(context, 3);
    DrawCircuitPage(context);
  }
  const QRect ink = InkBox(picture, background.rgba());
  if (ink.isNull()) return;
  const QPoint shift = rect().center() - ink.center();
  p.setClipRect(rect().adjusted(1, 1, -1, -1));
  p.drawImage(shift, picture);
}

}  // namespace qv
