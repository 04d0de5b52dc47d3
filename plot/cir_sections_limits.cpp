/*
 * Writes and reads the [Limits] and [WaveForm] sections of a circuit file, which hold the limits
 * of an analysis kind and its curve rows, and brings data from older file versions up to the
 * present form. On writing, a kind's limits are followed at once by its curves, with the kind
 * handed over in file.currentAnalysisKind. On reading, a [WaveForm] section appends at most one
 * row, so the rows are cleared beforehand; a closing pass then upgrades old data, adds default
 * rows and completes the stepping flags. The curve keys are declared in key tables that serve both
 * directions. InstallLimitsSections registers the two section handlers and the two hooks around
 * them.
 */
#include "plot/cir_sections_limits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit/cir_doc.h"
#include "circuit/cir_key_table.h"
#include "circuit/cir_value_names.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/text_utils.h"
#include "plot/cir_sections_common.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// Versions hold the major number in the upper 16 bits and the minor number below: 0x50014 is 5 and
// 0x14 = 20, so 5.20. Plain integer comparison therefore orders them.
constexpr std::int32_t kVersion520 = 0x50014;
// The dynamic kinds 4 and 5 have [Limits] sections but no curve rows; their values sit directly in
// AnalysisLimitsData instead of in its kinds array.
constexpr int kDynamicAc = 4;
constexpr int kDynamicDc = 5;
// The position in each of these name tables is the number stored in the document, so reordering a
// table changes the meaning of files and data alike.
const char* const kSweepNames[4] = {"Auto", "Linear", "Log", "List"};
const char* const kSweep2Names[4] = {"None", "Linear", "Log", "List"};
const char* const kStateNames[4] = {"Zero", "Read", "Leave", "Retrace"};
const char* const kRunNames[3] = {"Normal", "Save", "Retrieve"};
const char* const kFirstValueNames[4] = {"Mag", "MagDB", "Real", "None"};    // 1447..1450
const char* const kSecondValueNames[4] = {"PhaseDeg", "PhaseRad", "Imag", "None"};  // 1451..1454
constexpr int kFirstValueBase = 1447;
constexpr int kSecondValueBase = 1451;

// Position of the first name equal to text, ignoring case, or -1. Callers decide what an unknown
// name means: some keep the present value, SweepTypeFromName falls back to 0.
int NameIndex(const char* const* names, int count, std::string_view text) {
  for (int i = 0; i < count; ++i)
    if (EqualNoCase(names[i], text)) return i;
  return -1;
}

// Also used for the second DC sweep, whose list starts with "None" where this one has "Auto".
// "None" is not found here, gives -1 and so becomes 0, which is the place of "None" in
// kSweep2Names.
int SweepTypeFromName(std::string_view text) {
  const int i = NameIndex(kSweepNames, 4, text);
  return i < 0 ? 0 : i;
}

// Gathers one kind's options from the three places that hold them: its limits, its plot settings
// and, for AC, the document-wide sweep method. The result is a copy, so a change to it has to be
// stored back by the caller, as the "OPT" branch of ReadKindKey does. The kind indexes both arrays
// and must be one of those with a limits entry, not a dynamic kind.
AnalysisKindOptions OptionsOf(const CG2DDoc& doc, int kind) {
  const AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
  const KindPlotSettings& plot = doc.kindSettings[static_cast<std::size_t>(kind)];
  AnalysisKindOptions o;
  o.optionWord = k.optionFlags;
  o.stateVariables = k.stateVariables;
  o.runOption = k.runOption;
  o.acSweepType = kind == kLimitsAc ? doc.limits.acSweepMethod : 0;
  o.plusMark = plot.plusMark != 0;
  o.horizontalCursor = plot.horizontalCursor != 0;
  o.temperatureType = k.temperatureMethod;
  return o;
}

// ---- Writing ----------------------------------------------------------------------------

void WriteRows(CircuitFile& file, int kind) {
  // The section handler takes just the file, so the kind travels in this member; WriteWaveForms
  // picks it up to choose the rows and to name the analysis.
  file.currentAnalysisKind = kind;
  SerializeWaveFormSection(file);
}

