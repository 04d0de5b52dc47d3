/*
 * Creates the elements, grid texts and attributes of a circuit and gives them their starting
 * style, page and font. The factories add to containers the circuit or part owns and hand back a
 * pointer into them, or null when memory runs out. In a schematic, elements and grid texts take
 * their page from GetCurrentSchematicPage; other documents keep the record's own default for it.
 */
#include "circuit/circuit_model.h"

#include <new>

#include "circuit/circuit_settings.h"

namespace qv {

CircuitModelServices& DefaultCircuitModelServices() {
  // Created on the first call, so start-up code can install hooks here before the first model
  // copies them in its constructor.
  static CircuitModelServices services;
  return services;
}

CircuitElement* CircuitModel::NewElement() {
  try {
    CircuitElement& element = insertAtHead ? elements.emplace_front() : elements.emplace_back();
    element.style.fillPattern = kFillPatternNone;
    element.style.linePattern = 0;
    if (IsSchematic()) {
      element.page = GetCurrentSchematicPage();
      element.style.colour = kDefaultColour;
      element.style.fillColour = kDefaultColour;
      element.style.weight = 1;
      element.showCurrent = element.showPower = element.showCondition = 1;
    }
    return &element;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

GridTextRecord* CircuitModel::NewGridText() {
  try {
    GridTextRecord& text = gridTexts.emplace_back();
    text.style = DefaultObjectStyle();
    text.nodeNumber = -1;
    text.created = 1;
    if (IsSchematic()) {
      text.font = gridTextFont;
      text.page = GetCurrentSchematicPage();
    }
    return &text;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

AttributeRecord* AppendAttribute(CircuitElement& part, const FontSpec& font) {
  try {
    // The first attribute lands at offset 0: with spacing 10 it starts from -10 and adds 10, the
    // next gets 10, then 20. The offset follows the last attribute, not the count, so a moved last
    // text carries later ones with it.
    const int lastOffsetY = part.attributes.empty()
                                ? -CircuitGlobals().g_attributeLineSpacing
                                : part.attributes.back().offsetY;
    AttributeRecord& attribute = part.attributes.emplace_back();
    attribute.offsetX = 0;
    attribute.offsetY = lastOffsetY + CircuitGlobals().g_attributeLineSpacing;
    attribute.font = font;
    part.attributesChanged = 1;
    return &attribute;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

AttributeRecord* CircuitModel::NewAttribute(CircuitElement& part) {
  return AppendAttribute(part,
                         IsSchematic() ? attributeFont : CircuitGlobals().defaultAttributeFont);
}

AttributeRecord* CircuitModel::NewAttributeDefaultStyle(CircuitElement& part) {
  return AppendAttribute(part, CircuitGlobals().defaultAttributeFont);
}

int CircuitModel::GetCurrentSchematicPage() const {
  if (IsSchematicPage(currentPage)) return currentPage;
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
    if (pages[i].type == kPageSchematic) return i;
  }
  return -1;
}

}  // namespace qv
