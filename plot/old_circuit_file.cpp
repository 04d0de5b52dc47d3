/*
 * Reads and writes the older circuit file layouts with one set of section functions: each makes
 * the same calls for a load and a save, so the order of those calls is the file layout.
 * SerializeOldCircuitSections runs the sections in turn and stops at the first error; a 4.00 file
 * leaves that chain after the limit texts for a reader of its own. A load then upgrades the
 * document, adds default rows and converts 4.00 content. A save writes a temporary file, which
 * replaces the target only on success.
 */
#include "plot/old_circuit_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "circuit/cir_doc.h"
#include "circuit/cir_value_names.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_upgrade.h"
#include "circuit/electrical_types.h"
#include "circuit/node_numbering.h"
#include "circuit/old_circuit_format.h"
#include "circuit/part_naming.h"
#include "core/history_list.h"
#include "core/key_writers.h"
#include "core/last_error.h"
#include "core/report_message.h"
#include "core/serialize_stream.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "expr/symbol_table.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/statements/element_part.h"
#include "netlist/statements/text_node.h"
#include "plot/cir_sections_common.h"
#include "plot/cir_sections_limits.h"
#include "plot/cir_sections_stepping.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr int kOldKinds = 3;             // transient, AC and DC
// These are last indexes, not counts: SerializeLimitTexts loops up to and including the number, so
// the transient kind has 4 texts, AC 6 and DC 7.
constexpr int kOldLimitsCounts[kOldKinds] = {3, 5, 6};
constexpr int kMaxOldRows = 10000;       // more rows than this is a damaged file
constexpr int kAnalysisNameIds[kOldKinds] = {13984, 13985, 13986};

bool IsReservedName(const std::string& upper) { return IsReservedSymbol(upper.c_str(), true); }

// Stores the error in the file as well as returning it, so a later test of file.error sees it too.
MessageId BadFormat(CircuitFile& file) { return file.error = kMsgBadFileFormat; }

// ---- "analysis limits" and "analysis options" -------------------------------------------

// Returns 15057 when the file ends its old sections here (a first count of -1).
MessageId SerializeLimitTexts(CircuitFile& file, CG2DDoc& doc) {
  // A 4.00 file has no marker line in front of its limit texts; looking for one would take the
  // first count for a marker.
  const bool v4 = !file.Writing() && file.fileVersion == 0x40000;
  if (!v4)
    if (MessageId result = file.SerializeMarker("analysis limits")) return result;
  AnalysisLimitsData& limits = doc.limits;
  for (int kind = 0; kind < kOldKinds; ++kind) {
    AnalysisKindLimits& k = limits.kinds[static_cast<std::size_t>(kind)];
    int count = kOldLimitsCounts[kind];
    if (MessageId result = file.SerializeInt(count, kSerializeLineEnd)) return result;
    if (!file.Writing()) {
      // A first count of -1 is a regular end, which SerializeOldCircuitSections turns into
      // success. The same value for a later kind falls through to the range check and is a format
      // error.
      if (kind == 0 && count == -1) return kMsgSilent;
      if (count < 0 || count > 100) return BadFormat(file);
      k.present = true;  // the file's limits of the kind, written back by every save
    }
    for (int i = 0; i <= count; ++i) {
      // Texts past the last field the document can hold are still read and then dropped, which
      // keeps the file position right for the next kind.
      std::string text = i < kMaxLimitsFields ? k.fields[static_cast<std::size_t>(i)] : std::string();
      // The layout has no entry for the sweep methods: a second sweep that is off is written under
      // the name "None", and after a read FixOldDcSweepTypes supplies both methods, given the
      // second variable's name.
      if (file.Writing() && kind == kLimitsDc && i == kDcName2 && limits.dcSweep2Method == kSweepNone) text = "None";
      if (MessageId result = file.SerializeLongText(text); result && !file.Writing()) return result;
      if (!file.Writing() && i < kMaxLimitsFields) k.fields[static_cast<std::size_t>(i)] = text;
    }
    if (!file.Writing() && kind == kLimitsDc) {
      DcSweepTypes dc;
      dc.variable2Name = k.fields[kDcName2];
      FixOldDcSweepTypes(dc);
      limits.dcSweep1Method = dc.sweep1Type;
      limits.dcSweep2Method = dc.sweep2Type;
    }
  }
  return file.error;
}

// The AC sweep method is held in the limits common to the kinds, not in the kind itself, so it is
// filled in for AC and is 0 elsewhere. SerializeOptionWords makes the same distinction when it
// stores the options back.
AnalysisKindOptions OptionsOfKind(const CG2DDoc& doc, int kind) {
  const AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
  AnalysisKindOptions o;
  o.optionWord = k.optionFlags;
  o.stateVariables = k.stateVariables;
  o.runOption = k.runOption;
  o.acSweepType = kind == kLimitsAc ? doc.limits.acSweepMethod : 0;
  return o;
}