// Writes one kind's [Limits] section and then its curves. The order is header, analysis name, text
// fields, method and option keys, and last the [WaveForm] sections, since those open new sections
// and would cut this one short.
void WriteKindLimits(CircuitFile& file, CG2DDoc& doc, int kind) {
  const std::int32_t v = file.fileVersion;
  AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
  WriteSectionHeader(file, "Limits");
  WriteKeyAnalysisName(file, kind);
  const int count = LimitsFieldCount(kind);
  for (int f = 0; f < count; ++f) {
    // Files below 0x80000 go without this field, even when the document holds a value for it.
    if (kind == kLimitsTransient && f == kTranRetraceRuns && v < 0x80000) continue;
    const std::string& text = k.fields[static_cast<std::size_t>(f)];
    const char* key = FindLimitsField(kind, f)->key;
    // The "Sweep2 type" key is written from 0x60000 on, so a 5.20 file has to express a missing
    // second sweep through the variable's name. ReadLimits passes that name to FixOldDcSweepTypes
    // for the same version.
    if (kind == kLimitsDc && f == kDcName2 && v == kVersion520 && doc.limits.dcSweep2Method == kSweepNone) {
      WriteKeyValue(file, key, "None");
      continue;
    }
    // An empty field is left out, and on reading an absent key leaves the document's field as it
    // was.
    if (!text.empty()) WriteKeyValue(file, key, text);
  }
  // The mask keeps the index within the four names whatever number the document holds; a 5, for
  // example, is written as entry 1, "Linear".
  if (kind == kLimitsAc && v >= 0x80000) WriteKeyValue(file, "Sweep type", kSweepNames[doc.limits.acSweepMethod & 3]);
  if (kind == kLimitsDistortion) {
    const int m = doc.limits.distortionAmplitudeMethod;
    // This method is numbered differently from the sweep types: 0 is linear here while kSweepNames
    // has "Linear" at 1, so that table cannot be used. Any number other than 0 and 2 goes out as
    // "List".
    WriteKeyValue(file, "AmpMethod", m == 0 ? "Linear" : m == 2 ? "Log" : "List");
    WriteKeyBool(file, "PlaceText", doc.limits.distortionPlaceText != 0);
  }
  WriteOptionKeys(file, v, OptionsOf(doc, kind), kind);
  if (kind == kLimitsDc && v >= 0x60000) {
    WriteKeyValue(file, "Sweep1 type", kSweepNames[doc.limits.dcSweep1Method & 3]);
    WriteKeyValue(file, "Sweep2 type", kSweep2Names[doc.limits.dcSweep2Method & 3]);
  }
  WriteRows(file, kind);
}

// A -1 in either half means that no grid is set, and the key is then omitted. The buffer is large
// enough: two 32-bit numbers take at most 11 characters each, plus the comma and the terminator,
// 24 in all.
void WriteTextGrid(CircuitFile& file, const std::array<std::int32_t, 2>& grid) {
  if (grid[0] == -1 || grid[1] == -1) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", grid[0], grid[1]);
  WriteKeyValue(file, "TextGrid", text);
}

// Writes two [Limits] sections, one for each dynamic kind. They share key names such as "Temp" and
// "SliderPer", so the analysis name at the head is what tells them apart on reading.
void WriteDynamicLimits(CircuitFile& file, CG2DDoc& doc) {
  AnalysisLimitsData& l = doc.limits;
  WriteSectionHeader(file, "Limits");
  WriteKeyAnalysisName(file, kDynamicAc);
  if (!l.dynamicAcTemperature.empty()) WriteKeyValue(file, "Temp", l.dynamicAcTemperature);
  if (!l.dynamicAcFrequencies.empty()) WriteKeyValue(file, "FreqList", l.dynamicAcFrequencies);
  if (!l.dynamicAcSliderPercent.empty()) WriteKeyValue(file, "SliderPer", l.dynamicAcSliderPercent);
  // The stored values are offset numbers: 1449 - 1447 = 2 gives "Real", and 1451 - 1451 = 0 gives
  // "PhaseDeg". A number outside its group of four is written as the group's first name.
  const int first = l.dynamicAcFirstValue - kFirstValueBase, second = l.dynamicAcSecondValue - kSecondValueBase;
  WriteKeyValue(file, "FirstValueDisplay", kFirstValueNames[first >= 0 && first < 4 ? first : 0]);
  WriteKeyValue(file, "SecondValueDisplay", kSecondValueNames[second >= 0 && second < 4 ? second : 0]);
  WriteKeyBool(file, "PlaceText", l.dynamicPlaceText[0] != 0);
  WriteTextGrid(file, l.dynamicTextGrid[0]);
  WriteSectionHeader(file, "Limits");
  WriteKeyAnalysisName(file, kDynamicDc);
  if (!l.dynamicDcTemperature.empty()) WriteKeyValue(file, "Temp", l.dynamicDcTemperature);
  if (!l.dynamicDcSliderPercent.empty()) WriteKeyValue(file, "SliderPer", l.dynamicDcSliderPercent);
  WriteKeyBool(file, "PlaceText", l.dynamicPlaceText[1] != 0);
  WriteTextGrid(file, l.dynamicTextGrid[1]);
}

