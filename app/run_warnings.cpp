/*
 * Carries .WARNING statements from compile to schematic, with one table per circuit document
 * holding the records and the placements of their titles. ParseWarningStatement adds records,
 * CheckRunWarnings marks those whose condition holds and captures a value, and PostRunWarnings
 * turns the marked ones into grid texts. RemoveWarningTexts has to come before the next run, since
 * a record that has fired is not checked again until its flag is cleared there. Placements outlive
 * both records and texts: clearing the records keeps them, and a text's position is saved before
 * the text is erased.
 */
#include "app/run_warnings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "analysis/limits_fields.h"
#include "app/dynamic_mode_text.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "core/state_registry.h"
#include "editor/editor_settings.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/reader/compile_document.h"
#include "plot/run_end_values.h"

namespace qv {
namespace {

constexpr MessageId kMsgMissingQuotes = 15048;
constexpr MessageId kMsgMissingExpression = 10410;
constexpr const char* kDefaultTitle = "Warning:";

std::map<const CCTDoc*, RunWarningTable>& Tables() {
  static std::map<const CCTDoc*, RunWarningTable> tables;
  return tables;
}
void ResetTables() { Tables().clear(); }
const bool g_registered = RegisterStateReset(&ResetTables);

// The plus sign counts as a blank because SPICE marks a continued line with it. The terminating
// zero matches none of these characters, so the scan stops at the end of the statement.
void SkipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '+') ++p;
}

// A quoted text at p (p on the opening quote); false when a quote is missing.
bool Quoted(const char*& p, std::string& text) {
  if (*p != '"') return false;
  // The next quote ends the text; there is no escape for a quote inside it. On failure p stays
  // where it was, and on success it stands just behind the closing quote.
  const char* end = std::strchr(p + 1, '"');
  if (!end) return false;
  text.assign(p + 1, end);
  p = end + 1;
  return true;
}

// Turns the two characters backslash and n, in either case, into a line break. A backslash before
// another character, or at the very end, is copied as it is.
std::string WithLineBreaks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'N')) {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The first comma outside parentheses, brackets and braces.
std::size_t TopLevelComma(const std::string& text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '{' || c == '[') ++depth;
    else if (c == ')' || c == '}' || c == ']') --depth;
    else if (c == ',' && depth <= 0) return i;
  }
  return std::string::npos;
}

// Finds the slot of a title or gives it one, reusing a free slot before adding a new one. It
// returns an index because growing the vector would invalidate a reference or pointer to a slot.
int SlotOfTitle(RunWarningTable& table, const std::string& title) {
  for (std::size_t i = 0; i < table.placements.size(); ++i)
    if (table.placements[i].title == title) return static_cast<int>(i);
  std::size_t index = 0;
  while (index < table.placements.size() && !table.placements[index].title.empty()) ++index;
  if (index == table.placements.size()) table.placements.emplace_back();
  WarningPlacement& slot = table.placements[index];
  slot = WarningPlacement{};
  slot.title = title;
  slot.style = DefaultObjectStyle();
  slot.style.colour = 0;
  slot.style.fillColour = 11;
  // New titles are stacked two grid rows apart by slot: slot 0 starts at row 13, slot 1 at 15,
  // slot 2 at 17.
  slot.y = 13 + 2 * static_cast<int>(index);
  return static_cast<int>(index);
}

std::string TitleOf(const RunWarning& w) { return w.title.empty() ? kDefaultTitle : w.title; }

// The dynamic modes' text is not written either, but it is not a warning.
bool IsWarningText(const GridTextRecord& t) { return (t.flags & kGridTextNotWritten) && !IsDynamicText(t.flags); }