MessageId SerializeOptionWords(CircuitFile& file, CG2DDoc& doc) {
  if (MessageId result = file.SerializeMarker("analysis options")) return result;
  for (int kind = 0; kind < kOldKinds; ++kind) {
    AnalysisKindOptions o = OptionsOfKind(doc, kind);
    // On a read this encoded word is just a start value that SerializeInt replaces;
    // DecodeOldOptionWord then gets the document's present options together with the word from the
    // file.
    int word = EncodeOldOptionWord(o, kind);
    // The words of the kinds share one line, so the line end is asked for at the last kind.
    if (MessageId result = file.SerializeInt(word, kind == kOldKinds - 1 ? kSerializeLineEnd : 0)) return result;
    if (file.Writing()) continue;
    DecodeOldOptionWord(o, kind, word);
    AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
    k.optionFlags = o.optionWord;
    k.stateVariables = o.stateVariables;
    k.runOption = o.runOption;
    if (kind == kLimitsAc) doc.limits.acSweepMethod = o.acSweepType;
  }
  return file.error;
}

// ---- The monitors: the curve rows -----------------------------------------------------

std::string OldFormatText(const NumberFormat& format) {
  const std::string text = format.specifier;
  // A specifier with an E and no G passes unchanged. Everything else is reduced to its digit count
  // in the form "5.n", so a G format with 3 digits is written as "5.3".
  const bool eFormat = text.find_first_of("Ee") != std::string::npos && text.find_first_of("Gg") == std::string::npos;
  if (eFormat) return text;
  char older[24];
  std::snprintf(older, sizeof older, "5.%d", static_cast<int>(format.digits));
  return older;
}

MessageId SerializeRow(CircuitFile& file, LimitsRow& row, int kind, const std::string& timeRange) {
  const bool w = file.Writing();
  // The low four bits carry the curve style and the rest the options: options 0x0120 with style 3
  // give 0x0123. The read below splits the word with the same mask, so the two must change
  // together.
  std::uint16_t word = static_cast<std::uint16_t>((row.options & ~0x0Fu) | (row.style.curveStyle & 0x0F));
  file.SerializeUShort(word, kSerializeLineEnd);
  // The plot group is a single character. No group and a blank are both written as an empty text,
  // which reads back as '\0'; a longer text marks the file as damaged.
  std::string group(1, row.plotGroup ? row.plotGroup : ' ');
  if (w && group == " ") group.clear();
  file.SerializeLongText(group);
  if (!w && group.size() > 1) return BadFormat(file);
  // The ranges are replaced in copies, so a save in the old format leaves the row in the document
  // as it was. "AutoAlways" is written as "Auto" and therefore comes back as "Auto".
  std::string xRange = row.xRange, yRange = row.yRange;
  if (w) {
    if (xRange == "AutoAlways") xRange = "Auto";
    if (yRange == "AutoAlways") yRange = "Auto";
    // Older programs know no "TMAX,TMIN": the transient time range stands in.
    if (kind == 0 && EqualNoCase(xRange, "TMAX,TMIN")) xRange = timeRange;
  }
  file.SerializeLongText(row.xExpression);
  file.SerializeLongText(row.yExpression);
  file.SerializeLongText(xRange);
  file.SerializeLongText(yRange);
  std::string format = OldFormatText(row.formats.valueY);
  file.SerializeLongText(format);
  // Errors of the calls above are collected in file.error and tested once here, before options,
  // group, ranges and format are taken over into the row.
  if (w || file.error) return file.error;
  row.options = static_cast<std::uint16_t>(word & ~0x0Fu);
  row.style.curveStyle = word & 0x0F;
  row.plotGroup = group.empty() ? '\0' : group[0];
  row.xRange = xRange;
  row.yRange = yRange;
  // SetSpec gets just the part behind the dot: "5.3" hands over "3". A text without a dot is
  // handed over whole, and an empty one leaves the row's format alone.
  const std::size_t dot = format.find('.');
  if (dot != std::string::npos) row.formats.valueY.SetSpec(std::string_view(format).substr(dot + 1));
  else if (!format.empty()) row.formats.valueY.SetSpec(format);
  return kMsgOk;
}

MessageId SerializeMonitors(CircuitFile& file, CG2DDoc& doc) {
  for (int kind = 0; kind < kOldKinds; ++kind) {
    char marker[64];
    // The marker contains the kind's name from the string resources, so those strings are part of
    // the file layout: changing one makes files written before fail at this marker.
    std::snprintf(marker, sizeof marker, "%s monitor", LoadStringShared(kAnalysisNameIds[kind]));
    if (MessageId result = file.SerializeMarker(marker)) return result;
    AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
    int count = static_cast<int>(k.rows.size());
    // The five texts of a row are the two expressions, the two ranges and the format; the options
    // word and the group come before them. On a read the number is just passed over, as
    // SerializeRow has a fixed layout.
    int fields = 5;
    file.SerializeInt(count, 0);
    file.SerializeInt(fields, kSerializeLineEnd);
    if (file.error) return file.error;
    if (!file.Writing()) {
      // Checked before the rows are allocated, so a damaged count cannot ask for a huge table.
      if (count < 0 || count > kMaxOldRows) return BadFormat(file);
      if (MessageId result = doc.limits.SetLimitsRowCount(kind, count)) return result;
    }
    for (LimitsRow& row : k.rows)
      if (MessageId result = SerializeRow(file, row, kind, doc.limits.kinds[0].fields[kTranTimeRange])) return result;
  }
  return file.error;
}

