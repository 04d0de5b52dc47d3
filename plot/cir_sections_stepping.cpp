/*
 * Moves the stepping entries and Monte Carlo options of the analysis document to and from the
 * circuit file. The file version decides which kinds and how many entries are written and whether
 * a section names its kind. Each stepping entry becomes a section of its own; on reading, the
 * Analysis line picks the kind, the Index line then picks the entry, and the remaining keys fill
 * it, so that order must hold. Settings equal to a default may be left out of the file, and the
 * readers put those defaults back.
 */
#include "plot/cir_sections_stepping.h"

#include <string>

#include "circuit/cir_doc.h"
#include "circuit/cir_value_names.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "plot/cir_sections_common.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

constexpr std::int32_t kVersion520 = 0x50014;  // 5.20
constexpr int kUserEntries = 20;
// This bit shares the option word with the distribution, which takes the two lowest bits and
// indexes the names below.
constexpr int kMonteCarloOn = 0x1000;
const char* const kDistributionNames[4] = {"", "Normal", "Linear", "Worst Case"};

// A kind without limits data counts as unused, so callers need no null test of their own.
bool KindUsed(const CG2DDoc& doc, int kind) {
  const AnalysisKindLimits* k = doc.limits.Kind(kind);
  return k && k->present;
}

// The kinds and the entries per kind a file of the version carries.
void WrittenKinds(const CG2DDoc& doc, std::int32_t version, int kinds[6], int& count, int& entries) {
  // The caller's array has six places, so kSteppingKindCount may not exceed six. From 8.00 the
  // used kinds are listed, from 6.00 kinds 0 to 2, and before that a single kind. Files before
  // 7.00 get ten entries per kind instead of twenty.
  count = 0;
  if (version >= 0x80000) {
    for (int k = 0; k < kSteppingKindCount; ++k)
      if (KindUsed(doc, k)) kinds[count++] = k;
  } else if (version >= 0x60000) {
    for (int k = 0; k < 3; ++k) kinds[count++] = k;
  } else {
    kinds[count++] = ChooseOldSteppingKind(doc);
  }
  entries = version < 0x70000 ? 10 : kUserEntries;
}

void WriteEntry(CircuitFile& file, int kind, int index, const SteppingEntry& e, bool simultaneous) {
  const std::int32_t v = file.fileVersion;
  WriteSectionHeader(file, "Stepping");
  if (v >= 0x60000) WriteKeyAnalysisName(file, kind);
  // Every version gets its "Index": without it the reader selects no entry and the
  // entry's keys would be lost.
  WriteKeyInt(file, "Index", index + 1);
  // The reader stores this for the whole kind, so one entry carrying it is enough.
  if (simultaneous) WriteKeyValue(file, "Simultaneous", "Yes");
  if (e.InUse()) WriteKeyValue(file, "Status", "On");
  if (v == kVersion520) {
    // The device code comes from the first word of the name: for a name of the form "A B", "A" is
    // looked up. A name without a blank gets no Device line.
    const std::size_t blank = e.name.find(' ');
    if (blank != std::string::npos) {
      const int type = FindModelType(e.name.substr(0, blank));
      if (type >= 0) WriteKeyInt(file, "Device", type);
    }
  }
  // Log wins when several method bits are set, and List is written only when Linear is not set
  // too.
  if (e.flags & kStepLog) WriteKeyValue(file, "Method", "Log");
  else if ((e.flags & kStepList) && !(e.flags & kStepLinear)) WriteKeyValue(file, "Method", "List");
  const std::string type = SteppingKindName(e.flags);
  if (!type.empty()) WriteKeyValue(file, "Parameter Type", type);
  const std::pair<const char*, const std::string*> texts[] = {
      {"Name", &e.name}, {"Param", &e.parameter}, {"From", &e.fromText}, {"To", &e.toText}, {"Value", &e.stepText}};
  for (const auto& [key, text] : texts)
    if (!text->empty()) WriteKeyValue(file, key, *text);
}