// Below 0x80000 the first three kinds are written whether or not they are marked present, and the
// distortion and dynamic sections are left out. From 0x80000 on, a kind needs its present flag,
// which reading a [Limits] or [WaveForm] section of that kind sets.
MessageId WriteLimits(CircuitFile& file, CG2DDoc& doc) {
  const std::int32_t v = file.fileVersion;
  for (int kind = 0; kind < 3; ++kind)
    if (v < 0x80000 || doc.limits.kinds[static_cast<std::size_t>(kind)].present) WriteKindLimits(file, doc, kind);
  if (v >= 0x80000) {
    if (doc.limits.kinds[kLimitsDistortion].present) WriteKindLimits(file, doc, kLimitsDistortion);
    WriteDynamicLimits(file, doc);
  }
  return file.error;
}

// ---- Reading ----------------------------------------------------------------------------

void ReadTextGrid(std::string_view value, std::array<std::int32_t, 2>& grid) {
  PointValue point;
  ParsePointText(point, value);
  grid = {point.x, point.y};
}

// Stores one key of a dynamic section. The index d is 0 for kind 4 and 1 for kind 5 and selects
// the member or array slot. Keys are compared with upper-case names, so they must arrive in upper
// case.
void ReadDynamicKey(CG2DDoc& doc, int kind, const std::string& key, const std::string& value) {
  AnalysisLimitsData& l = doc.limits;
  const int d = kind - kDynamicAc;
  if (key == "TEMP") (d == 0 ? l.dynamicAcTemperature : l.dynamicDcTemperature) = value;
  else if (key == "SLIDERPER") (d == 0 ? l.dynamicAcSliderPercent : l.dynamicDcSliderPercent) = value;
  else if (key == "PLACETEXT") l.dynamicPlaceText[static_cast<std::size_t>(d)] = IsTrueText(value) ? 1 : 0;
  else if (key == "TEXTGRID") ReadTextGrid(value, l.dynamicTextGrid[static_cast<std::size_t>(d)]);
  else if (d == 0 && key == "FREQLIST") l.dynamicAcFrequencies = value;
  else if (d == 0 && key == "FIRSTVALUEDISPLAY") {
    // An unknown name leaves the present value alone. A known one is turned back into its offset
    // number, so "Real" at 2 becomes 1447 + 2 = 1449.
    const int i = NameIndex(kFirstValueNames, 4, value);
    if (i >= 0) l.dynamicAcFirstValue = kFirstValueBase + i;
  } else if (d == 0 && key == "SECONDVALUEDISPLAY") {
    const int i = NameIndex(kSecondValueNames, 4, value);
    if (i >= 0) l.dynamicAcSecondValue = kSecondValueBase + i;
  }
}

// Stores one key of a kind that has a limits entry. The special keys are tested first, some of
// them just for the kind they belong to; whatever remains is looked up among the kind's text
// fields, and a key found nowhere is ignored.
void ReadKindKey(CG2DDoc& doc, int kind, const std::string& key, const std::string& value) {
  AnalysisLimitsData& l = doc.limits;
  AnalysisKindLimits& k = l.kinds[static_cast<std::size_t>(kind)];
  KindPlotSettings& plot = doc.kindSettings[static_cast<std::size_t>(kind)];
  if (key == "TEMPERATURE TYPE") {
    k.temperatureMethod = TemperatureTypeFromName(value);
  } else if (key == "AMPMETHOD" && kind == kLimitsDistortion) {
    l.distortionAmplitudeMethod = TemperatureTypeFromName(value);
  } else if (key == "OPT") {
    // The options are loaded with the present values before decoding, so that whatever
    // DecodeOldOptionWord does not set goes back unchanged.
    AnalysisKindOptions o = OptionsOf(doc, kind);
    DecodeOldOptionWord(o, kind, std::atoi(value.c_str()));
    k.optionFlags = o.optionWord;
    k.stateVariables = o.stateVariables;
    k.runOption = o.runOption;
    // The AC sweep method is a single value for the document. OptionsOf reports 0 for other kinds,
    // so storing it without this test would let another kind's "OPT" key wipe out the AC setting.
    if (kind == kLimitsAc) l.acSweepMethod = o.acSweepType;
  } else if (key == "STATEVAR") {
    const int i = NameIndex(kStateNames, 4, value);
    if (i >= 0) k.stateVariables = i;
  } else if (key == "RUNOPTION") {
    const int i = NameIndex(kRunNames, 3, value);
    if (i >= 0) k.runOption = i;
  } else if (key == "PLUSMARK") {
    plot.plusMark = IsTrueText(value) ? 1 : 0;
  } else if (key == "HORIZONTAL CURSOR") {
    plot.horizontalCursor = IsTrueText(value) ? 1 : 0;
  } else if (kind == kLimitsAc && key == "SWEEP TYPE") {
    l.acSweepMethod = SweepTypeFromName(value);
  } else if (kind == kLimitsDc && key == "SWEEP1 TYPE") {
    l.dcSweep1Method = SweepTypeFromName(value);
  } else if (kind == kLimitsDc && key == "SWEEP2 TYPE") {
    l.dcSweep2Method = SweepTypeFromName(value);
  } else if (kind == kLimitsDistortion && key == "PLACETEXT") {
    l.distortionPlaceText = IsTrueText(value) ? 1 : 0;
  } else {
    // The field table supplies the same key spelling that WriteKindLimits puts into the file,
    // hence the comparison without regard to case.
    const int count = LimitsFieldCount(kind);
    for (int f = 0; f < count; ++f)
      if (EqualNoCase(FindLimitsField(kind, f)->key, key)) k.fields[static_cast<std::size_t>(f)] = value;
  }
}