// ---- 4.00: option letters, monitors and the short plot objects -----------------------

// A 4.00 kind's options, one line of letters: D, R, T, X, Y, Z set option bits 0x01 to
// 0x20, J and K the transient bits 0x40 and 0x80; a digit and a letter choose the state
// variables (1Z, 1R, 1L: Zero, Read, Leave), the run (2N, 2S, 2R: Normal, Save, Retrieve)
// and the AC sweep (3L, 3O, 3D, 3I: Linear, Octave, Decade, List).
void DecodeVersion4Options(const std::string& letters, AnalysisKindLimits& k, int kind, AnalysisLimitsData& limits) {
  // A letter's position is its bit number: T at position 2 sets 0x04. Clearing covers just the
  // bits the letters can set, eight for the transient kind and six for the others, so higher
  // option bits survive.
  static const char kBitLetters[] = "DRTXYZ";
  // The letters are the kind's whole option set: the defaults of a new document do not stay.
  k.optionFlags &= kind == kLimitsTransient ? ~0xFF : ~0x3F;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letters[i])));
    // strchr also finds the terminating zero of its string, so the test of c keeps a zero
    // character from setting a seventh bit.
    if (const char* at = std::strchr(kBitLetters, c); at && c) k.optionFlags |= 1 << (at - kBitLetters);
    if (kind == kLimitsTransient && c == 'J') k.optionFlags |= 0x40;
    if (kind == kLimitsTransient && c == 'K') k.optionFlags |= 0x80;
    // A digit needs a letter behind it, and taking that letter here keeps it from counting as an
    // option letter as well: "2R" chooses Retrieve without setting the R bit 0x02. A digit at the
    // very end is ignored.
    if (c < '1' || c > '3' || i + 1 >= letters.size()) continue;
    const char choice = static_cast<char>(std::toupper(static_cast<unsigned char>(letters[++i])));
    // An unknown letter after 1 or 2 gives choice 0, whereas after 3 it leaves the AC sweep method
    // as it was.
    if (c == '1') k.stateVariables = choice == 'R' ? 1 : choice == 'L' ? 2 : 0;
    if (c == '2') k.runOption = choice == 'S' ? 1 : choice == 'R' ? 2 : 0;
    if (c == '3' && kind == kLimitsAc) {
      // The method is the letter's position plus one, so "3D" gives 2 + 1 = 3.
      const char* const sweeps = "LODI";
      if (const char* at = std::strchr(sweeps, choice); at && choice) limits.acSweepMethod = static_cast<int>(at - sweeps) + 1;
    }
  }
}

// A 4.00 expression: at signs were blanks, "^" the power operator, D(...) the delay.
std::string Version4Expression(const std::string& text) {
  // The replacement goes character by character, before the delay function is looked for:
  // "V(1)^2@+3" becomes "V(1)**2 +3".
  std::string converted;
  for (char c : text) converted += c == '@' ? std::string(" ") : c == '^' ? std::string("**") : std::string(1, c);
  return InsertDelFunctionName(converted);
}

// What follows the limit texts of a 4.00 file: the three kinds' option letters, the three
// kinds' monitor rows (without markers), then the plot objects in their short form (panel,
// two positions, kind, style bits and font size as for 4.00 grid texts, the text). A file
// that ends right after its limit texts keeps its defaults.
MessageId ReadVersion4Sections(CircuitFile& file, CG2DDoc& doc) {
  std::string letters;
  // The first line of letters is read ahead to recognize a file that ends here, so the loop below
  // reads a line just for the second and third kinds. The stored error has to be cleared, or the
  // normal end would count as a failed load.
  if (file.SerializeLongText(letters) == kMsgErrorLoadingFile) {
    file.error = kMsgOk;
    return kMsgOk;
  }
  for (int kind = 0; kind < kOldKinds; ++kind) {
    if (kind > 0 && file.SerializeLongText(letters)) return file.error;
    DecodeVersion4Options(letters, doc.limits.kinds[static_cast<std::size_t>(kind)], kind, doc.limits);
  }
  for (int kind = 0; kind < kOldKinds; ++kind) {
    AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
    int count = 0, fields = 5;
    file.SerializeInt(count, 0);
    file.SerializeInt(fields, kSerializeLineEnd);
    if (file.error) return file.error;
    if (count < 0 || count > kMaxOldRows) return BadFormat(file);
    if (MessageId result = doc.limits.SetLimitsRowCount(kind, count)) return result;
    for (LimitsRow& row : k.rows) {
      if (MessageId result = SerializeRow(file, row, kind, k.fields[kTranTimeRange])) return result;
      // The row layout is the same as in later files, but the expressions are still in 4.00
      // notation, so they are rewritten as soon as the row is in.
      row.xExpression = Version4Expression(row.xExpression);
      row.yExpression = Version4Expression(row.yExpression);
    }
  }
  long count = 0;
  // The same rule as for the option letters: an end of file at this count means a file without
  // plot objects, and the error is cleared.
  if (file.SerializeLong(count, kSerializeLineEnd) == kMsgErrorLoadingFile) {
    file.error = kMsgOk;  // no plot objects
    return kMsgOk;
  }
  if (count < 0 || count > kMaxOldRows) return BadFormat(file);
  for (long i = 0; i < count; ++i) {
    PlotObject o;
    int kind = 0, styleBits = 0, size = 0;
    double x = 0, y = 0;
    file.SerializeInt(o.panel, 0);
    file.SerializeDouble(x, 0);
    file.SerializeDouble(y, 0);
    file.SerializeInt(kind, 0);
    file.SerializeInt(styleBits, kSerializeLineEnd);
    file.SerializeInt(size, kSerializeLineEnd);
    if (MessageId result = file.SerializeLongText(o.text)) return result;
    o.type = kPlotObjectText;
    o.anchors[0] = x;
    o.anchors[1] = y;
    // The three style bits are stored in reverse order: bit 0 becomes 0x04, bit 1 stays 0x02 and
    // bit 2 becomes 0x01, so a value of 3 gives 0x06.
    o.font.style = static_cast<std::uint8_t>(((styleBits & 1) ? 0x04 : 0) | ((styleBits & 2) ? 0x02 : 0) |
                                             ((styleBits & 4) ? 0x01 : 0));
    // Sizes below 8 are raised to 8, then 2 is added and the sign turned: 12 becomes -14, and 5
    // becomes -10.
    o.font.height = static_cast<std::int16_t>(-2 - std::max(size, 8));
    if (styleBits & 0x08) {
      o.style.colour = kDefaultColour;
      o.style.fillPattern = 10;  // no fill
    }
    FixObjectStyleAfterRead(o.type, o.style, file.fileVersion);
    // An object with a kind out of range is kept and goes to the transient plot.
    doc.kindSettings[static_cast<std::size_t>(kind >= 0 && kind < kOldKinds ? kind : 0)].objects.push_back(std::move(o));
  }
  return kMsgOk;
}

