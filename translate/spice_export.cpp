/*
 * Turns a schematic into a SPICE text file. RunSpiceExport compiles the document and passes it to
 * ExportSchematicToSpice, which names parts and nodes, converts the models, has WriteSpiceText
 * gather the output lines, then sorts them and writes the file. Settings and gathered lines are
 * shared through SpiceExport(), so each export resets that state first and clears the lines at its
 * end. The order matters: names must exist before the element lines that use them, and sorting
 * needs the complete list and the final lastScope.
 */
#include "translate/spice_export.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "circuit/cct_doc.h"
#include "circuit/electrical_types.h"
#include "core/clock_text.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/options_table.h"
#include "plot/g2d_doc.h"
#include "translate/spice_export_settings.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

constexpr MessageId kMsgCannotCreateFile = 19632;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for non-ASCII text.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The characters before which an expression in braces may be folded. WriteFoldedLine adds two
// exceptions of its own: the sign of an exponent and the second star of "**".
bool IsOperator(char c) { return std::strchr("+-*/^=<>!&|,()", c) != nullptr; }

// The .SUBCKT blocks of the circuit's text pages, copied as they stand: each a group of
// its own after the last used.
void CopyTextPageSubcircuits(SpiceExportJob& job, int& group) {
  bool copied = false;
  for (const CircuitPage& page : job.document->circuit.pages) {
    if (page.type != kPageText || !page.text) continue;
    // The depth starts again at zero on each page, so a block left open on one page does not draw
    // in the text of the next.
    int depth = 0;
    for (int i = 0; i < page.text->LineCount(); ++i) {
      std::string line(page.text->Line(i));
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      // The statement tests use the trimmed copy, while the untrimmed line is what gets written,
      // so the indentation of the source survives.
      std::string trimmed = line;
      TrimSpace(trimmed);
      // A "+LABEL" continuation keeps its label apart from the mark.
      if (trimmed.size() > 1 && trimmed[0] == '+' && std::isalpha(static_cast<unsigned char>(trimmed[1])))
        line.insert(line.find('+') + 1, " ");
      if (job.dialect == kDialectSpice2G) line = Upper(line);
      const bool starts = StartsWithNoCase(trimmed, ".SUBCKT");
      const bool ends = StartsWithNoCase(trimmed, ".ENDS");
      if (depth == 0 && !starts) continue;
      if (depth == 0) {
        // The group number is the caller's variable, so the count carries on after this function.
        // With a last scope of 3, two blocks get groups 4 and 5, and WriteOpampSubcircuits is then
        // handed 5.
        ++group;
        // Clearing the active mark keeps a line out of both the sorting and the folding, so the
        // statements inside a copied block stay in their order.
        AppendOutputLine(group, "*\n").active = 0;
      }
      if (starts) ++depth;
      AppendOutputLine(group, "%s\n", line.c_str()).active = 0;
      // Only the .ENDS that brings the depth back to zero closes the block. A .SUBCKT nested in
      // another raises the depth to 2, and its .ENDS lowers it to 1, so copying goes on to the
      // outer .ENDS.
      if (ends && --depth == 0) {
        AppendOutputLine(group, "*\n");
        copied = true;
      }
    }
  }
  if (copied) AppendOutputLine(group, "\n").active = 0;
}

