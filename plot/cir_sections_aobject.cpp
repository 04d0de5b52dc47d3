/*
 * Writes and reads the [AObject] sections, one per object placed on a plot window. Writing is
 * driven by the window sections: WriteKindObjects and WritePlotObjects pass each object to
 * WriteObject, so the section's own handler writes nothing. When reading, the handler picks the
 * target from what the preceding sections left in the file object: the current derived window
 * first, then the 2D analysis document if it is current; otherwise the section is kept as read.
 * ReadObject gathers the keys into a local object, converts older style bits and appends it to the
 * chosen list.
 */
#include "plot/cir_sections_aobject.h"

#include <cstdio>
#include <string>

#include "circuit/cir_doc.h"
#include "circuit/cir_upgrade.h"
#include "circuit/cir_value_names.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/text_utils.h"
#include "plot/cir_sections_common.h"
#include "plot/cir_sections_derived.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// The major version is in the upper 16 bits and the minor in the lower 16: 0x50014 is 5 and 0x14 =
// 20, so 5.20.
constexpr std::int32_t kVersion520 = 0x50014;

bool IsMeasure(int type) { return type == kPlotObjectMeasureV || type == kPlotObjectMeasureH; }
bool HasFont(int type) {
  return IsMeasure(type) || type == kPlotObjectTag || type == kPlotObjectText;
}

void WriteObject(CircuitFile& file, const PlotObject& o, int kind, bool analysisKey, bool panels) {
  const std::int32_t v = file.fileVersion;
  WriteSectionHeader(file, "AObject");
  if (analysisKey) WriteKeyAnalysisName(file, kind);
  // Passed by address to WriteOldObjectStyle; the 5.20 branch below writes "CFill" only if it
  // comes back true.
  bool fillable = false;
  WriteOldObjectStyle(&fillable, file, o.styleFlags, o.type, o.style);
  WriteObjectStyleKeys(o.type, o.styleFlags, file, o.style, true);
  if (panels && o.panel != -1) {
    WriteKeyInt(file, "w", o.panel);
    if (v >= 0x70000) WriteKeyInt(file, "AliasID1", o.alias);
  }
  if (IsMeasure(o.type)) {
    WriteKeyInt(file, "w2", o.panel2);
    if (v >= 0x70000) WriteKeyInt(file, "AliasID2", o.alias2);
  }
  // Large enough for the four anchors: "%.16g" takes at most 23 characters (sign, 16 digits,
  // point, "e-308"), so 4 * 23 + 3 commas + the terminator is 96.
  char text[160];
  if (o.type != kPlotObjectPoly) {
    std::snprintf(text, sizeof text, "%.16g,%.16g,%.16g,%.16g", o.anchors[0], o.anchors[1], o.anchors[2], o.anchors[3]);
    WriteKeyValue(file, "Pos", text);
    if (IsMeasure(o.type)) {
      std::snprintf(text, sizeof text, "%.16g", o.measure);
      WriteKeyValue(file, "Posm", text);
    }
  } else {
    // A polygon writes one "Pos" line per vertex, in order, where other types put their four
    // anchors on a single line.
    WriteKeyValue(file, "First", o.first ? "Yes" : "No");
    for (const PlotObjectPoint& p : o.points)
      WriteKeyValue(file, "Pos", FormatMinMaxField(p.xMode, p.x) + "," + FormatMinMaxField(p.yMode, p.y));
  }
  // 5.20 gets its colours as separate keys, and a colour of kNoColor is left out rather than
  // written as a number.
  if (v == kVersion520) {
    if (o.style.colour != kNoColor) WriteKeyInt(file, "Color", o.style.colour);
    if (o.style.fillColour != kNoColor && fillable) WriteKeyInt(file, "CFill", o.style.fillColour);
  }
  if (HasFont(o.type)) {
    FontSpec font = o.font;
    // The mask clears bits 0x10, 0x20 and 0x40 for 5.20. It works on the copy, so saving to the
    // older version does not change the object in memory.
    if (v == kVersion520) font.style = static_cast<std::uint8_t>(font.style & 0x8F);
    WriteKeyFont(file, "Font", font);
  }
  if (o.type == kPlotObjectText) {
    if (v >= 0x80000) WriteKeyQuoted(file, "Text", o.text);
    else WriteKeyValue(file, "Text", o.text);
  }
}

