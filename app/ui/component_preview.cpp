#include "app/ui/component_preview.h"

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

void ComponentPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  ColorTable& colors = ColorTable::Get();
  p.fillRect(rect().adjusted(1, 1, -1, -1), colors.Color(kBackgroundColor));
  p.setPen(colors.Color(kFrameColor));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!part_) return;
  // Fine units per pixel: 1, or what makes the part fit inside the margins.
  const GridRect bounds = GetElementBounds(*part_);
  const int w = std::max(1, bounds.right - bounds.left), h = std::max(1, bounds.bottom - bounds.top);
  const int roomX = std::max(1, width() - 2 * kMargin), roomY = std::max(1, height() - 2 * kMargin);
  const double scale = std::max({1.0, static_cast<double>(w) / roomX, static_cast<double>(h) / roomY});
  // The fine point shown at the top left centres the part.
  const GridPoint origin{bounds.left - static_cast<int>((width() * scale - w) / 2),
                         bounds.top - static_cast<int>((height() * scale - h) / 2)};
  QtSchematicCanvas canvas(p, origin, scale, QPointF(0, 0));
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

}  // namespace qv
