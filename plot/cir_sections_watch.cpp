/*
 * Moves the watch window settings and the breakpoints of each analysis kind to and from the
 * circuit file. Both are lists addressed by index: the writers leave out empty items but keep the
 * numbers, and the readers grow the lists to the index they meet. The file version sets the
 * layout, with nothing before 7.00, three kinds in version 7 and more from 8.00. An Analysis line
 * must come before the keys of a kind, because the readers use it to choose where values go.
 */
#include "plot/cir_sections_watch.h"

#include <string>

#include "circuit/cir_doc.h"
#include "circuit/cir_value_names.h"
#include "circuit/circuit_file.h"
#include "core/key_writers.h"
#include "core/text_utils.h"
#include "plot/cir_sections_common.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// The index of an indexed key of the name ("EXPR[3]" of "EXPR"), or -1.
int IndexOfKey(const std::string& key, const char* name) {
  // The character after the name must be a bracket, so a longer key such as EXPRPERCENTWIDTH,
  // which has a P there, is not taken for EXPR. The length is tested before that character is
  // read. The upper limit also bounds how far StoreAt can grow a list.
  int index = 0;
  if (ParseIndexedKey(key, name, index) != 0 || key.size() <= std::string_view(name).size()) return -1;
  if (key[std::string_view(name).size()] != '[') return -1;
  return index >= 0 && index < kMaxIndexedListEntries ? index : -1;
}

// Grows the list as needed and fills the gap with empty values: storing at index 4 in a list of
// two makes five items, with 2 and 3 empty. The index must not be negative.
template <class T>
void StoreAt(std::vector<T>& list, int index, T value) {
  if (static_cast<int>(list.size()) <= index) list.resize(static_cast<std::size_t>(index) + 1);
  list[static_cast<std::size_t>(index)] = std::move(value);
}

// Empty expressions write no line, so those at the end of the list are not there again after
// reading.
void WriteWatchExpressions(CircuitFile& file, const AnalysisKindLimits& k) {
  for (std::size_t i = 0; i < k.watchExpressions.size(); ++i)
    if (!k.watchExpressions[i].empty()) WriteKeyIndexed(file, "Expr", static_cast<int>(i), k.watchExpressions[i]);
  WriteKeyInt(file, "ExprPercentWidth", k.watch.exprPercentWidth);
}

MessageId WriteWatch(CircuitFile& file, CG2DDoc& doc) {
  const std::int32_t v = file.fileVersion;
  if (v < 0x70000) return file.error;
  if (v < 0x80000) {
    WriteSectionHeader(file, "Watch");
    // Version 7 has one format for all kinds, and that of kind 0 stands for them. It gets a
    // section without an Analysis line, which is how ReadWatch tells it from a kind's own format.
    WriteNumberFormatKey(file, v, "Format", doc.limits.kinds[0].watch.format.specifier);
    for (int kind = 0; kind < 3; ++kind) {
      WriteSectionHeader(file, "Watch");
      WriteKeyAnalysisName(file, kind);
      WriteWatchExpressions(file, doc.limits.kinds[static_cast<std::size_t>(kind)]);
    }
    return file.error;
  }
  for (int kind = 0; kind < kLimitsKindCount; ++kind) {
    const AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
    // From 8.00 kinds without limits are left out, and each section carries its own format.
    if (!k.present) continue;
    WriteSectionHeader(file, "Watch");
    WriteKeyAnalysisName(file, kind);
    WriteNumberFormatKey(file, v, "Format", k.watch.format.specifier);
    WriteWatchExpressions(file, k);
    // Flags that are off and placements of zero length write no line; on reading, the document
    // then keeps the values it has.
    if (k.watch.shown) WriteKeyBool(file, "ShowWin", true);
    if (k.watch.placement.length) WriteKeyPlacement(file, "Window Placement", k.watch.placement);
    if (k.watch.shownInProbe) WriteKeyBool(file, "ShowWin Probe", true);
    if (k.watch.placementInProbe.length)
      WriteKeyPlacement(file, "Window Placement Probe", k.watch.placementInProbe);
  }
  return file.error;
}