MessageId ReadLimits(CircuitFile& file, CG2DDoc& doc) {
  // The first callback marks a kind as present so that WriteLimits keeps its section from 0x80000
  // on; the dynamic kinds have no such flag. The second sends each key to the reader for its
  // group, split at kDynamicAc.
  ForEachKindKeyLine(
      file, kDynamicDc,
      [&](int kind) {
        if (kind < kLimitsKindCount) doc.limits.kinds[static_cast<std::size_t>(kind)].present = true;
      },
      [&](int kind, const std::string& key, const std::string& value) {
        if (kind >= kDynamicAc) ReadDynamicKey(doc, kind, key, value);
        else ReadKindKey(doc, kind, key, value);
      });
  // A 5.20 file is not given sweep type keys by WriteKindLimits, so both types are worked out from
  // the second variable's name. This has to follow the reading of the lines, which is what fills
  // that name in.
  if (file.fileVersion == kVersion520) {
    DcSweepTypes dc;
    dc.variable2Name = doc.limits.kinds[kLimitsDc].fields[kDcName2];
    FixOldDcSweepTypes(dc);
    doc.limits.dcSweep1Method = dc.sweep1Type;
    doc.limits.dcSweep2Method = dc.sweep2Type;
  }
  return file.error;
}

// ---- Curve rows ---------------------------------------------------------------------------

struct RowScratch {
  std::uint8_t pattern = 0;
};

// Declares the keys of one row for both directions. The table keeps addresses inside row and
// scratch, so neither may move or go away before the table has been used.
void BuildRowTable(CircuitKeyTable& table, LimitsRow& row, int kind, RowScratch& scratch) {
  AddPlotKeys(table, row, kind);
  AddCurveStyleKeys(table, row.style, scratch.pattern);
  AddFormatKeys(table, row.formats);
}

MessageId WriteWaveForms(CircuitFile& file, CG2DDoc& doc) {
  const int kind = file.currentAnalysisKind;
  AnalysisKindLimits* k = doc.limits.Kind(kind);
  if (!k) return file.error;
  for (LimitsRow& row : k->rows) {
    WriteSectionHeader(file, "WaveForm");
    WriteKeyAnalysisName(file, kind);
    // The plot group is a single character, with '\0' for none, and is handled outside the key
    // table here and in ReadWaveForm.
    if (row.plotGroup != '\0') WriteKeyValue(file, "Plt", std::string(1, row.plotGroup));
    // A new table per row, since its entries point into that row and its conditions are worked out
    // from that row's values.
    CircuitKeyTable table(file);
    RowScratch scratch;
    BuildRowTable(table, row, kind, scratch);
    table.Write();
  }
  return file.error;
}