// ---- Monte Carlo, FFT ranges, stepping -------------------------------------------------

MessageId SerializeMonteCarlo(CircuitFile& file, CG2DDoc& doc) {
  // Files before 0x50002 contain this block without its marker, so on a read the marker is
  // expected from that version on.
  if (file.Writing() || file.fileVersion >= 0x50002)
    if (MessageId result = file.SerializeMarker("Monte Carlo")) return result;
  // The first of the texts for a kind is the number of runs. The others are written empty and
  // dropped on a read, and a count of at least 1 makes sure the runs text is present.
  int count = 5;
  file.SerializeInt(count, kSerializeLineEnd);
  if (!file.Writing() && (count < 1 || count > 100)) return BadFormat(file);
  for (int kind = 0; kind < kOldKinds; ++kind) {
    file.SerializeInt(doc.monteCarloOptions[static_cast<std::size_t>(kind)], kSerializeLineEnd);
    for (int i = 0; i < count; ++i) {
      std::string text = i == 0 ? doc.monteCarloRuns[static_cast<std::size_t>(kind)] : std::string();
      if (MessageId result = file.SerializeLongText(text)) return result;
      if (!file.Writing() && i == 0) doc.monteCarloRuns[static_cast<std::size_t>(kind)] = text;
    }
  }
  return file.error;
}

MessageId SerializeFftRanges(CircuitFile& file, CG2DDoc& doc) {
  // Earlier files have no such block; looking for its marker would fail the load.
  if (!file.Writing() && file.fileVersion < 0x50002) return kMsgOk;
  if (MessageId result = file.SerializeMarker("DSP")) return result;
  int count = 3;
  file.SerializeInt(count, kSerializeLineEnd);
  if (!file.Writing() && count != 3) return BadFormat(file);
  for (int kind = 0; kind < 2; ++kind) {
    FftParameters& fft = doc.kindSettings[static_cast<std::size_t>(kind)].fft;
    // A save writes 1. A status of 0 in a file means that its three texts are read past and the
    // document keeps its own ranges.
    int status = 1;
    file.SerializeInt(status, kSerializeLineEnd);
    // The end of the range comes before its start, in the file as well as in the assignments
    // below.
    std::string texts[3] = {fft.rangeEnd, fft.rangeStart, fft.pointsText};
    for (std::string& t : texts)
      if (MessageId result = file.SerializeLongText(t)) return result;
    if (!file.Writing() && status != 0) {
      fft.rangeEnd = texts[0];
      fft.rangeStart = texts[1];
      fft.pointsText = texts[2];
    }
  }
  return file.error;
}

MessageId SerializeOldStepping(CircuitFile& file, CG2DDoc& doc) {
  if (MessageId result = file.SerializeMarker("Stepping")) return result;
  // The old layout has room for one stepping entry. A save writes the first entry of the kind that
  // ChooseOldSteppingKind picks, and a read puts it into the first entry of the transient kind.
  const int kind = file.Writing() ? ChooseOldSteppingKind(doc) : 0;
  SteppingEntry& e = doc.stepping.entries[static_cast<std::size_t>(kind)][0];
  int count = 5;
  file.SerializeInt(count, kSerializeLineEnd);
  if (!file.Writing() && count != 5) return BadFormat(file);
  // The pointers let a read fill the entry directly and fix the order of the texts, which is why
  // any other count is refused above.
  std::string* texts[5] = {&e.name, &e.parameter, &e.fromText, &e.toText, &e.stepText};
  for (std::string* t : texts)
    if (MessageId result = file.SerializeLongText(*t)) return result;
  // The model type of the stepped name's first word (-1 when it has no blank).
  int modelType = file.Writing() ? FindModelTypeOfWord(e.name) : e.modelTypeFromName;
  file.SerializeInt(modelType, kSerializeLineEnd);
  if (!file.Writing()) e.modelTypeFromName = modelType;
  return file.error;
}

