/*
 * Converts the optimizer settings of a circuit's analysis document to and from key lines. Writing
 * gives one section with the number format and then a section per analysis kind; reading handles
 * one section per call and fills the same data, so both sides must agree on key names and row
 * numbers. The Analysis line steers reading: it picks the block that the following keys go to, and
 * keys before it, apart from the format, are dropped.
 */
#include "plot/cir_sections_optimize.h"

#include <cctype>
#include <string>

#include "circuit/cir_doc.h"
#include "circuit/cir_value_names.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/text_utils.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// The major version stands above the low 16 bits, so 0x70000 is 7.00 and a plain integer
// comparison orders versions.
constexpr std::int32_t kVersion70 = 0x70000;
constexpr std::int32_t kVersion80 = 0x80000;
// Rows the reader keeps: the search takes 20 Find rows; a file naming row 999999 must not
// make the reader allocate a million rows.
constexpr int kMaxRowIndex = 99;

// Null when the file has no circuit document or its analysis document is not a CG2DDoc; the caller
// must test for it.
CG2DDoc* AnalysisOf(CircuitFile& file) {
  if (!file.document) return nullptr;
  return dynamic_cast<CG2DDoc*>(file.document->analysisDocument);
}

// An empty text writes no line, but later rows keep their own index, so a gap does not shift them
// on reading.
void WriteIndexedIfGiven(CircuitFile& file, const char* key, int index, const std::string& text) {
  if (!text.empty()) WriteKeyIndexed(file, key, index, text);
}

void WriteBlock(CircuitFile& file, int kind, const OptimizerBlock& block) {
  WriteSectionHeader(file, "Optimize");
  WriteKeyAnalysisName(file, kind);
  for (std::size_t i = 0; i < block.findRows.size(); ++i) {
    const FindRow& row = block.findRows[i];
    const int index = static_cast<int>(i);
    WriteIndexedIfGiven(file, "Find", index, row.parameter);
    WriteIndexedIfGiven(file, "Low", index, row.lowText);
    WriteIndexedIfGiven(file, "High", index, row.highText);
    WriteIndexedIfGiven(file, "Step", index, row.stepText);
  }
  for (int j = 0; j < kOptimizerConstraints; ++j)
    WriteIndexedIfGiven(file, "Constraint", j, block.constraints[static_cast<std::size_t>(j)]);
  for (std::size_t i = 0; i < block.thatRows.size(); ++i) {
    const ThatRow& row = block.thatRows[i];
    const int index = static_cast<int>(i);
    if (const char* type = ThatTypeName(row.type)) WriteKeyIndexed(file, "That", index, type);
    WriteIndexedIfGiven(file, "Function", index, row.function);
    WriteIndexedIfGiven(file, "To", index, row.toText);
  }
  if (const char* method = OptimizerMethodName(block.method)) WriteKeyValue(file, "Method", method);
  else WriteKeyValue(file, "Method", "");
  if (file.fileVersion >= kVersion80) WriteKeyBool(file, "Update_Plot", block.updatePlot != 0);
}

MessageId WriteOptimize(CircuitFile& file, const OptimizerData& data) {
  if (file.fileVersion < kVersion70) return file.error;
  WriteSectionHeader(file, "Optimize");
  WriteNumberFormatKey(file, file.fileVersion, "Format", data.format.specifier);
  // Version 7 files carry kinds 0 to 2 whether used or not; from 8.00 the whole range is gone
  // through and unused kinds are skipped.
  const int lastKind = file.fileVersion >= kVersion80 ? kOptimizerKindCount - 1 : 2;
  for (int kind = 0; kind <= lastKind; ++kind) {
    const std::size_t k = static_cast<std::size_t>(kind);
    if (file.fileVersion >= kVersion80 && data.used[k] == 0) continue;
    WriteBlock(file, kind, data.blocks[k]);
  }
  return file.error;
}

// "NAME[digits]" exactly: the index, else -1.
int IndexOfKey(const std::string& key, std::string_view name) {
  // The shortest match has one digit: for TO that is TO[0], five characters. The length test comes
  // first because the later ones index into the key.
  if (key.size() < name.size() + 3 || key.compare(0, name.size(), name) != 0 || key[name.size()] != '[' ||
      key.back() != ']')
    return -1;
  const std::string digits = key.substr(name.size() + 1, key.size() - name.size() - 2);
  // Six digits at most keep std::stoi within the range of int.
  if (digits.empty() || digits.size() > 6) return -1;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  const int index = std::stoi(digits);
  return index <= kMaxRowIndex ? index : -1;
}

void ReadKey(OptimizerBlock& block, const std::string& key, const std::string& value) {
  int i;
  if ((i = IndexOfKey(key, "THAT")) >= 0) {
    // The row is made before the type is looked up, so an unknown type name leaves a row with its
    // earlier type.
    ThatRow& row = block.GrowThat(i);
    const int type = ThatTypeFromName(value);
    if (type >= 0) row.type = type;
  } else if ((i = IndexOfKey(key, "FUNCTION")) >= 0) {
    block.GrowThat(i).function = value;
  } else if ((i = IndexOfKey(key, "TO")) >= 0) {
    block.GrowThat(i).toText = value;
  } else if (key == "UPDATE_PLOT") {
    block.updatePlot = EqualNoCase(value, "True") ? 1 : 0;
  } else if (key == "METHOD") {
    if (const std::int32_t method = OptimizerMethodFromName(value)) block.method = method;
  } else if ((i = IndexOfKey(key, "CONSTRAINT")) >= 0) {
    // IndexOfKey lets indices up to 99 through, so the fixed constraint array needs a bound of its
    // own.
    if (i < kOptimizerConstraints) block.constraints[static_cast<std::size_t>(i)] = value;
  } else if ((i = IndexOfKey(key, "FIND")) >= 0) {
    block.GrowFind(i).parameter = value;
  } else if ((i = IndexOfKey(key, "LOW")) >= 0) {
    block.GrowFind(i).lowText = value;
  } else if ((i = IndexOfKey(key, "HIGH")) >= 0) {
    block.GrowFind(i).highText = value;
  } else if ((i = IndexOfKey(key, "STEP")) >= 0) {
    block.GrowFind(i).stepText = value;
  }
}

}  // namespace

MessageId ReadOptimizeKeys(SectionFile& file, OptimizerData& data) {
  int kind = -1;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "FORMAT") {
      data.format.SetSpec(value);
    } else if (key == "ANALYSIS") {
      kind = FindAnalysisKind(value);
      // Marking the kind as used is what makes a later save in the 8.00 format write its block.
      if (kind >= 0) data.used[static_cast<std::size_t>(kind)] = 1;
    } else if (kind >= 0) {
      ReadKey(data.blocks[static_cast<std::size_t>(kind)], key, value);
    }
  }
  return file.error;
}

MessageId SerializeOptimizeSection(CircuitFile& file) {
  CG2DDoc* doc = AnalysisOf(file);
  if (!doc) return file.Writing() ? file.error : file.SkipToNextSection();
  return file.Writing() ? WriteOptimize(file, doc->optimizer) : ReadOptimizeKeys(file, doc->optimizer);
}

void InstallOptimizeSection() { SetCircuitSectionHandler("Optimize", SerializeOptimizeSection); }

}  // namespace qv
