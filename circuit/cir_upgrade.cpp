#include "circuit/cir_upgrade.h"

#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "core/text_utils.h"

namespace qv {
namespace {

constexpr int kObjectText = 12;
constexpr int kObjectPicture = 10;
constexpr std::uint8_t kBorderColour4 = 4;

}  // namespace

void FixObjectStyleAfterRead(int type, ObjectStyle& style, std::int32_t fileVersion) {
  if (style.colour == kDefaultColour) {
    const bool filled = IsFillableObjectType(type) &&
                        (style.fillColour != kDefaultColour || type == kObjectText || type == kObjectPicture);
    if (!filled) style.colour = kBorderColour4;
  }
  if (fileVersion < 0x80000 && style.weight == 1 && style.linePattern >= 1 && style.linePattern <= 4)
    style.linePattern = static_cast<std::uint8_t>(style.linePattern + 5);
}

void ClearCircuitWindowPlacements(CCirDoc& document) {
  document.placementInAnalysis.length = 0;
  document.placementInProbe.length = 0;
}

void UpgradeCircuitAfterRead(CCirDoc& document, std::int32_t fileVersion) {
  if (fileVersion < 0x80000) ClearCircuitWindowPlacements(document);
  for (CircuitElement& e : document.circuit.elements) {
    if (e.kind == kElementPart && fileVersion <= 0x80000) {
      e.attributes.remove_if([](const AttributeRecord& a) {
        return a.keyId == 0 && (EqualNoCase(a.keyName, "SLIDER_MIN") || EqualNoCase(a.keyName, "SLIDER_MAX"));
      });
    } else if (e.kind == kElementGraphic) {
      FixObjectStyleAfterRead(e.objectType, e.style, fileVersion);
    }
  }
}

}  // namespace qv