// ---- Plot objects ---------------------------------------------------------------------

bool HasFont(int type) { return type == kPlotObjectText || type == kPlotObjectTag || type == kPlotObjectMeasureV || type == kPlotObjectMeasureH; }

// The kind goes in on a write and comes out on a read, and is stored plus one: AC, kind 1, stands
// in the file as 2. The range is not checked here; SerializeAnalysisObjects does that.
MessageId SerializeObject(CircuitFile& file, PlotObject& o, int& kind) {
  file.SerializeInt(o.panel, 0);
  for (double& a : o.anchors) file.SerializeDouble(a, 0);
  file.SerializeDouble(o.measure, 0);
  int kindPlusOne = kind + 1;
  file.SerializeInt(kindPlusOne, 0);
  // Style flags and object type share one word, so on a read the type is known only after
  // ConvertOldStyleBits. The font and text below depend on the type and must stay behind that
  // step.
  std::uint16_t word = static_cast<std::uint16_t>(OldObjectTypeBits(o.styleFlags, o.type));
  file.SerializeUShort(word, 0);
  file.SerializeByte(o.style.colour, kSerializeLineEnd);
  if (!file.Writing()) {
    std::int16_t type = 0;
    std::uint16_t flags = word;
    ConvertOldStyleBits(flags, o.style, type, kDefaultColour);
    o.type = type;
    o.styleFlags = flags;
    kind = kindPlusOne - 1;
  }
  if (HasFont(o.type)) SerializeOldFont(file, o.font, kSerializeLineEnd);
  if (o.type == kPlotObjectText) file.SerializeLongText(o.text);
  return file.error;
}

MessageId SerializeAnalysisObjects(CircuitFile& file, CG2DDoc& doc) {
  if (MessageId result = file.SerializeMarker("analysis elements")) return result;
  // Objects of the poly type are not written in this layout. The count and the writing loop use
  // the same test; if they differed, a reader would take too many or too few objects.
  long count = 0;
  if (file.Writing())
    for (int kind = 0; kind < kOldKinds; ++kind)
      for (const PlotObject& o : doc.kindSettings[static_cast<std::size_t>(kind)].objects)
        count += o.type != kPlotObjectPoly ? 1 : 0;
  file.SerializeLong(count, kSerializeLineEnd);
  if (file.Writing()) {
    for (int kind = 0; kind < kOldKinds; ++kind)
      for (PlotObject& o : doc.kindSettings[static_cast<std::size_t>(kind)].objects) {
        // SerializeObject takes the kind by reference, so it gets a copy and the loop variable
        // stays out of its reach.
        int k = kind;
        if (o.type != kPlotObjectPoly) SerializeObject(file, o, k);
      }
    return file.error;
  }
  if (file.error) return file.error;
  if (count < 0 || count > kMaxOldRows) return BadFormat(file);
  for (long i = 0; i < count; ++i) {
    PlotObject o;
    // The kind is known only after the object is read, so the object is built locally, then moved
    // to its kind's list; a kind out of range becomes transient.
    int kind = 0;
    if (MessageId result = SerializeObject(file, o, kind)) return result;
    if (kind < 0 || kind >= kOldKinds) kind = 0;
    FixObjectStyleAfterRead(o.type, o.style, file.fileVersion);
    doc.kindSettings[static_cast<std::size_t>(kind)].objects.push_back(std::move(o));
  }
  return kMsgOk;
}

// The older optimizer set-up is not kept: empty groups are written and groups are skipped.
MessageId SerializeOldOptimizer(CircuitFile& file, CG2DDoc& doc) {
  if (MessageId result = file.SerializeMarker("analysis optimize")) return result;
  for (int group = 0; group < 3; ++group) {
    file.SkipLines(3);
    for (int part = 0; part < 3; ++part) {
      long count = 0;
      file.SerializeLong(count, kSerializeLineEnd);
      if (file.error) return file.error;
      // The limit also bounds the skip below: at most 2 * 10000 lines. The first part of a group
      // has two lines per entry and the others one, so a count of 4 skips 8 lines there and 4
      // elsewhere.
      if (count < 0 || count > kMaxOldRows) return BadFormat(file);
      file.SkipLines(static_cast<int>(part == 0 ? 2 * count : count));
    }
    file.SkipLines(1);
  }
  // The flags of the stepping entry stand here, apart from its texts. The kind must be chosen
  // exactly as in SerializeOldStepping, or texts and flags would belong to different entries.
  const int kind = file.Writing() ? ChooseOldSteppingKind(doc) : 0;
  std::uint32_t& flags = doc.stepping.entries[static_cast<std::size_t>(kind)][0].flags;
  unsigned value = flags;
  file.SerializeUInt(value, kSerializeLineEnd);
  if (!file.Writing() && !file.error) flags = value;
  return file.error;
}

