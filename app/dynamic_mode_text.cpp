#include "app/dynamic_mode_text.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "app/dynamic_mode.h"
#include "app/run_entry.h"
#include "app/run_value_labels.h"
#include "circuit/cir_doc.h"
#include "editor/text_placement.h"
#include "netlist/circuit_compile.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr int kModeAc = 4;

std::string Number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const char* FirstValueName(int id) {
  switch (id) {
    case kDynamicFirstMagnitude: return "Mag";
    case kDynamicFirstDb: return "dB";
    case kDynamicFirstReal: return "Real";
    default: return "";
  }
}

const char* SecondValueName(int id) {
  switch (id) {
    case kDynamicSecondDegrees: return "Degrees";
    case kDynamicSecondRadians: return "Radians";
    case kDynamicSecondImaginary: return "Imag";
    default: return "";
  }
}

// The text of the mode on, first of the document's texts.
GridTextRecord* FindDynamicText(CCirDoc& document) {
  for (GridTextRecord& text : document.circuit.gridTexts)
    if (IsDynamicText(text.flags)) return &text;
  return nullptr;
}

// The mode's place in the limits' per-mode arrays: 0 Dynamic AC, 1 Dynamic DC.
std::size_t ModeIndex(int mode) { return mode == kModeAc ? 0 : 1; }

}  // namespace

bool IsDynamicText(std::uint8_t flags) { return (flags & (kGridTextDynamicAc | kGridTextDynamicDc)) != 0; }

std::string DynamicModeText(const DynamicTextFacts& facts) {
  const char* const kEnd = "\r\n";
  std::string text = facts.ac ? "Dynamic AC" : "Dynamic DC";
  text += kEnd;
  if (facts.ac) text += Number("Frequency=%g", facts.frequency) + kEnd;
  text += Number("Temperature=%g", facts.temperature) + kEnd;
  if (!facts.branchLabel.empty()) text += facts.branchLabel + kEnd;
  std::string shown;
  auto add = [&shown](bool on, const char* name) {
    if (!on) return;
    if (!shown.empty()) shown += ", ";
    shown += name;
  };
  add(facts.voltages, "Voltages");
  add(facts.currents, "Currents");
  add(facts.power, "Power Terms");
  add(!facts.ac && facts.condition, "Condition");
  if (!shown.empty()) text += std::string(facts.ac ? "Displaying AC " : "Displaying DC ") + shown + kEnd;
  if (facts.ac) {
    const std::string first = FirstValueName(facts.firstValue), second = SecondValueName(facts.secondValue);
    text += "Format: " + first;
    if (!second.empty()) text += (first.empty() ? "" : ", ") + second;
  } else if (text.size() >= 2) {
    text.resize(text.size() - 2);  // the last line has no line end
  }
  return text;
}

bool UpdateDynamicText(CCirDoc& document) {
  DynamicModeState& mode = DynamicMode();
  if (mode.mode < 0 || mode.leaving || !document.analysisDocument) return false;
  AnalysisLimitsData& limits = AnalysisDocumentOf(document).limits;
  const std::size_t index = ModeIndex(mode.mode);
  GridTextRecord* text = FindDynamicText(document);
  if (!text && mode.textPlaced.count(&document)) {
    // The user deleted the text: it stays away until Place Text is chosen again.
    mode.textPlaced.erase(&document);
    limits.dynamicPlaceText[index] = 0;
    return false;
  }
  if (!limits.dynamicPlaceText[index]) return false;
  DynamicTextFacts facts;
  facts.ac = mode.mode == kModeAc;
  facts.frequency = mode.frequency;
  facts.temperature = mode.temperature;
  facts.branchLabel = mode.branchLabel;
  facts.voltages = ValueDisplayChecked(document, kShowNodeVoltagesCommand);
  facts.currents = ValueDisplayChecked(document, kShowCurrentCommand);
  facts.power = ValueDisplayChecked(document, kShowPowerCommand);
  facts.condition = ValueDisplayChecked(document, kShowConditionCommand);
  facts.firstValue = limits.dynamicAcFirstValue;
  facts.secondValue = limits.dynamicAcSecondValue;
  const std::uint8_t flag = facts.ac ? kGridTextDynamicAc : kGridTextDynamicDc;
  const bool made = !text;
  if (!text) {
    text = document.circuit.NewGridText();
    if (!text) return false;
    // The compile cuts the texts after its mark (the ones it made) at the next compile:
    // the mode's text goes before them so that it stays.
    std::optional<std::size_t>& mark = CompileDataOf(document).compile.gridTextMark;
    auto& texts = document.circuit.gridTexts;
    if (mark && *mark < texts.size() - 1) {
      texts.splice(std::next(texts.begin(), static_cast<std::ptrdiff_t>(*mark)), texts, std::prev(texts.end()));
      ++*mark;
    } else if (mark) {
      ++*mark;
    }
    text->page = document.circuit.currentPage;
  }
  // A run-time object: the circuit file keeps only its place (the limits' TextGrid).
  text->flags = static_cast<std::uint8_t>((text->flags & ~(kGridTextDynamicAc | kGridTextDynamicDc)) | flag |
                                          kGridTextNotWritten);
  text->font = document.circuit.gridTextFont;
  text->style.weight = 1;
  text->style.colour = 74;
  text->style.fillColour = 74;
  if (made) {
    // Where the user left it last time; a first text goes near the page's top-left corner
    // unless the circuit is drawn there, then below the circuit.
    const std::array<std::int32_t, 2>& saved = limits.dynamicTextGrid[index];
    GridTextRecord note = *text;  // the list's record stays empty while the page is looked at
    note.text = DynamicModeText(facts);
    const GridPoint corner = saved[0] >= 0 && saved[1] >= 0
                                 ? GridPoint{saved[0], saved[1]}
                                 : PlaceNoteClearOfDrawing(document.circuit, note,
                                                           {2, std::abs(document.circuit.gridTextFont.height) / 8 + 4},
                                                           EstimatedTextMeasure());
    text->x = corner.x;
    text->y = corner.y;
  }
  limits.dynamicTextGrid[index] = {text->x, text->y};
  text->text = DynamicModeText(facts);
  mode.textPlaced.insert(&document);
  return true;
}

bool RemoveDynamicText(CCirDoc& document) {
  DynamicMode().textPlaced.erase(&document);
  auto& texts = document.circuit.gridTexts;
  for (auto it = texts.begin(); it != texts.end(); ++it) {
    if (!IsDynamicText(it->flags)) continue;
    if (document.analysisDocument) {
      // The text comes back where the user left it.
      const std::size_t index = (it->flags & kGridTextDynamicAc) ? 0 : 1;
      AnalysisDocumentOf(document).limits.dynamicTextGrid[index] = {it->x, it->y};
    }
    texts.erase(it);
    return true;
  }
  return false;
}

void SetDynamicPlaceText(CCirDoc& document, bool on) {
  const DynamicModeState& mode = DynamicMode();
  if (mode.mode < 0 || !document.analysisDocument) return;
  AnalysisDocumentOf(document).limits.dynamicPlaceText[ModeIndex(mode.mode)] = on ? 1 : 0;
  if (on) UpdateDynamicText(document);
  else RemoveDynamicText(document);
}

bool DynamicPlaceText(CCirDoc& document) {
  const DynamicModeState& mode = DynamicMode();
  if (mode.mode < 0 || !document.analysisDocument) return false;
  return AnalysisDocumentOf(document).limits.dynamicPlaceText[ModeIndex(mode.mode)] != 0;
}

}  // namespace qv