MessageId WriteStepping(CircuitFile& file, CG2DDoc& doc) {
  int kinds[6], count = 0, entries = 0;
  WrittenKinds(doc, file.fileVersion, kinds, count, entries);
  for (int n = 0; n < count; ++n) {
    const int kind = kinds[n];
    bool first = true;
    for (int i = 0; i < entries; ++i) {
      const SteppingEntry& e = doc.stepping.entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(i)];
      // From 7.00 untouched entries are left out. The others keep their position through Index, so
      // entries 0 and 4 are written as 1 and 5.
      if (file.fileVersion >= 0x70000 && IsNewSteppingEntry(e)) continue;
      // The flag goes with the first entry really written, which need not be entry 0.
      WriteEntry(file, kind, i, e, first && doc.stepping.simultaneous[static_cast<std::size_t>(kind)] != 0);
      first = false;
    }
  }
  return file.error;
}

// Linear, the default method, is written as no "Method" line: an entry read without one
// is Linear again.
void FinishEntry(SteppingEntry* entry) {
  // Runs whenever the reader leaves an entry: at a new Analysis line, a new Index line and the end
  // of the section. Null is allowed because no entry may have been picked yet.
  if (entry && !(entry->flags & kStepMethodBits)) entry->flags |= kStepLinear;
}

MessageId ReadStepping(CircuitFile& file, CG2DDoc& doc) {
  // WriteEntry puts no Analysis line into files before 6.00, so a 5.20 file starts at kind 0.
  // Other versions skip keys until a kind is named.
  int kind = file.fileVersion == kVersion520 ? 0 : -1;
  SteppingEntry* entry = nullptr;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "ANALYSIS") {
      kind = FindAnalysisKind(value);
      FinishEntry(entry);
      entry = nullptr;
      continue;
    }
    if (kind < 0) continue;
    if (key == "INDEX") {
      FinishEntry(entry);
      // An index outside 1 to 20 names no entry: the section's keys are skipped until the
      // next valid index (they must not overwrite entry 1).
      const int index = std::atoi(value.c_str()) - 1;
      entry = nullptr;
      if (index >= 0 && index < kUserEntries) {
        entry = &doc.stepping.entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index)];
        // The keys below only add bits, so old flags must go first or they would mix with those of
        // the file. The texts stay until a line of their own replaces them.
        entry->flags = 0;
      }
      continue;
    }
    if (!entry) continue;
    if (key == "SIMULTANEOUS") doc.stepping.simultaneous[static_cast<std::size_t>(kind)] = IsYesText(value) ? 1 : 0;
    else if (key == "DEVICE") entry->deviceCode = std::atoi(value.c_str());
    else if (key == "METHOD") {
      if (EqualNoCase(value, "Log")) entry->flags |= kStepLog;
      else if (EqualNoCase(value, "Linear")) entry->flags |= kStepLinear;
      else if (EqualNoCase(value, "List")) entry->flags |= kStepList;
    } else if (key == "PARAMETER TYPE") entry->flags |= SteppingKindFromName(value);
    else if (key == "STATUS") {
      if (EqualNoCase(value, "On")) entry->flags |= kStepEnabled;
    } else if (key == "NAME") entry->name = value;
    else if (key == "PARAM") entry->parameter = value;
    else if (key == "FROM") entry->fromText = value;
    else if (key == "TO") entry->toText = value;
    else if (key == "VALUE") entry->stepText = value;
  }
  FinishEntry(entry);
  return file.error;
}