// ---- Window placements and the analysis window's fonts ---------------------------------

MessageId SerializePlacement(CircuitFile& file, WindowPlacement& p) {
  // The values pass through locals in the file's types and reach the placement only after all of
  // them were read, so a failed read leaves it unchanged.
  unsigned flags = static_cast<unsigned>(p.flags), show = static_cast<unsigned>(p.showCommand);
  file.SerializeUInt(flags, 0);
  file.SerializeUInt(show, 0);
  long minX = p.minimizedX, minY = p.minimizedY, maxX = p.maximizedX, maxY = p.maximizedY;
  file.SerializeIntPair(minX, minY, 0);
  file.SerializeIntPair(maxX, maxY, 0);
  long rect[4] = {p.normal.left, p.normal.top, p.normal.right, p.normal.bottom};
  file.SerializeRect(rect);
  if (file.Writing() || file.error) return file.error;
  p.flags = static_cast<int>(flags);
  p.showCommand = static_cast<int>(show);
  p.minimizedX = static_cast<int>(minX);
  p.minimizedY = static_cast<int>(minY);
  p.maximizedX = static_cast<int>(maxX);
  p.maximizedY = static_cast<int>(maxY);
  p.normal = {static_cast<int>(rect[0]), static_cast<int>(rect[1]), static_cast<int>(rect[2]), static_cast<int>(rect[3])};
  // The length is not in the file but follows from the rectangle: left 10 and right 650 give 44,
  // while equal edges, as in an all-zero rectangle, give 0.
  p.length = p.normal.left != p.normal.right ? 44 : 0;
  return kMsgOk;
}

MessageId SerializePlacements(CircuitFile& file, CCirDoc& circuit, CG2DDoc& doc) {
  if (MessageId result = file.SerializeMarker("window placement")) return result;
  // The order of this array is the order in the file. The analysis and probe windows are
  // represented by the placements of the transient kind.
  WindowPlacement* placements[5] = {&circuit.placement, &circuit.placementInAnalysis, &doc.kindSettings[0].placement,
                                    &circuit.placementInProbe, &doc.kindSettings[0].probePlacement};
  for (WindowPlacement* p : placements)
    if (MessageId result = SerializePlacement(file, *p)) return result;
  return kMsgOk;
}

MessageId SerializeWindowFonts(CircuitFile& file, CCirDoc& circuit, CG2DDoc& doc) {
  if (MessageId result = file.SerializeMarker("window font colors")) return result;
  KindPlotSettings& k = doc.kindSettings[0];
  // The plot's two scale fonts are not kept by this program: the text font stands in.
  SerializeOldFont(file, k.textFont, kSerializeLineEnd);
  // Each pass works on a copy, so what a file holds in these two places is read past and does not
  // reach the text font.
  for (int i = 0; i < 2; ++i) {
    FontSpec scale = k.textFont;
    SerializeOldFont(file, scale, kSerializeLineEnd);
  }
  SerializeOldFont(file, doc.numericOutput[0].font, kSerializeLineEnd);
  // One more font has a place in the layout but none in the document: a default one is written,
  // and a read one is dropped.
  FontSpec scratch;
  SerializeOldFont(file, scratch, kSerializeLineEnd);
  if (file.fileVersion >= 0x50003) {
    // The colour of the default object travels inside a font record. The copy takes that colour
    // for a save, and after a read just the colour is taken from it; the font itself comes from
    // the record that follows.
    FontSpec colourCarrier = circuit.styles.defaultObjectFont;
    colourCarrier.colour = circuit.styles.defaultObject.color;
    SerializeOldFont(file, colourCarrier, kSerializeLineEnd);
    SerializeOldFont(file, circuit.styles.defaultObjectFont, kSerializeLineEnd);
    if (!file.Writing() && !file.error) circuit.styles.defaultObject.color = colourCarrier.colour;
  }
  return file.error;
}

// A 2D analysis document for the old sections: the circuit's own, or one made for the
// duration of the read or write.
struct AnalysisDocumentForOldSections {
  explicit AnalysisDocumentForOldSections(CircuitFile& file) {
    // If the file has no analysis document, doc points to one owned by this object, so the holder
    // must outlive every use of doc, and what is read into it is discarded at the end.
    doc = AnalysisDocumentOfFile(file);
    if (!doc) {
      own = std::make_unique<CG2DDoc>();
      doc = own.get();
    }
  }
  CG2DDoc* doc = nullptr;
  std::unique_ptr<CG2DDoc> own;
};

