/*
 * Brings a freshly read circuit document up to the present form, guided by the file's version
 * number. UpgradeCircuitAfterRead runs the steps in place; several version tests can hold for one
 * file, so a very old one goes through most of them. The document-wide colour steps must come
 * before the final loop, because that loop completes each graphic object's style from the colours
 * they leave.
 */
#include "circuit/cir_upgrade.h"

#include <algorithm>
#include <string>

#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/cir_value_names.h"
#include "circuit/circuit_file.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kObjectText = 12;
constexpr int kObjectPicture = 10;
constexpr std::uint8_t kBorderColour4 = 4;
constexpr int kTypeCoupling = 123;       // K
constexpr int kTypeSampleAndHold = 135;  // SAMPLE_AND_HOLD
constexpr int kAttrInputExpr = 38;       // INPUT EXPR

}  // namespace

void FixObjectStyleAfterRead(int type, ObjectStyle& style, std::int32_t fileVersion) {
  if (style.colour == kDefaultColour) {
    // Text and Picture need no fill colour to count as filled, but they must still pass the
    // fillable test.
    const bool filled = IsFillableObjectType(type) &&
                        (style.fillColour != kDefaultColour || type == kObjectText || type == kObjectPicture);
    if (!filled) style.colour = kBorderColour4;
  }
  // Patterns 1 to 4 move to 6 to 9, so 2 becomes 7. The results lie outside the tested range, so a
  // second pass changes nothing.
  if (fileVersion < 0x80000 && style.weight == 1 && style.linePattern >= 1 && style.linePattern <= 4)
    style.linePattern = static_cast<std::uint8_t>(style.linePattern + 5);
}

void ClearCircuitWindowPlacements(CCirDoc& document) {
  document.placementInAnalysis.length = 0;
  document.placementInProbe.length = 0;
}

void ConvertOldPartAttributes(CCirDoc& document) {
  auto named = [](const char* name) {
    return [name](const AttributeRecord& a) { return a.keyId == 0 && EqualNoCase(a.keyName.str(), name); };
  };
  for (CircuitElement& e : document.circuit.elements) {
    if (e.kind != kElementPart) continue;
    if (e.ElectricalType() == kTypeSampleAndHold) {
      auto expr = std::find_if(e.attributes.begin(), e.attributes.end(), named("EXPR"));
      if (expr == e.attributes.end()) continue;
      // The copy must come before the erase, which destroys the record that expr points to.
      const std::string value = expr->value;
      // The old name goes: a later save as 5.20 writes INPUT EXPR under it again.
      e.attributes.erase(expr);
      SetAttributeValue(document.circuit, e, kAttrInputExpr, std::string_view(value));
    } else if (e.ElectricalType() == kTypeCoupling) {
      e.attributes.remove_if(named("Size"));
    }
  }
}

void NameOldFormatPages(CCirDoc& document) {
  // Counts schematic pages only: schematic, text, schematic gives "Page 1", "Text", "Page 2".
  int schematic = 0;
  for (CircuitPage& page : document.circuit.pages)
    page.name = page.type == kPageSchematic ? "Page " + std::to_string(++schematic) : std::string("Text");
}

void UpgradeCircuitAfterRead(CCirDoc& document, std::int32_t fileVersion) {
  if (fileVersion < 0x80000) ClearCircuitWindowPlacements(document);
  if (fileVersion < 0x50014) {
    ConvertOldObjectColours(document);
    NameOldFormatPages(document);
  }
  // A file of a newer program: its colours and fonts may mean something else here.
  if (fileVersion >= 0x90000) document.ApplyDefaultStyles();
  // This bound includes 0x50014 itself, unlike the one for colours and page names above.
  if (fileVersion <= 0x50014) ConvertOldPartAttributes(document);
  for (CircuitElement& e : document.circuit.elements) {
    if (e.kind == kElementPart && fileVersion <= 0x80000) {
      e.attributes.remove_if([](const AttributeRecord& a) {
        return a.keyId == 0 && (EqualNoCase(a.keyName.str(), "SLIDER_MIN") || EqualNoCase(a.keyName.str(), "SLIDER_MAX"));
      });
    } else if (e.kind == kElementGraphic) {
      FixObjectStyleAfterRead(e.objectType, e.style, fileVersion);
    }
  }
}

}  // namespace qv