// Reads one section into one new row. The row cannot be made before the "Analysis" line names its
// kind, so lines ahead of it are skipped, and a section without a valid kind adds nothing.
MessageId ReadWaveForm(CircuitFile& file, CG2DDoc& doc) {
  LimitsRow* row = nullptr;
  int kind = -1;
  CircuitKeyTable* table = nullptr;
  CircuitKeyTable storage(file);
  RowScratch scratch;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "ANALYSIS") {
      if (row) continue;  // a section describes one row
      const int named = FindAnalysisKind(value);
      // Kinds 4 and 5 are refused along with unknown names, as they have no entry in kinds and no
      // rows.
      if (named < 0 || named > 3) continue;
      kind = named;
      AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
      k.present = true;
      if (doc.limits.SetLimitsRowCount(kind, static_cast<int>(k.rows.size()) + 1) != kMsgOk)
        return file.SkipToNextSection();
      // This pointer stays valid for the rest of the section because no further row is added: a
      // second "Analysis" line is skipped above.
      row = &k.rows.back();
      // The writer omits "LWdth" for a width of 1 or less, so a missing key has to mean 1.
      row->style.lineWidth = 1;
      BuildRowTable(storage, *row, kind, scratch);
      table = &storage;
      continue;
    }
    if (!row) continue;
    // Files below 0x60000 carry one "Color" for both line and text. When reading, the table
    // declares just the two separate keys, so the single one is handled here.
    if (key == "COLOR") {
      row->style.lineColor = row->style.textColor = ParseColorText(value);
    } else if (key == "PLT") {
      row->plotGroup = value.empty() ? '\0' : value[0];
    } else {
      table->Read(key, value);
    }
  }
  // The table has read into the scratch byte, which now goes back to the style. AddCurveStyleKeys
  // loaded it from the same member, so a section without "Pattern" changes nothing.
  if (row) row->style.linePattern = scratch.pattern;
  return file.error;
}

// The range grid of a linear axis of a file up to 6.00: the first two numbers of the
// range text apart, over the axis's grid count. Returns the conversion's result.
MessageId RangeGridFromRange(const std::string& range, int grids, std::string& grid) {
  // These ranges have no fixed width to divide, and a grid count of zero or less cannot be a
  // divisor. The grid text is left as it was and this does not count as an error.
  if (range.empty() || EqualNoCase(range, "Auto") || EqualNoCase(range, "N/A") || grids <= 0) return kMsgOk;
  std::string_view cursor = range;
  const std::string first(NextCommaField(cursor)), second(NextCommaField(cursor));
  MessageId error = kMsgOk;
  const double a = EvaluateNumberText(first.c_str(), &error);
  if (error) return error;
  // A lone number is measured from 0. The order of the two does not matter: "10,0" over 5 grids
  // gives |10 - 0| / 5 = "2", and so does "0,10".
  const double b = second.empty() ? 0.0 : EvaluateNumberText(second.c_str(), &error);
  if (error) return error;
  char text[64];
  std::snprintf(text, sizeof text, "%g", std::fabs(a - b) / grids);
  CompactExponent(text);
  grid = text;
  return kMsgOk;
}

}  // namespace

// Gives kinds 1 to 3 the stepping set-up of kind 0; kinds from 4 up are not touched.
void CopyTransientStepping(CG2DDoc& doc) {
  SteppingTable& s = doc.stepping;
  for (int kind = 1; kind <= 3; ++kind) {
    const std::size_t k = static_cast<std::size_t>(kind);
    s.simultaneous[k] = s.simultaneous[0];
    for (int i = 0; i < kSteppingUserEntries; ++i) {
      const SteppingEntry& from = s.entries[0][static_cast<std::size_t>(i)];
      SteppingEntry& to = s.entries[k][static_cast<std::size_t>(i)];
      to.name = from.name;
      to.parameter = from.parameter;
      to.fromText = from.fromText;
      to.toText = from.toText;
      to.stepText = from.stepText;
      // Just the step method bits are taken over. The target keeps its other flag bits, among them
      // those that say what sort of thing is stepped.
      to.flags = (to.flags & ~kStepMethodBits) | (from.flags & kStepMethodBits);
    }
  }
}

namespace {

PreferenceColoursHook g_preferenceColours = nullptr;

// Files before 5.20 number their curve styles by row, keep one value format and no
// scale formats, and run AC analyses from a zero state.
void UpgradeRowsOfOldLineFormat(CG2DDoc& doc) {
  for (int kind = 0; kind < 3; ++kind) {
    int j = 0;
    for (LimitsRow& row : doc.limits.kinds[static_cast<std::size_t>(kind)].rows) {
      // The count starts again for each kind and wraps after eight: rows 0 to 7 get styles 0 to 7,
      // and row 8 gets 0 again.
      row.style.curveStyle = j++ % 8;
      row.formats.valueX.SetSpec(row.formats.valueY.specifier);
      row.formats.scaleX.SetSpec("2");
      row.formats.scaleY.SetSpec("2");
    }
  }
  AnalysisKindLimits& ac = doc.limits.kinds[kLimitsAc];
  ac.optionFlags |= 0x40;
  ac.stateVariables = 0;
}

}  // namespace

void SetPreferenceColoursHook(PreferenceColoursHook hook) { g_preferenceColours = hook; }
PreferenceColoursHook GetPreferenceColoursHook() { return g_preferenceColours; }