// The steps of the 4.00 conversion that need the circuit prepared for compiling.
void ConvertPreparedVersion4Circuit(CCirDoc& circuit, CircuitCompileData& data, CG2DDoc* doc) {
  std::vector<std::pair<std::string, std::string>> renames;
  // The lambda refers to the compile data and works only while the circuit is prepared;
  // ConvertVersion4Circuit resets that data afterwards. A failed expansion is returned as false.
  const PartAttributeExpansion expand = [&data](const CircuitElement& part, int id, bool evaluate, std::string& out) {
    MessageId error = kMsgOk;
    out = evaluate ? ExpandPartAttributeValue(data.expansion, &part, id, error)
                   : ExpandPartAttributeText(data.expansion.expander, &part, id, error);
    return error == kMsgOk;
  };
  ConvertVersion4Parts(circuit, &renames, &expand);
  if (doc) {
    // The transient kind's first stepping entry follows a renamed component (once).
    SteppingEntry& step = doc->stepping.entries[0][0];
    // Stopping at the first match matters when renames form a chain: with R1 to R2 and R2 to R3, a
    // step on R1 must end at R2 and not move on to R3.
    for (const auto& [from, to] : renames)
      if ((step.flags & kStepComponent) && EqualNoCase(step.name, from)) {
        step.name = to;
        break;
      }
  }
  CommentUnusedDefines(circuit);
  // Without a definition for the coupling component there is nothing to build couplings from, and
  // the texts stay as they are.
  if (const ComponentDefinition* coupling = FindComponentByType(kRowCoupling)) {
    const TextExpansion expandText = [&data](std::string_view text, std::string& out) {
      return ExpandAttribute(data.expansion.expander, out, 1, text, false, 2) == kMsgOk;
    };
    if (ConvertMutualTextsToCouplings(circuit, *coupling, expandText)) ReportMessage("E", kMsgOutOfMemory);
  }
  if (doc)
    for (int kind = 0; kind < kOldKinds; ++kind)
      for (LimitsRow& row : doc->limits.kinds[static_cast<std::size_t>(kind)].rows) {
        row.xExpression = ConvertVersion4Expression(row.xExpression, IsReservedName);
        row.yExpression = ConvertVersion4Expression(row.yExpression, IsReservedName);
      }
}

// The conversion of a circuit read from a 4.00 file. The circuit is first prepared as a
// compile would (its .define and .param texts read) so that attribute texts can be
// expanded; when that fails, only the at signs and passive values are converted.
void ConvertVersion4Circuit(CCirDoc& circuit, CG2DDoc* doc) {
  MakeCurrent(circuit);
  CircuitCompileData& data = CompileDataOf(circuit);
  // The global expansion pointer is borrowed for the conversion and put back below, so a circuit
  // that was current for expansion stays so.
  ExpansionCircuit* const current = std::exchange(Expansion().g_currentCircuitDoc, &data.expansion);
  if (PrepareCircuit(data.compile, false, 0) == kMsgOk) ConvertPreparedVersion4Circuit(circuit, data, doc);
  // Runs after a failed preparation too, since that may have left partly built data behind.
  ResetDerivedData(data.compile, 999);
  ClearCurrentCircuit();
  Expansion().g_currentCircuitDoc = current;
  int models = 0;
  for (CircuitElement& e : circuit.circuit.elements) {
    const int type = e.ElectricalType();
    if (e.kind != kElementPart || !IsValidElectricalType(type)) continue;
    const ElectricalTypeEntry& entry = ElectricalTypeTable[type];
    // Just the first default attribute of the part is stripped: "10@K" becomes "10K". A part
    // without that attribute skips this step but still goes to ConvertOldPassiveValue.
    if (AttributeRecord* main = FindAttribute(&e, entry.defaultAttributes[0])) std::erase(main->value, '@');
    // Types without a model, or with a model type outside the table, pass an empty keyword instead
    // of indexing the table.
    const char* keyword = entry.modelType >= 0 && entry.modelType < kModelTypeCount ? ModelTypeTable[entry.modelType].keyword : "";
    ConvertOldPassiveValue(circuit, e, models, keyword);
  }
}

}  // namespace

// Each step runs only if the ones before succeeded, so the first error is the one returned. The
// order is the file layout and cannot be changed without making existing files unreadable.
MessageId SerializeOldCircuitSections(CCirDoc& circuit, CircuitFile& file) {
  AnalysisDocumentForOldSections holder(file);
  CG2DDoc& doc = *holder.doc;
  MessageId result = SerializeOldGridTexts(circuit, file);
  if (!result) result = SerializeLimitTexts(file, doc);
  // This early end comes before the other sections, so the document keeps the values it had for
  // them.
  if (result == kMsgSilent) return kMsgOk;
  if (!result && file.fileVersion == 0x40000 && !file.Writing()) return ReadVersion4Sections(file, doc);
  if (!result) result = SerializeOptionWords(file, doc);
  if (!result) result = SerializeMonitors(file, doc);
  if (!result) result = SerializeMonteCarlo(file, doc);
  if (!result) result = SerializeFftRanges(file, doc);
  if (!result) result = SerializeOldStepping(file, doc);
  if (!result) result = SerializeAnalysisObjects(file, doc);
  if (!result) result = SerializeOldOptimizer(file, doc);
  if (!result) result = SerializePlacements(file, circuit, doc);
  if (!result) result = SerializeWindowFonts(file, circuit, doc);
  if (!result) result = SerializeOldSchematicBlocks(circuit, file);
  return result;
}

