/*
 * Writes the results of a performance plot as a text table and builds the labels and file name
 * that go with it. FormatPerformanceTable runs through the blocks twice, first to measure and then
 * to write, and both passes take their texts from BlockLines, so the widths always fit what is
 * printed. Blocks refer to their curve by panel number.
 */
#include "perf/performance_table.h"

#include <algorithm>
#include <cstdio>

#include "analysis/numeric_output.h"
#include "perf/run_table.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

struct Line {
  std::string x, y;
  bool bad = false;
};

// The heading and the rows of a block as texts.
std::vector<Line> BlockLines(const PlotPanel& panel, const PerformanceTableBlock& block) {
  std::vector<Line> lines{{panel.xText, panel.yText, false}};
  for (const PerformanceTableRow& row : block.rows) {
    // A failed row has empty texts, so it cannot widen a column.
    if (!row.ok) lines.push_back({{}, {}, true});
    else lines.push_back({panel.FormatAxisValue(kAxisX, row.x), panel.FormatAxisValue(kAxisY, row.y), false});
  }
  return lines;
}

// The range is tested first, so a block with a curve number outside the plot is skipped without
// touching a panel.
bool Shown(const CG2DDoc& plot, int curve) { return curve >= 0 && curve < plot.PanelCount() && !plot.Panel(curve).hidden; }

}  // namespace

std::string HeldValuesLabel(const CG2DDoc& source, int kind, int run, int xVariable) {
  const RunLayout layout = RunLayoutOf(source, kind);
  // The order here is the order in the label: temperature, Monte Carlo case, then the enabled
  // stepping entries. The X variable is left out below because it changes along the curve. Held
  // variables A at 27 and B at 1000 give "A=27 B=1000".
  std::vector<int> held;
  if (layout.temperatureCount > 1) held.push_back(kRunVariableTemperature);
  if (layout.monteCarloOn) held.push_back(kRunVariableCase);
  for (int k = 0; k < static_cast<int>(layout.caseCounts.size()); ++k)
    if (layout.Enabled(k)) held.push_back(kRunVariableEntry + k);
  std::string label;
  for (int variable : held) {
    if (variable == xVariable) continue;
    char value[40];
    std::snprintf(value, sizeof value, "%g", RunVariableValue(source, run, variable));
    if (!label.empty()) label += ' ';
    label += RunVariableName(source, kind, variable) + "=" + value;
  }
  return label;
}

std::string PerformanceOutputFileName(const std::string& circuitPath, const std::string& title, int kind) {
  std::string name = NumericOutputFileName(circuitPath, kind);  // "<folder>/<name>.<letter>NO"
  const std::size_t dot = name.rfind('.');
  std::string named = " " + title;
  // The title becomes part of a file name, so the colon and both slashes are replaced: "A:B" goes
  // in as " A_B" before the last dot. The name must contain a dot, since insert throws at npos.
  std::replace_if(named.begin(), named.end(), [](char c) { return c == ':' || c == '/' || c == '\\'; }, '_');
  name.insert(dot, named);
  return name;
}

std::string FormatPerformanceTable(const CG2DDoc& plot, const std::vector<PerformanceTableBlock>& blocks,
                                   const std::vector<std::string>& captions, const std::string& title, char separator) {
  // First pass: every column as wide as its longest text and one more.
  std::size_t widthX = 0, widthY = 0;
  for (const PerformanceTableBlock& block : blocks) {
    if (!Shown(plot, block.curve)) continue;
    for (const Line& line : BlockLines(plot.Panel(block.curve), block)) {
      widthX = std::max(widthX, line.x.size() + 1);
      widthY = std::max(widthY, line.y.size() + 1);
    }
  }
  // Texts are set to the right after the lead character. If the longest text has 5 characters the
  // width is 6, and "1.5" gets 3 blanks before it; even the longest text keeps one.
  auto cell = [](char lead, const std::string& text, std::size_t width) {
    std::string out(1, lead);
    if (text.size() < width) out.append(width - text.size(), ' ');
    return out + text;
  };
  std::string out = title + "\n\n";
  for (int curve = 0; curve < plot.PanelCount(); ++curve) {
    if (!Shown(plot, curve)) continue;
    // A curve beyond the end of captions gets an empty caption, and a shown curve without blocks
    // still gets its caption line.
    out += " " + (curve < static_cast<int>(captions.size()) ? captions[static_cast<std::size_t>(curve)] : std::string()) + "\n";
    for (const PerformanceTableBlock& block : blocks) {
      if (block.curve != curve) continue;
      out += " " + block.label + "\n\n";
      for (const Line& line : BlockLines(plot.Panel(curve), block)) {
        // A failed run keeps its place in the row order, as the word alone without columns.
        if (line.bad) out += "Bad";
        else out += cell(' ', line.x, widthX) + cell(separator, line.y, widthY);
        out += "\n";
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace qv