// Brings freshly read data up to date in steps that depend on the file's version; an old file
// passes through several of them in this order. A range text that cannot be converted does not
// stop the work: its grid stays as it was, and the last such error is returned.
MessageId UpgradeAnalysisDataAfterRead(CG2DDoc& doc, std::int32_t version, unsigned loadFlags) {
  const bool skipping = (loadFlags & kLoadSchematicOnly) != 0;
  MessageId result = kMsgOk;
  if (version < 0x80000)
    for (KindPlotSettings& k : doc.kindSettings) {
      k.probePlacement.length = 0;
      k.placement.length = 0;
      k.thumbnail = RectValue{};
    }
  if (version < 0x50014 && !skipping) UpgradeRowsOfOldLineFormat(doc);
  if (version <= 0x50014 && !skipping) CopyTransientStepping(doc);
  if (version <= 0x60000 && !skipping) {
    for (int kind = 0; kind < 3; ++kind) {
      AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
      const PlotFlagSet& grids = doc.kindSettings[static_cast<std::size_t>(kind)].plotFlags;
      for (LimitsRow& row : k.rows) {
        // Files below 0x70000 are written without "AliasID". The id is stored at once, before the
        // next row of the kind asks for a free one.
        if (row.aliasId == -1) row.aliasId = doc.limits.NextFreeAliasId(kind);
        // The "Range Grid" keys are written from 0x70000 on, so for these files the spacing is
        // derived from the range and the division count, and for linear axes alone.
        if (row.options & kRowLinearX)
          if (MessageId r = RangeGridFromRange(row.xRange, grids.xDivisions, row.xGrid)) result = r;
        if (row.options & kRowLinearY)
          if (MessageId r = RangeGridFromRange(row.yRange, grids.yDivisions, row.yGrid)) result = r;
      }
    }
  }
  if (version < 0x80000) {
    AnalysisKindLimits& distortion = doc.limits.kinds[kLimitsDistortion];
    // The row count is changed last in this test, so rows that were read are kept. The row made
    // here also stops CompleteAnalysisDataAfterReading from adding default rows for this kind.
    if (!(loadFlags & kLoadHidden) && distortion.rows.empty() &&
        doc.limits.SetLimitsRowCount(kLimitsDistortion, 1) == kMsgOk) {
      LimitsRow& row = distortion.rows.front();
      row.options |= kRowLinearX | kRowLinearY;
      row.plotGroup = '1';
      row.SetDefaultStyle(0);
    }
    // Settings that are now kept per kind are copied from kind 0 to the others. This follows the
    // clearing of the probe placements at the top, so it is the cleared length that spreads.
    if (!skipping)
      for (int kind = 1; kind < kLimitsKindCount; ++kind) {
        const std::size_t k = static_cast<std::size_t>(kind);
        doc.kindSettings[k].probePlacement = doc.kindSettings[0].probePlacement;
        doc.numericOutput[k].headerLeft = doc.numericOutput[0].headerLeft;
        doc.numericOutput[k].headerCenter = doc.numericOutput[0].headerCenter;
        doc.numericOutput[k].headerRight = doc.numericOutput[0].headerRight;
        doc.numericOutput[k].delimiter = doc.numericOutput[0].delimiter;
        doc.numericOutput[k].font = doc.numericOutput[0].font;
        // The line format keeps one analysis window font for every kind.
        if (version <= 0x50003) doc.kindSettings[k].textFont = doc.kindSettings[0].textFont;
      }
  }
  // A file of a newer program: its colours may mean something else here.
  if (version >= 0x90000 && g_preferenceColours)
    for (KindPlotSettings& k : doc.kindSettings) g_preferenceColours(k);
  return result;
}

