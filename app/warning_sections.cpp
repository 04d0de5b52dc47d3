/*
 * Reads and writes the circuit file's "Warning" sections, which keep the title, grid position,
 * style and font of warning texts. One handler serves both directions, choosing by whether the
 * file is being written. Both directions work on the document's placement table, where an empty
 * title marks a free slot. Run warnings refer to placements by index, so slots are emptied and
 * reused in place instead of being erased.
 */
#include "app/warning_sections.h"

#include <algorithm>
#include <cstdlib>

#include "app/dynamic_mode_text.h"
#include "app/run_warnings.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/text_utils.h"

namespace qv {
namespace {

DrawStyle ToDrawStyle(const ObjectStyle& s) {
  DrawStyle d;
  d.width = s.weight;
  d.pattern = s.linePattern;
  d.color = s.colour;
  d.fillColor = s.fillColour;
  d.fillPattern = s.fillPattern;
  return d;
}

void FromDrawStyle(const DrawStyle& d, ObjectStyle& s) {
  s.weight = d.width;
  s.linePattern = d.pattern;
  s.colour = d.color;
  s.fillColour = d.fillColor;
  s.fillPattern = d.fillPattern;
}

// A warning text (never written as a grid text) that has a title line.
bool IsPostedWarning(const GridTextRecord& t) {
  return (t.flags & kGridTextNotWritten) && !IsDynamicText(t.flags) && t.text.find('\r') != std::string::npos;
}

MessageId WriteSections(CircuitFile& file) {
  RunWarningTable& table = RunWarningsOf(*file.document);
  // A text moved since the run is written where it stands now.
  for (const GridTextRecord& t : file.document->circuit.gridTexts)
    if (IsPostedWarning(t)) SaveWarningPlacement(table, t);
  for (const WarningPlacement& slot : table.placements) {
    if (slot.title.empty()) continue;
    WriteSectionHeader(file, "Warning");
    WriteKeyQuoted(file, "Title", slot.title);
    file.Printf("Grid=%d,%d\n", slot.x, slot.y);
    WriteKeyStyle(file, "Style", ToDrawStyle(slot.style), file.fileVersion);
    WriteKeyFont(file, "Font", slot.font);
  }
  return file.error;
}

// The length check keeps a lone quote mark from counting as both the opening and the closing one;
// such a text is returned unchanged.
std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

MessageId SerializeWarningSection(CircuitFile& file) {
  // With no document there is no table to fill, but a reader must still move past this section to
  // reach the next one.
  if (!file.document) return file.Writing() ? file.error : file.SkipToNextSection();
  if (file.Writing()) return WriteSections(file);
  WarningPlacement read;
  // Keys the section leaves out keep these starting values, and a STYLE line is parsed over them.
  read.style = DefaultObjectStyle();
  read.style.colour = 0;
  read.style.fillColour = 11;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "TITLE") {
      read.title = Unquoted(value);
    } else if (key == "GRID") {
      // "12,34" gives x = 12 and y = 34; without a comma only x is set.
      const std::size_t comma = value.find(',');
      read.x = std::atoi(value.c_str());
      read.y = comma == std::string::npos ? read.y : std::atoi(value.c_str() + comma + 1);
    } else if (key == "STYLE") {
      DrawStyle style = ToDrawStyle(read.style);
      ParseDrawStyleText(value, style);
      FromDrawStyle(style, read.style);
    } else if (key == "FONT") {
      ParseFontText(value, read.font, true);
    }
  }
  // A section without a title is dropped, since storing it would only look like a free slot.
  if (read.title.empty()) return file.error;
  RunWarningTable& table = RunWarningsOf(*file.document);
  // A placement with the same title is replaced where it stands, so a title read twice keeps the
  // later values. Otherwise the first free slot is taken, and the table grows only when there is
  // none.
  auto slot = std::find_if(table.placements.begin(), table.placements.end(),
                           [&](const WarningPlacement& p) { return p.title == read.title; });
  if (slot == table.placements.end())
    slot = std::find_if(table.placements.begin(), table.placements.end(),
                        [](const WarningPlacement& p) { return p.title.empty(); });
  if (slot == table.placements.end()) table.placements.push_back(std::move(read));
  else *slot = std::move(read);
  return file.error;
}

void InstallWarningSections() { SetCircuitSectionHandler("Warning", SerializeWarningSection); }

// A slot is in use while some warning record holds its index. With three slots and records placed
// at 0 and 2, slot 1 loses its title: it is then skipped on writing and can take the next new
// title read.
void FreeUnusedWarningSlots(CCTDoc& document) {
  RunWarningTable& table = RunWarningsOf(document);
  for (std::size_t i = 0; i < table.placements.size(); ++i) {
    const bool used = std::any_of(table.records.begin(), table.records.end(),
                                  [&](const RunWarning& w) { return w.placement == static_cast<int>(i); });
    if (!used) table.placements[i].title.clear();
  }
}

}  // namespace qv