// The components come first, as in the file, followed by the other sections. The upgrades wait
// until everything is read, and an error returns before them, leaving the circuit partly filled.
MessageId ReadOldCircuitFormat(CircuitFile& file) {
  CCirDoc& circuit = *file.document;
  MessageId result = ReadOldCircuitComponents(circuit, file);
  if (!result) result = SerializeOldCircuitSections(circuit, file);
  if (result) return result;
  RecountPartNames(circuit.circuit);
  UpgradeCircuitAfterRead(circuit, file.fileVersion);
  // Asks for the file's own analysis document. If there was none, the sections went into a
  // temporary one that is gone by now, and there is nothing to upgrade.
  if (CG2DDoc* doc = AnalysisDocumentOfFile(file)) {
    UpgradeAnalysisDataAfterRead(*doc, file.fileVersion, file.loadFlags);
    // Runs over every limits kind, not just the three in the old file, so a kind the file knows
    // nothing of, or gave no rows, also gets its default rows.
    for (int kind = 0; kind < kLimitsKindCount; ++kind)
      if (doc->limits.kinds[static_cast<std::size_t>(kind)].rows.empty()) doc->AddDefaultLimitsRows(kind);
  }
  if (file.fileVersion == 0x40000) ConvertVersion4Circuit(circuit, AnalysisDocumentOfFile(file));
  // A file without any page still gives a circuit with one schematic page.
  if (circuit.circuit.pages.empty()) circuit.AddPage(kPageSchematic, "Page 1");
  return kMsgOk;
}

MessageId SaveCircuitFileOldFormat(CCirDoc& circuit, const std::string& path) {
  // An empty path counts as success with nothing written.
  if (path.empty()) return kMsgOk;
  CircuitFileOps& ops = CircuitFileOperations();
  if (!ops.canWrite(path)) {
    SetLastErrorText(path);
    ReportMessage("PE", nullptr, kMsgAccessDenied, path.c_str());
    return kMsgAlreadyReported;
  }
  // The grid texts carry their node numbers: the numbering must be current.
  RenumberNodesIfDirty(circuit.circuit, true);
  CircuitFile file;
  // The file is written beside the target under a temporary name, so a failed save leaves the
  // existing circuit file untouched.
  const std::string tempPath = path + "$$TEMP$$";
  MessageId result = file.Create(tempPath);
  if (result) SetLastErrorText(path);
  if (!result) {
    AddRecentFile(path);
    // Version and document must be set before the first section is written: SerializeWindowFonts,
    // for one, decides by the version whether the object fonts belong in the file.
    file.fileVersion = kOldFormatVersion;
    file.document = &circuit;
    file.fileName = path;
    WriteOldCircuitHeader(file);
    WriteOldCircuitComponents(circuit, file);
    SerializeOldCircuitSections(circuit, file);
  }
  // The file is closed on each path from here, and an error while closing counts only if creating
  // the file had succeeded, so the earlier error is the one reported.
  const MessageId closed = file.Close();
  if (!result) result = closed;
  if (result) {
    ReportMessage("PE", nullptr, result, path.c_str());
    // The message has been shown, and this result tells callers so, in place of the error itself.
    return kMsgAlreadyReported;
  }
  return ReplaceFileWithBackup(path, tempPath);
}

// Returns a reference to a static inside the function, so callers can assign through it, and the
// value exists at the first call even during static initialization.
int& LastOldVersionChoice() {
  static int choice = kSaveAsQv5Version1;
  return choice;
}

namespace {
// The registration happens while this constant is initialized; SaveCircuitAsOldVersion mentions
// the constant so that it counts as used.
const bool kChoiceReset = RegisterStateReset([] { LastOldVersionChoice() = kSaveAsQv5Version1; });
}  // namespace

MessageId SaveCircuitAsOldVersion(CCirDoc& circuit, const std::string& path, int choice) {
  (void)kChoiceReset;
  std::int32_t version = 0;
  // An unknown choice returns success before anything is changed, so neither the remembered choice
  // nor the document is touched.
  switch (choice) {
    case kSaveAsQv5Version1: version = kOldFormatVersion; break;
    case kSaveAsQv5Version2: version = 0x50014; break;
    case kSaveAsQv6: version = 0x60000; break;
    case kSaveAsQv7: version = 0x70000; break;
    default: return kMsgOk;
  }
  // The document stays as it was: the merge of the text pages only replaces page records
  // (their texts are shared, not changed), so the saved records are put back afterwards.
  const std::vector<CircuitPage> pages = circuit.circuit.pages;
  // The panes are saved along with the pages, and both are put back whatever the save returns, so
  // a failed save also leaves the circuit with its own pages.
  SchematicPane panes[4];
  std::copy(std::begin(circuit.panes), std::end(circuit.panes), panes);
  // Remembered before the save, so the choice stays even if writing the file fails.
  LastOldVersionChoice() = choice;
  MergeTextPagesForOldFormat(circuit);
  const MessageId result = version == kOldFormatVersion ? SaveCircuitFileOldFormat(circuit, path)
                                                        : SaveCircuitFile(circuit, path, version);
  circuit.circuit.pages = pages;
  std::copy(std::begin(panes), std::end(panes), circuit.panes);
  return result;
}

void InstallOldCircuitFormat() { SetOldCircuitFormatReader(ReadOldCircuitFormat); }

}  // namespace qv
