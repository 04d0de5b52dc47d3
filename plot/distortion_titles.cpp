/*
 * Builds one title text per distortion row and matches it against the text objects in the
 * document, then keeps, re-attaches, removes or adds a title. The text itself is the key, so a
 * changed output expression gives a new title. Panels must already exist, since their ranges set
 * the position.
 */
#include "plot/distortion_titles.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/limits_data.h"
#include "core/text_utils.h"
#include "plot/g2d_doc.h"
#include "plot/plot_labels.h"
#include "plot/plot_objects.h"

namespace qv {
namespace {

struct RowTitle {
  const char* text;
  const char* xName;
};
// Indexed by limits row, so the order must follow the rows of the distortion limits.
constexpr RowTitle kTitles[4] = {{"Amplitude of", "Frequency"},
                                 {"Percent Distortion of", "Frequency"},
                                 {"Cumulative Percent Distortion of", "Frequency"},
                                 {"Sampled Waveform", "T"}};

// Gives the first panel of the row that is not skipped, or -1.
int PlottedPanelOfRow(const CG2DDoc& document, int row) {
  for (int i = 0; i < document.PanelCount(); ++i) {
    const PlotPanel& panel = document.Panel(i);
    if (panel.limitsRow == row && !panel.Skipped()) return i;
  }
  return -1;
}

void PlaceTitle(CG2DDoc& document, const RowTitle& title, const std::string& output, int row) {
  const std::string text = std::string(title.text) + " " + output + " vs " + title.xName;
  std::vector<PlotObject>& objects = PlotObjectsOf(document);
  auto isTitle = [&](const PlotObject& o) { return o.type == kPlotObjectText && o.text == text; };
  auto existing = std::find_if(objects.begin(), objects.end(), isTitle);
  const int panel = PlottedPanelOfRow(document, row);
  if (panel < 0 || !document.limits.distortionPlaceText) {
    if (existing != objects.end()) objects.erase(existing);
    return;
  }
  if (existing != objects.end()) {
    // The title follows its row's panel, which may have a new index after this run.
    if (existing->autoPlaced) {
      existing->panel = existing->panel2 = panel;
      existing->alias = existing->alias2 = document.Panel(panel).alias;
    }
    return;
  }
  if (document.Panel(panel).digital) return;
  // The title of an earlier output expression of this row.
  const std::string lead = std::string(title.text) + " ";
  // The lead must stand at the start: "Percent Distortion of" also occurs inside the cumulative
  // title, which must survive.
  std::erase_if(objects, [&](const PlotObject& o) {
    return o.type == kPlotObjectText && o.text.compare(0, lead.size(), lead) == 0 &&
           o.text.find(" vs " + std::string(title.xName)) != std::string::npos;
  });
  const PlotPanel& p = document.Panel(panel);
  // Centred in X at the top of the Y range: X from 0 to 100 gives 50.
  PlotObject& added = AddTextObject(document, text, (p.low[0] + p.high[0]) / 2, p.high[1], panel);
  added.autoPlaced = true;
  const FontSpec& base = document.kindSettings[kLimitsDistortion].textFont;
  added.font = base;
  // A height may be negative, so -12 becomes 24.
  added.font.height = static_cast<std::int16_t>(2 * std::abs(base.height));
  added.style.fillColour = kPlotNoColour;
}

}  // namespace

void PlaceDistortionTitles(CG2DDoc& document) {
  // Trimming a copy keeps outer blanks from making a different title.
  std::string output = document.limits.kinds[kLimitsDistortion].fields[kDistOutputExpression];
  TrimSpace(output);
  for (int row = 0; row < 4; ++row) PlaceTitle(document, kTitles[row], output, row);
}

}  // namespace qv