// Declares a row's own keys for reading and writing. The last argument of Add is the condition for
// writing a key: it holds back keys newer than the target version and values that are empty or at
// their default.
void AddPlotKeys(CircuitKeyTable& t, LimitsRow& row, int kind) {
  const bool w = t.Writing();
  const std::int32_t v = t.Version();
  t.Add("AliasID", &row.aliasId, kSetInt, v >= 0x70000);
  t.Add("XExp", &row.xExpression, kSetText, !row.xExpression.empty());
  t.Add("YExp", &row.yExpression, kSetText, !row.yExpression.empty());
  t.Add("XRng", &row.xRange, kSetSweepText, !row.xRange.empty());
  t.Add("YRng", &row.yRange, kSetSweepText, !row.yRange.empty());
  t.Add("Rainbow", &row.style.rainbow, kSetTrueFalse, v >= 0x60000 && row.style.rainbow);
  t.Add("Options", &row.options, kSetPlotFlags);
  const bool v7 = v >= 0x70000;
  t.Add("Range Grid X", &row.xGrid, kSetText, v7 && !row.xGrid.empty());
  t.Add("Range Grid Y", &row.yGrid, kSetText, v7 && !row.yGrid.empty());
  t.Add("Range Bold X", &row.xBoldGrid, kSetText, v7 && !row.xBoldGrid.empty());
  t.Add("Range Bold Y", &row.yBoldGrid, kSetText, v7 && !row.yBoldGrid.empty());
  t.Add("Chart Type", &row.chartType, kSetPlotForm, v7 && row.chartType);
  t.Add("Show Data Points", &row.showDataPoints, kSetTrueFalse, v7 && row.showDataPoints);
  t.Add("Show Data Points LabelY", &row.showDataPointLabelsY, kSetTrueFalse, v7 && row.showDataPointLabelsY);
  t.Add("Data Points", &row.dataPoints, kSetText, v7 && !row.dataPoints.empty());
  const bool v8 = v >= 0x80000;
  // The factor is written when a chart type is set and the factor differs from "1".
  if (kind == kLimitsAc)
    t.Add("SmithScaleFactor", &row.smithScaleFactor, kSetQuotedText,
          v8 && row.chartType && row.smithScaleFactor != "1");
  PlotSpec& s = row.selection;
  const bool saved = v8 && !s.title.empty();
  // Reading must declare these keys before it knows whether the section has them. Writing needs
  // version 0x80000 and a title, so a selection without a title is not saved at all.
  if (!w || saved) {
    t.Add("WSP Title", &s.title, kSetQuotedText);
    t.Add("WSP Checked", &s.checked, kSetTrueFalse);
    t.Add("WSP NOP", &s.pointCount, kSetInt, s.saveActualData != 0);
    t.Add("WSP Save Actual Data", &s.saveActualData, kSetTrueFalse);
    AddCaseKeys(t, s, 5);
  }
  t.Add("Slope Calculation", &row.slopeCalculation, kSetSlopeUnit, v >= 0x60000 && row.slopeCalculation);
}

// The caller supplies the pattern byte, which is loaded here and has to be copied back to the
// style after reading.
void AddCurveStyleKeys(CircuitKeyTable& t, CurveStyle& style, std::uint8_t& pattern) {
  const std::int32_t v = t.Version();
  t.Add("DPS", &style.pointStyle, kSetPointStyle, v >= 0x80000);
  t.Add("CS", &style.curveStyle, kSetCurveStyleCode, v >= 0x80000);
  // Reading accepts both colour keys whatever the version. Writing below 0x60000 puts out the line
  // colour alone as "Color", and the text colour is not saved there.
  if (!t.Writing() || v >= 0x60000) {
    t.Add("Line Color", &style.lineColor, kSetColorInt, style.lineColor >= 0);
    t.Add("Text Color", &style.textColor, kSetColorInt, style.textColor >= 0);
  } else {
    t.Add("Color", &style.lineColor, kSetColorInt);
  }
  pattern = static_cast<std::uint8_t>(style.linePattern);
  t.Add("Pattern", &pattern, kSetLinePattern, v >= 0x60000);
  t.Add("LWdth", &style.lineWidth, kSetInt, style.lineWidth > 1);
}

// The value formats go into files of any version, and the scale formats whenever they are not
// empty. The scale factors and units need 0x80000.
void AddFormatKeys(CircuitKeyTable& t, XYFormatPair& f) {
  const std::int32_t v = t.Version();
  t.Add("VFmtX", &f.valueX, kSetNumberFormat);
  t.Add("VFmtY", &f.valueY, kSetNumberFormat);
  t.Add("ScaleFactorX", &f.scaleFactorX, kSetQuotedText, v >= 0x80000);
  t.Add("ScaleFactorY", &f.scaleFactorY, kSetQuotedText, v >= 0x80000);
  t.Add("ScaleUnitsX", &f.scaleUnitsX, kSetQuotedText, v >= 0x80000);
  t.Add("ScaleUnitsY", &f.scaleUnitsY, kSetQuotedText, v >= 0x80000);
  t.Add("SFmtX", &f.scaleX, kSetNumberFormat, !IsEmptyFormat(f.scaleX));
  t.Add("SFmtY", &f.scaleY, kSetNumberFormat, !IsEmptyFormat(f.scaleY));
}