// Gathers the text in file order and stops at the first step that fails; the lines added up to
// then stay in the list. The circuit's own lines all go to group 1.
MessageId WriteSpiceText(SpiceExportJob& job) {
  SpiceExportSettings& s = SpiceExport();
  const bool subckt = s.makeSubckt != 0;
  AppendOutputLine(1, "%s %s\n", s.sourceText.c_str(), ExportAnalysisTitle(s.runAnalyses, subckt));
  char stamp[101] = "";
  FormatDateTimeStamp(stamp, false, sizeof stamp);
  if (stamp[0]) AppendOutputLine(1, "* %s\n", stamp);
  AppendOutputLine(1, "* Converted From Quasivolt Source file to %s\n", SpiceExportDialectName(job.dialect));
  AppendOutputLine(1, "*\n");
  if (!job.data->expansion.arrays.empty()) AppendOutputLine(1, "* Error: .Array are is supported by spice.\n");
  WriteParamStatements(job, 0);
  WriteParamStatements(job, 1);
  if (subckt) {
    std::vector<std::string> names;
    std::string word;
    // The blank added at the end makes the last name complete like the others. "IN, OUT" gives IN
    // at the comma, nothing at the blank after it because the word is empty, and OUT at the added
    // blank.
    for (char c : s.subcktPins + " ") {
      if (c == ' ' || c == ',' || c == '\t') {
        if (!word.empty()) names.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    // The component is made before the .SUBCKT line is added, so a failure here leaves no open
    // .SUBCKT in the output.
    if (MessageId r = MakeSubcktComponent(job, s.subcktName, names)) return r;
    std::string pins;
    for (const std::string& name : names) pins += name + " ";
    AppendOutputLine(1, ".SUBCKT %s %s\n", s.subcktName.c_str(), pins.c_str());
  }
  if (MessageId r = WriteElementLines(job, 1)) return r;
  if (!subckt) AppendOutputLine(1, "*\n");
  WriteModelStatements(job, 1);
  if (subckt) AppendOutputLine(1, ".ENDS %s\n*\n", s.subcktName.c_str());
  if (MessageId r = WriteSubcircuitBodies(job)) return r;
  if (MessageId r = WriteControlStatements(job, s.optionsLine != 0, subckt)) return r;
  if (!subckt && (job.dialect == kDialectPSpice || job.dialect == kDialectSpice3)) AppendOutputLine(1, ".PROBE\n");
  if (s.report) {
    AppendOutputLine(1, "***  Parts Count\n");
    for (int type = 1; type < kElectricalTypeCount; ++type) {
      const ElectricalTypeEntry& row = ElectricalTypeTable[type];
      // The format pads and cuts the type name to 16 characters, which keeps the counts in one
      // column.
      if (row.partCount != 0 && row.pinNameBase != kPinNamesLettered)
        AppendOutputLine(1, "** %-16.16s %d\n", row.typeName, row.partCount);
    }
  }
  // A subcircuit export already closed its text with .ENDS and is not a complete circuit, so it
  // gets no .END.
  if (!subckt) AppendOutputLine(1, ".END\n");
  return kMsgOk;
}

// Builds the whole text in memory first and then writes it in one step. Failure to open and
// failure to write are both reported here, so the caller gets kMsgAlreadyReported.
MessageId WriteSpiceFile(int dialect, const std::string& path) {
  SpiceExportSettings& s = SpiceExport();
  std::string out;
  const std::vector<OutputLine>& lines = s.outputLines;
  // SPICE takes the first line of a file as its title, whatever it holds. It is therefore written
  // apart from the loop below, which starts at index 1, and is never folded.
  out += lines.empty() || lines.front().text.empty() ? std::string("\n***") : lines.front().text;
  // The function is defined directly after the title, ahead of the lines that may call it.
  if (s.usesPower) out += ".func POWER(x,y) {{x}**{y}}\n";
  const int width = OptionsGlobals().values.WIDTH;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const OutputLine& line = lines[i];
    if (line.text.empty()) out += "---- **** ERROR NULL string ----\n";
    else if (!line.active) out += line.text;
    else WriteFoldedLine(out, line.text, width, dialect == kDialectSpice2G);
  }
  out += ";$SpiceType=" + std::string(SpiceExportDialectName(dialect)) + "\n";
  // Binary mode keeps the line ends as the "\n" built above; text mode would change them on
  // Windows.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    ReportMessage("PE", nullptr, kMsgCannotCreateFile, path.c_str());
    return kMsgAlreadyReported;
  }
  file << out;
  // Closing explicitly flushes the buffer, so an error such as a full disk shows in the stream
  // state tested next. The destructor would flush too, but its failure could not be seen.
  file.close();
  if (!file) {
    ReportMessage("PE", nullptr, kMsgCannotCreateFile, path.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

MessageId ExportSchematicToSpice(CCTDoc& document, CircuitCompileData& data, const std::string& outputPath) {
  SpiceExportSettings& s = SpiceExport();
  s.nextNameNumber = 0;
  s.usesPower = false;
  s.sourceText = document.PathName();
  s.outputPath = outputPath;
  s.runAnalyses = s.analyses;
  // This value holds if the text fails before WriteSubcircuitBodies sets the real one; the sort
  // then covers groups 0 and 1.
  s.lastScope = 1;
  s.outputLines.clear();
  SpiceExportJob job;
  job.document = &document;
  job.data = &data;
  // The pointer is null when the document has no analysis document of this class. The analysis
  // writers test for that.
  job.analysis = dynamic_cast<CG2DDoc*>(document.analysisDocument);
  job.dialect = s.dialect;
  AssignSpicePartNames(job);
  PrepareScopeNodeNames(job);
  MessageId result = ConvertModelTableForDialect(job);
  if (result == kMsgOk) result = WriteSpiceText(job);
  if (result != kMsgOk && result != kMsgAlreadyReported) ReportMessage("dE", &document, result);
  SortOutputLines();
  // The file is written even when an earlier step failed, with the lines gathered so far. The
  // return value still tells of the failure.
  const MessageId written = WriteSpiceFile(job.dialect, outputPath);
  s.outputLines.clear();
  // The marks in the model table belong to one export; clearing them lets the next one start with
  // every model unmarked.
  for (ModelEntry& row : data.models.modelTable) row.exportMark = 0;
  if (result == kMsgOk && written == kMsgOk) {
    if (s.makeSubckt) s.subcktWritten = 1;
  }
  return result != kMsgOk ? kMsgAlreadyReported : written;
}

}  // namespace

// Only a mask with exactly one of the known bits gets its own title. Transient plus AC is 3 and
// falls to the default, as does 0.
const char* ExportAnalysisTitle(int analyses, bool subcircuit) {
  if (subcircuit) return "";
  switch (analyses) {
    case 1: return "Transient Analysis";
    case 2: return "AC Analysis";
    case 4: return "DC Analysis";
    case 8: return "Transfer Function";
    case 0x10: return "Sensitivity Analysis";
    default: return "Multiple Analysis";
  }
}

MessageId WriteSubcircuitBodies(SpiceExportJob& job) {
  if (MessageId r = WriteScopeBodies(job)) return r;
  // Numbering starts from the last scope of the expansion, and at least from 1, so added blocks
  // never share a group with the circuit or a macro body.
  int group = std::max(1, job.data->expansion.LastScope());
  CopyTextPageSubcircuits(job, group);
  if (MessageId r = WriteOpampSubcircuits(job, group)) return r;
  // SortOutputLines uses this as its upper limit, so it is set once all groups have been given
  // out.
  SpiceExport().lastScope = group;
  return kMsgOk;
}

// Sorts only the texts and puts them back into the positions the sortable lines held. R10, a
// comment, R2 becomes R2, the comment, R10. A text with continuation lines inside it moves as one
// piece.
void SortOutputLines() {
  std::vector<OutputLine>& lines = SpiceExport().outputLines;
  const auto sortable = [](const OutputLine& l) {
    return l.active && !l.text.empty() && std::isalpha(static_cast<unsigned char>(l.text[0]));
  };
  for (int scope = 0; scope <= SpiceExport().lastScope; ++scope) {
    std::vector<std::size_t> slots;
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (lines[i].scope == scope && sortable(lines[i])) slots.push_back(i);
    std::vector<std::string> texts;
    for (std::size_t i : slots) texts.push_back(std::move(lines[i].text));
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return CompareNatural(a.c_str(), b.c_str()) < 0; });
    for (std::size_t k = 0; k < slots.size(); ++k) lines[slots[k]].text = std::move(texts[k]);
  }
}