MessageId ReadWatch(CircuitFile& file, CG2DDoc& doc) {
  int kind = -1;
  // Kept apart from kind, which is also -1 after an unknown analysis name. A format before the
  // first Analysis line goes to every kind, while one after an unknown name is skipped.
  bool analysisSeen = false;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "ANALYSIS") {
      analysisSeen = true;
      kind = FindAnalysisKind(value);
      if (kind >= kLimitsKindCount) kind = -1;
      continue;
    }
    if (key == "FORMAT" && !analysisSeen) {
      for (AnalysisKindLimits& k : doc.limits.kinds) k.watch.format.SetSpec(value);
      continue;
    }
    if (kind < 0) continue;
    AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
    if (key == "FORMAT") k.watch.format.SetSpec(value);
    else if (key == "EXPRPERCENTWIDTH") {
      // A width outside 1 to 100 becomes 80, which covers 0, 150 and text that is no number.
      const int percent = std::atoi(value.c_str());
      k.watch.exprPercentWidth = percent >= 1 && percent <= 100 ? percent : 80;
    } else if (key == "SHOWWIN") k.watch.shown = IsTrueText(value) ? 1 : 0;
    else if (key == "SHOWWIN PROBE") k.watch.shownInProbe = IsTrueText(value) ? 1 : 0;
    else if (key == "WINDOW PLACEMENT") ParsePlacementText(value, k.watch.placement);
    else if (key == "WINDOW PLACEMENT PROBE") ParsePlacementText(value, k.watch.placementInProbe);
    else if (const int index = IndexOfKey(key, "EXPR"); index >= 0) StoreAt(k.watchExpressions, index, value);
  }
  return file.error;
}

MessageId WriteBreakpoints(CircuitFile& file, CG2DDoc& doc) {
  const std::int32_t v = file.fileVersion;
  if (v < 0x70000) return file.error;
  const int kinds = v < 0x80000 ? 3 : 4;
  for (int kind = 0; kind < kinds; ++kind) {
    const AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
    // The texts and the enable flags are separate lists that may differ in length, so each access
    // below tests its own list.
    const std::size_t count = std::max(k.breakpoints.size(), k.breakpointEnabled.size());
    bool any = false;
    for (std::size_t i = 0; i < count; ++i)
      if ((i < k.breakpoints.size() && !k.breakpoints[i].empty()) ||
          (i < k.breakpointEnabled.size() && k.breakpointEnabled[i]))
        any = true;
    // A kind with no text and no flag set gets no section at all.
    if (!any) continue;
    WriteSectionHeader(file, "Breakpoint");
    WriteKeyAnalysisName(file, kind);
    for (std::size_t i = 0; i < count; ++i) {
      if (i < k.breakpoints.size() && !k.breakpoints[i].empty())
        WriteKeyIndexed(file, "BP", static_cast<int>(i), k.breakpoints[i]);
      // Only set flags are written; a breakpoint with no Check line reads as disabled.
      if (i < k.breakpointEnabled.size() && k.breakpointEnabled[i])
        WriteKeyIndexed(file, "Check", static_cast<int>(i), "True");
    }
  }
  return file.error;
}

MessageId ReadBreakpoints(CircuitFile& file, CG2DDoc& doc) {
  ForEachKindKeyLine(file, kLimitsKindCount - 1, [](int) {}, [&](int kind, const std::string& key, const std::string& value) {
    AnalysisKindLimits& k = doc.limits.kinds[static_cast<std::size_t>(kind)];
    // BP and Check lines may come in any order because each grows its own list. The flag's element
    // type is named outright since the conditional gives an int, which would not match the list.
    if (const int index = IndexOfKey(key, "BP"); index >= 0) StoreAt(k.breakpoints, index, value);
    else if (const int check = IndexOfKey(key, "CHECK"); check >= 0)
      StoreAt<std::uint8_t>(k.breakpointEnabled, check, IsTrueText(value) ? 1 : 0);
  });
  // Both lists of every kind get the larger length.
  for (AnalysisKindLimits& k : doc.limits.kinds) {
    // With BP[0] to BP[2] and Check[1] the lengths are 3 and 2, so the flags gain a third item of
    // 0.
    const std::size_t n = std::max(k.breakpoints.size(), k.breakpointEnabled.size());
    k.breakpoints.resize(n);
    k.breakpointEnabled.resize(n, 0);
  }
  return file.error;
}

}  // namespace

MessageId SerializeWatchSection(CircuitFile& file) { return SerializeAnalysisSide(file, WriteWatch, ReadWatch); }

MessageId SerializeBreakpointSection(CircuitFile& file) {
  return SerializeAnalysisSide(file, WriteBreakpoints, ReadBreakpoints);
}

void InstallWatchSections() {
  SetCircuitSectionHandler("Watch", SerializeWatchSection);
  SetCircuitSectionHandler("Breakpoint", SerializeBreakpointSection);
}

}  // namespace qv