// The warning texts leave the schematic; their placements are kept first.
bool RemoveTexts(CCirDoc& schematic, RunWarningTable& table, bool onlyStale) {
  bool removed = false;
  auto& texts = schematic.circuit.gridTexts;
  for (auto it = texts.begin(); it != texts.end();) {
    if (IsWarningText(*it) && (!onlyStale || it->created == 0)) {
      SaveWarningPlacement(table, *it);
      it = texts.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return removed;
}

const char* SweepVariable(int kind) {
  switch (kind) {
    case kLimitsTransient: return "T";
    case kLimitsAc: return "F";
    case kLimitsDc: return "DCIN";
    default: return "";
  }
}

}  // namespace

RunWarningTable& RunWarningsOf(const CCTDoc& document) { return Tables()[&document]; }

void ForgetRunWarnings(const CCTDoc& document) { Tables().erase(&document); }

MessageId ParseWarningStatement(CompileDocument& document, const char* statement, const SourceRef& source) {
  if (!document.owner || !statement) return kMsgOk;
  // Taking the smaller of the two lengths keeps p inside a statement shorter than the keyword.
  const char* p = statement + std::min<std::size_t>(std::strlen(statement), 8);  // ".WARNING"
  SkipBlanks(p);
  RunWarning warning;
  warning.source = source;
  std::string first;
  if (!Quoted(p, first)) return ReportStatementMessage(kMsgMissingQuotes, source, statement, nullptr);
  SkipBlanks(p);
  if (*p == ',') ++p;
  SkipBlanks(p);
  // A second quoted text decides what the first one was: two mean title and message, one means
  // message alone. The title is stored without line break conversion, because SaveWarningPlacement
  // takes a text's first line as its title.
  if (*p == '"') {
    std::string second;
    if (!Quoted(p, second)) return ReportStatementMessage(kMsgMissingQuotes, source, statement, nullptr);
    warning.title = first;
    warning.message = WithLineBreaks(second);
    SkipBlanks(p);
    if (*p == ',') ++p;
  } else {
    warning.message = WithLineBreaks(first);
  }
  const std::string rest = Trimmed(p);
  if (rest.empty()) return ReportStatementMessage(kMsgMissingExpression, source, statement, statement);
  const std::size_t comma = TopLevelComma(rest);
  // Without a comma the position is npos, and substr then takes the whole rest as the condition.
  warning.condition = Trimmed(rest.substr(0, comma));
  if (comma != std::string::npos) warning.valueExpression = Trimmed(rest.substr(comma + 1));
  if (warning.condition.empty()) return ReportStatementMessage(kMsgMissingExpression, source, statement, statement);
  RunWarningTable& table = RunWarningsOf(*document.owner);
  // The slot is taken after all checks have passed, so a statement that is reported as faulty
  // occupies none.
  warning.placement = SlotOfTitle(table, TitleOf(warning));
  // A statement read again (the same place) replaces its record.
  for (RunWarning& w : table.records)
    if (w.source.kind == source.kind && w.source.line == source.line && w.source.page == source.page &&
        w.source.reference == source.reference && w.source.scope == source.scope) {
      // Replacing the whole record also resets its fired flag and value.
      w = warning;
      return kMsgOk;
    }
  table.records.push_back(std::move(warning));
  return kMsgOk;
}

// Drops the records but keeps the placements, so a recompiled circuit finds its titles where they
// stood.
void ClearRunWarnings(CCTDoc& document) {
  const auto it = Tables().find(&document);
  if (it != Tables().end()) it->second.records.clear();
}

void RemoveWarningTexts(CCTDoc& document) {
  const auto it = Tables().find(&document);
  if (it == Tables().end()) return;
  // The flags are cleared for every kind of circuit; just a schematic has texts to remove as well.
  for (RunWarning& w : it->second.records) w.fired = false;
  if (auto* schematic = dynamic_cast<CCirDoc*>(&document)) {
    if (RemoveTexts(*schematic, it->second, false)) schematic->circuit.renumberNeeded = true;
  }
}

// Records the first point at which each condition holds, with the value there. A condition that
// cannot be evaluated counts as not holding, and the return value is kMsgOk either way.
MessageId CheckRunWarnings(CCTDoc& document, int analysisKind) {
  const auto it = Tables().find(&document);
  if (it == Tables().end()) return kMsgOk;
  for (RunWarning& w : it->second.records) {
    if (w.fired) continue;
    double holds = 0.0;
    if (!EvaluateAtRunEnd(w.condition, analysisKind, holds) || holds == 0.0) continue;
    w.fired = true;
    const std::string variable = w.valueExpression.empty() ? SweepVariable(analysisKind) : w.valueExpression;
    w.value = 0.0;
    if (!variable.empty()) EvaluateAtRunEnd(variable, analysisKind, w.value);
  }
  return kMsgOk;
}

// Expects the analysis kind that CheckRunWarnings was given, because the variable name printed
// beside the stored value is worked out again from it.
bool PostRunWarnings(CCTDoc& document, int analysisKind) {
  auto* schematic = dynamic_cast<CCirDoc*>(&document);
  const auto found = Tables().find(&document);
  if (!schematic || found == Tables().end()) return false;
  RunWarningTable& table = found->second;
  auto& texts = schematic->circuit.gridTexts;
  // "created" 0 marks a text not refreshed by this posting.
  for (GridTextRecord& t : texts)
    if (IsWarningText(t)) t.created = 0;
  bool changed = false;
  for (const RunWarning& w : table.records) {
    if (!w.fired) continue;
    const std::string titleLine = TitleOf(w) + "\r\n";
    const std::string variable = w.valueExpression.empty() ? SweepVariable(analysisKind) : w.valueExpression;
    char number[64];
    EditorPrefs().formulaFormat.FormatValue(number, sizeof number, w.value, 0, 0);
    std::string value = Trimmed(number).substr(0, 50);
    const std::string line = w.message + " at " + variable + "=" + value;
    GridTextRecord* text = nullptr;
    for (GridTextRecord& t : texts)
      if (IsWarningText(t) && t.text.compare(0, titleLine.size(), titleLine) == 0) text = &t;
    if (text) {
      // The first warning of this posting cuts the old text back to its title; later ones with the
      // same title find created at 1 and append. Two fired warnings titled Hot thus give one text
      // of three lines, and the lines of the previous posting are gone.
      if (text->created == 0) text->text = TitleOf(w);
      text->text += "\r\n" + line;
      text->created = 1;
    } else {
      GridTextRecord record;
      const WarningPlacement* slot = w.placement >= 0 && w.placement < static_cast<int>(table.placements.size())
                                         ? &table.placements[static_cast<std::size_t>(w.placement)]
                                         : nullptr;
      record.flags = kGridTextNotWritten;
      record.x = slot ? slot->x : 12;
      record.y = slot ? slot->y : 13;
      if (slot) {
        record.style = slot->style;
        record.font = slot->font;
      }
      record.text = titleLine + line;
      record.created = 1;
      texts.push_front(std::move(record));
    }
    changed = true;
  }
  // Texts still marked 0 belong to titles that did not fire this time. The call stands left of the
  // || so that it runs even when something has already changed.
  changed = RemoveTexts(*schematic, table, true) || changed;
  return changed;
}

// Files the text under its first line, making a slot if the title has none. A text without a
// carriage return has no title line and is ignored.
void SaveWarningPlacement(RunWarningTable& table, const GridTextRecord& text) {
  const std::size_t cr = text.text.find('\r');
  if (cr == std::string::npos) return;
  const std::string title = text.text.substr(0, cr);
  const int index = SlotOfTitle(table, title);
  WarningPlacement& slot = table.placements[static_cast<std::size_t>(index)];
  slot.x = text.x;
  slot.y = text.y;
  slot.style = text.style;
  slot.font = text.font;
}

}  // namespace qv