MessageId WriteMonteCarlo(CircuitFile& file, CG2DDoc& doc) {
  const std::int32_t v = file.fileVersion;
  const int kinds = v < 0x80000 ? 3 : 4;
  for (int kind = 0; kind < kinds; ++kind) {
    if (v >= 0x80000 && !KindUsed(doc, kind)) continue;
    const std::size_t k = static_cast<std::size_t>(kind);
    const int options = doc.monteCarloOptions[k];
    WriteSectionHeader(file, "Monte Carlo Options");
    WriteKeyAnalysisName(file, kind);
    WriteKeyValue(file, "Status", (options & kMonteCarloOn) ? "On" : "Off");
    WriteKeyBool(file, "Zero Tolerance", doc.monteCarloZeroTolerance[k] != 0);
    // Distribution 0 gets no line; the reader turns the missing line into Normal.
    if (options & 3) WriteKeyValue(file, "Distribution", kDistributionNames[options & 3]);
    WriteKeyValue(file, "Number of Runs", doc.monteCarloRuns[k]);
    if (v >= 0x80000) WriteKeyValue(file, "Seed", doc.monteCarloSeed[k]);
    if (!doc.reportWhen[k].empty()) WriteKeyValue(file, "Performance", doc.reportWhen[k]);
  }
  return file.error;
}

MessageId ReadMonteCarlo(CircuitFile& file, CG2DDoc& doc) {
  ForEachKindKeyLine(file, 3, [](int) {}, [&](int kind, const std::string& key, const std::string& value) {
    const std::size_t k = static_cast<std::size_t>(kind);
    // The file's values replace the document's (a new document's defaults are set).
    if (key == "STATUS") {
      // Only the on bit changes, so Status and Distribution may come in either order.
      if (EqualNoCase(value, "On")) doc.monteCarloOptions[k] |= kMonteCarloOn;
      else doc.monteCarloOptions[k] &= ~kMonteCarloOn;
    } else if (key == "ZERO TOLERANCE") {
      doc.monteCarloZeroTolerance[k] = EqualNoCase(value, "True") ? 1 : 0;
    } else if (key == "DISTRIBUTION") {
      // The two low bits are cleared before the new number goes in: 0x1001 with "Worst Case"
      // becomes 0x1003. An unknown name changes nothing.
      for (int d = 1; d <= 3; ++d)
        if (EqualNoCase(value, kDistributionNames[d])) doc.monteCarloOptions[k] = (doc.monteCarloOptions[k] & ~3) | d;
    } else if (key == "NUMBER OF RUNS") {
      doc.monteCarloRuns[k] = value;
    } else if (key == "SEED") {
      doc.monteCarloSeed[k] = value;
    } else if (key == "PERFORMANCE") {
      doc.reportWhen[k] = value;
    }
  });
  // A kind without a distribution reads as Normal.
  for (int& options : doc.monteCarloOptions)
    if ((options & 3) == 0) options |= 1;
  return file.error;
}

}  // namespace

int ChooseOldSteppingKind(const CG2DDoc& doc) {
  // Starting at -1 lets kind 0 win even when no entry is switched on. Counts of 0, 2, 2 and 1 give
  // kind 1.
  int best = 0, bestCount = -1;
  for (int kind = 0; kind < 4; ++kind) {
    int count = 0;
    for (int i = 0; i < kUserEntries; ++i)
      if (doc.stepping.entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(i)].InUse()) ++count;
    if (count > bestCount) {
      best = kind;
      bestCount = count;
    }
  }
  return best;
}

MessageId SerializeSteppingSection(CircuitFile& file) {
  return SerializeAnalysisSide(file, WriteStepping, ReadStepping);
}

MessageId SerializeMonteCarloOptionsSection(CircuitFile& file) {
  return SerializeAnalysisSide(file, WriteMonteCarlo, ReadMonteCarlo);
}

void InstallSteppingSections() {
  // The names must equal those given to WriteSectionHeader, or the sections written would not find
  // their reader.
  SetCircuitSectionHandler("Stepping", SerializeSteppingSection);
  SetCircuitSectionHandler("Monte Carlo Options", SerializeMonteCarloOptionsSection);
}

}  // namespace qv