// Reads one object into the 2D document's kind list (doc set: an "Analysis" key may move
// it to another kind) or into a derived window's list.
MessageId ReadObject(CircuitFile& file, CG2DDoc* doc, std::vector<PlotObject>* list, int windowBackground) {
  const std::int32_t v = file.fileVersion;
  // Start from the kind the preceding sections left current, or 0 if that is out of range, since
  // it indexes kindSettings below.
  int kind = file.currentAnalysisKind >= 0 && file.currentAnalysisKind < kLimitsKindCount ? file.currentAnalysisKind : 0;
  PlotObject o;
  o.style = DefaultObjectStyle();
  o.style.colour = file.document ? file.document->styles.defaultObject.color : kDefaultColour;
  ForEachKeyLine(file, [&](const std::string& key, const std::string& value) {
    if (key == "OBJECT") {
      o.type = static_cast<std::int16_t>(GraphicObjectTypeFromName(value));
    } else if (key == "STYLE") {
      o.styleFlags = static_cast<std::uint16_t>(o.styleFlags | ParseStyleWords(value, o.style));
    } else if (key == "W") {
      o.panel = std::atoi(value.c_str());
    } else if (key == "W2") {
      o.panel2 = std::atoi(value.c_str());
    } else if (key == "ALIASID1") {
      o.alias = std::atoi(value.c_str());
    } else if (key == "ALIASID2") {
      o.alias2 = std::atoi(value.c_str());
    } else if (key == "FIRST") {
      o.first = IsYesText(value) ? 1 : 0;
    } else if (key == "POSM") {
      o.measure = std::atof(value.c_str());
    } else if (key == "POS") {
      std::string_view cursor = value;
      // The meaning of "Pos" depends on the type, so the "Object" line has to come before it: each
      // polygon line adds a vertex, while any other type overwrites its four anchors.
      if (o.type == kPlotObjectPoly) {
        PlotObjectPoint& p = o.points.emplace_back();
        ParseMinMaxField(p.xMode, p.x, cursor);
        ParseMinMaxField(p.yMode, p.y, cursor);
      } else {
        for (double& a : o.anchors) a = std::atof(std::string(NextCommaField(cursor)).c_str());
      }
    } else if (key == "ANALYSIS") {
      const int named = FindAnalysisKind(value);
      if (named >= 0 && named < kLimitsKindCount) kind = named;
    } else if (key == "FONT") {
      ParseFontText(value, o.font, false);
    } else if (key == "TEXT") {
      o.text = value;
      // Quotes are removed only for versions that write them. The size test keeps a text that is a
      // single quote character from counting as both ends.
      if (v >= 0x80000 && o.text.size() >= 2 && o.text.front() == '"' && o.text.back() == '"')
        o.text = o.text.substr(1, o.text.size() - 2);
    } else {
      ParseObjectStyleKey(key, value, file, o.style, o.styleFlags);
    }
  });
  // Done after all keys are read, because it needs the final type, flags and colours whatever
  // order their lines had. For example, flags 0x81 on a text keep its border colour, give it the
  // window background if it has no fill, and end as 0.
  if (v <= kVersion520) {
    // The older style word: bit 0x80 keeps the border, bit 0x01 a text's fill.
    const bool lineLike = o.type == 1 || o.type == 5 || IsMeasure(o.type) || o.type == kPlotObjectTag;
    if (!lineLike && !(o.styleFlags & 0x80)) o.style.colour = kNoColor;
    o.styleFlags = static_cast<std::uint16_t>(o.styleFlags & ~0x80);
    if (o.styleFlags & 0x01) {
      o.styleFlags = static_cast<std::uint16_t>(o.styleFlags & ~0x01);
      if (o.type == kPlotObjectText && o.style.fillColour == kNoColor)
        o.style.fillColour = static_cast<std::uint8_t>(
            doc ? doc->kindSettings[static_cast<std::size_t>(kind)].windowBackground : windowBackground);
    } else {
      o.style.fillColour = kNoColor;
    }
  }
  if (o.type == 0) return file.error;  // no known object: nothing is kept
  FixObjectStyleAfterRead(o.type, o.style, v);
  // The list is looked up only now, since an "Analysis" line may have changed the kind. A failed
  // allocation while appending becomes an error code instead of leaving as an exception.
  try {
    (doc ? doc->kindSettings[static_cast<std::size_t>(kind)].objects : *list).push_back(std::move(o));
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return file.error;
}

}  // namespace

MessageId WritePlotObjects(CircuitFile& file, const std::vector<PlotObject>& objects, int kind, bool analysisKey,
                           bool panels) {
  for (const PlotObject& o : objects) {
    if (file.fileVersion == kVersion520 && o.type == kPlotObjectPoly) continue;  // 5.20 has no polygons
    WriteObject(file, o, kind, analysisKey, panels);
  }
  return file.error;
}

MessageId WriteKindObjects(CircuitFile& file, CG2DDoc& doc, int kind) {
  // The kind is an index, so one out of range writes nothing.
  if (kind < 0 || kind >= kLimitsKindCount) return file.error;
  return WritePlotObjects(file, doc.kindSettings[static_cast<std::size_t>(kind)].objects, kind, true, true);
}

MessageId SerializeAObjectSection(CircuitFile& file) {
  // Written by the window sections; read only after one of them made the 2D analysis
  // document current (otherwise the object is kept with the section it follows).
  if (file.Writing()) return file.error;
  if (file.loadFlags & kLoadSchematicOnly) return KeepCurrentSection(file);
  int background = 15;
  // A current derived window takes precedence over the 2D document. Its background replaces the 15
  // and later fills older texts that have no fill colour of their own.
  if (std::vector<PlotObject>* list = DerivedObjectTarget(file, &background)) return ReadObject(file, nullptr, list, background);
  CG2DDoc* doc = AnalysisDocumentOfFile(file);
  if (!doc || file.currentPlotDocument != doc) return KeepCurrentSection(file);
  return ReadObject(file, doc, nullptr, 15);
}

void InstallPlotObjectSections() { SetCircuitSectionHandler("AObject", SerializeAObjectSection); }

}  // namespace qv