// A text may hold several lines. If none of them reaches the width, it is written unchanged;
// otherwise the whole text goes through the folding loop. A width of 4 or less turns folding off,
// as the continuation mark and its blank already take two columns.
void WriteFoldedLine(std::string& out, std::string_view line, int width, bool spice2g) {
  std::string text(line);
  if (spice2g) text = Upper(text);
  const char mark = !text.empty() && text[0] == '*' ? '*' : '+';
  bool longLine = false;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // A line exactly as long as the width counts as too long: at width 80, 79 characters still
    // pass.
    if (static_cast<int>(end - start) >= width) longLine = true;
    start = end + 1;
  }
  if (!longLine || width <= 4) {
    out += text;
    return;
  }
  // A line folds at a blank, or inside braces (an expression, where blanks do not count)
  // before an operator; never inside a name or a number, which would become two words.
  std::size_t pieceStart = 0, lastBlank = std::string::npos, lastOperator = std::string::npos;
  bool first = true, quoted = false, noFold = false;
  int column = 0, braces = 0;
  const auto emit = [&](std::string_view piece) {
    if (!first) (out += '\n') += std::string(1, mark) + " ";
    out += piece;
    first = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A line break inside the text starts a new line by itself, so the column and the remembered
    // fold places before it no longer apply. The break stays part of the current piece.
    if (c == '\n') {
      column = 0;
      lastBlank = lastOperator = std::string::npos;
      continue;
    }
    // Text after ";" is a comment, and a "+" line would bring its tail back as circuit text. The
    // flag stays set to the end of the text.
    if (c == ';') noFold = true;
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '{') ++braces;
    if (!quoted && c == '}' && braces > 0) --braces;
    // The sign in "1E-3" is no fold place, since a break there would split the number. The second
    // star of "**" is none either, so the power operator stays whole and can only be folded before
    // its first star.
    if (c == ' ' || c == '\t') lastBlank = i;
    else if (braces > 0 && IsOperator(c) && !(i > 0 && (text[i - 1] == 'E' || text[i - 1] == 'e')) &&
             !(c == '*' && i > 0 && text[i - 1] == '*'))
      lastOperator = i;
    ++column;
    // Pieces after the first have two columns less, taken by the mark and its blank. At width 10,
    // "R1 A B 10000K" reaches the limit at its tenth character, is cut at the blank after B and
    // goes on as "+ 10000K".
    if (column < width - (first ? 0 : 2) || noFold || quoted) continue;
    std::size_t cut;
    // A blank is preferred even when an operator lies nearer the limit. Both must lie beyond the
    // start of the piece, or the cut would give an empty piece.
    if (lastBlank != std::string::npos && lastBlank > pieceStart) cut = lastBlank;
    else if (lastOperator != std::string::npos && lastOperator > pieceStart) cut = lastOperator;
    else continue;  // a word longer than the width stays whole; the next blank folds it
    emit(std::string_view(text).substr(pieceStart, cut - pieceStart));
    pieceStart = cut;
    while (pieceStart < text.size() && (text[pieceStart] == ' ' || text[pieceStart] == '\t')) ++pieceStart;
    lastBlank = lastOperator = std::string::npos;
    // Counts the characters already read that belong to the new piece. Skipping blanks can move
    // pieceStart past the current character, and the minimum then makes the count 0 instead of
    // letting the unsigned subtraction wrap.
    column = static_cast<int>(i + 1 - std::min(i + 1, pieceStart));
  }
  std::string rest = text.substr(std::min(pieceStart, text.size()));
  if (!rest.empty()) emit(rest);
}