// Declares the case selection of a plot. With use 5 the names carry the "WSP " prefix; with use 6
// the temperature case is the sole key. A case of 0 is not written.
void AddCaseKeys(CircuitKeyTable& t, PlotSpec& s, int use) {
  // Each row lists 20 names. If kSelectionSteppingCases grew beyond that, the added places would
  // be null pointers, so names must be added along with it.
  static const char* const kSteppingKeys[2][kSelectionSteppingCases] = {
      {"SteppingCase 0", "SteppingCase 1", "SteppingCase 2", "SteppingCase 3", "SteppingCase 4",
       "SteppingCase 5", "SteppingCase 6", "SteppingCase 7", "SteppingCase 8", "SteppingCase 9",
       "SteppingCase 10", "SteppingCase 11", "SteppingCase 12", "SteppingCase 13", "SteppingCase 14",
       "SteppingCase 15", "SteppingCase 16", "SteppingCase 17", "SteppingCase 18", "SteppingCase 19"},
      {"WSP SteppingCase 0", "WSP SteppingCase 1", "WSP SteppingCase 2", "WSP SteppingCase 3",
       "WSP SteppingCase 4", "WSP SteppingCase 5", "WSP SteppingCase 6", "WSP SteppingCase 7",
       "WSP SteppingCase 8", "WSP SteppingCase 9", "WSP SteppingCase 10", "WSP SteppingCase 11",
       "WSP SteppingCase 12", "WSP SteppingCase 13", "WSP SteppingCase 14", "WSP SteppingCase 15",
       "WSP SteppingCase 16", "WSP SteppingCase 17", "WSP SteppingCase 18", "WSP SteppingCase 19"}};
  const int p = use == 5 ? 1 : 0;
  t.Add(p ? "WSP TempCase" : "TempCase", &s.temperatureCase, kSetIntOrAll, s.temperatureCase != 0);
  if (use == 6) return;
  t.Add(p ? "WSP MCCase" : "MCCase", &s.monteCarloCase, kSetIntOrAll, s.monteCarloCase != 0);
  // Files below 0x70000 are written with the first ten stepping cases, 0 to 9; reading accepts the
  // full set for any version.
  const int cases = t.Version() < 0x70000 && t.Writing() ? 10 : kSelectionSteppingCases;
  for (int i = 0; i < cases; ++i)
    t.Add(kSteppingKeys[p][i], &s.steppingCases[static_cast<std::size_t>(i)], kSetIntOrAll,
          s.steppingCases[static_cast<std::size_t>(i)] != 0);
}

MessageId SerializeLimitsSection(CircuitFile& file) { return SerializeAnalysisSide(file, WriteLimits, ReadLimits); }

MessageId SerializeWaveFormSection(CircuitFile& file) {
  return SerializeAnalysisSide(file, WriteWaveForms, ReadWaveForm);
}

// ReadWaveForm appends to the rows already there, so without this the curves of a file would be
// added to the earlier ones. An analysis document that is null or of another type fails the cast
// and is left alone.
void ClearLimitsRowsBeforeReading(CCirDoc& document) {
  if (CG2DDoc* doc = dynamic_cast<CG2DDoc*>(document.analysisDocument)) doc->limits.ClearLimitsRows();
}

void CompleteAnalysisDataAfterReading(CircuitFile& file) {
  CG2DDoc* doc = AnalysisDocumentOfFile(file);
  if (!doc) return;
  UpgradeAnalysisDataAfterRead(*doc, file.fileVersion, file.loadFlags);
  // Default rows come after the upgrade; added earlier, they would be converted as if they had
  // come from the old file, and the distortion kind would no longer look empty.
  for (int kind = 0; kind < kLimitsKindCount; ++kind)
    if (doc->limits.kinds[static_cast<std::size_t>(kind)].rows.empty()) doc->AddDefaultLimitsRows(kind);
  for (int kind = 0; kind < kSteppingKindCount; ++kind) {
    // Stepping a variable counts as a valid type from kind 4 on. An entry of a lower kind with
    // just that bit still receives kStepComponent.
    const std::uint32_t typeBits = kStepModel | kStepComponent | kStepSymbolic | (kind >= 4 ? kStepVariable : 0);
    for (int i = 0; i < kSteppingUserEntries; ++i) {
      std::uint32_t& flags = doc->stepping.entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(i)].flags;
      // After this loop each user entry has at least one type bit and one method bit; choices
      // already made are kept.
      if (!(flags & typeBits)) flags |= kStepComponent;
      if (!(flags & kStepMethodBits)) flags |= kStepLinear;
    }
  }
}

// Has to run before a circuit file is read or written, since the handlers and hooks are found
// through these registrations. The hooks work as a pair: the first empties the rows and the second
// completes them.
void InstallLimitsSections() {
  SetCircuitSectionHandler("Limits", SerializeLimitsSection);
  SetCircuitSectionHandler("WaveForm", SerializeWaveFormSection);
  CircuitAnalysisHooks().beforeSections = ClearLimitsRowsBeforeReading;
  CircuitAnalysisHooks().afterSections = CompleteAnalysisDataAfterReading;
}

}  // namespace qv