MessageId RunSpiceExport(CCTDoc& document, const std::string& outputPath) {
  if (outputPath.empty()) return kMsgAlreadyReported;
  // Without this test the export would overwrite the schematic with its own SPICE text.
  if (EqualNoCase(outputPath, document.PathName())) {
    ReportMessage("E", kMsgExportPathInUse, outputPath.c_str());
    return kMsgAlreadyReported;
  }
  SpiceExportSettings& s = SpiceExport();
  s.subcktWritten = 0;
  CircuitCompileData& data = CompileDataOf(document);
  CompileState& c = Compile();
  // Translation mode covers both the compile and the writing. From here on there is no early
  // return, so the mode is switched off and the compile released after a failure as well.
  c.g_translationMode = true;
  const int flags = kTranslateResolveModels | kTranslateExpandMacros | (s.expandSubckt ? kTranslateFinishFlattening : 0);
  MessageId result = CompileForTranslation(data.compile, nullptr, flags);
  if (result == kMsgOk) result = ExportSchematicToSpice(document, data, outputPath);
  // The scopes and nodes were built for translation only, so they are marked stale and dropped.
  // This has to wait until the file is written, because the writers read this data.
  data.compile.nodesDirty = true;
  ResetDerivedData(data.compile, kResetAll);
  ClearCurrentCircuit();
  c.g_translationMode = false;
  return result;
}

}  // namespace qv
