/*
 * Reads [Model Selector] blocks, each a name followed by lines that pair a model name with a
 * description, and appends them to lists owned by the root. MSEL_Init creates the record,
 * MSEL_Dispatch fills it through NameLine and EntryLine, and MSEL_Close judges the number of
 * entries. MSEL_CheckAfterParse comes last, because it resolves entries against the root's models
 * and these may follow the selector in the file.
 */
#include "translate/ibis/ibis_model_selector.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"

namespace qv::ibis {
namespace {

// Two scopes live together here: names lasts for a whole root, while entryNames is emptied for
// each new selector, so different selectors may list the same model.
struct SelectorState {
  MSEL* current = nullptr;
  int keyword = kKwNone;
  // Names of this root's selectors, and the model names of the current selector's entries.
  std::unordered_set<std::string> names;
  unsigned long namesRoot = 0;
  // Maps a model name to the number of times the current selector has listed it so far.
  std::unordered_map<std::string, unsigned long> entryNames;
};
SelectorState g_selector;
void ResetSelector() { g_selector = SelectorState{}; }
const bool g_registered = RegisterStateReset(&ResetSelector);

void NameLine(MSEL& s, std::string_view value) {
  CMN_TokenList words;
  CMN_TokenizeLine(value, 1, words);
  if (!words.found) {
    IBIS_ErrorAtLine("'Model Selector' Keyword Missing name");
    return;
  }
  if (words.found > 1)
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For Keyword %s: Expecting %d", words.found, "Model Selector", 1);
  const std::string_view word = words.words[0];
  if (word.size() > 20) IBIS_ErrorAtLine("Model Selector Name Over %d Characters Long", 20);
  // The name is stored first, and the reserved and duplicate checks then use the stored form, so
  // they also cover a name that was too long.
  CMN_CopyString(s.name, word, 20);
  if (!CMN_IsNotReserved(s.name)) IBIS_ErrorAtLine("Invalid Model SelectorName (\"%s\"); Reserved Word.", s.name.c_str());
  if (g_selector.names.count(s.name)) IBIS_ErrorAtLine("Model Selector Name Previously Defined (\"%s\")", s.name.c_str());
  g_selector.names.insert(s.name);
}

void EntryLine(MSEL& s, std::string_view line) {
  CMN_TokenList words;
  CMN_TokenizeLine(line, 2, words);
  if (!words.found) {
    IBIS_ErrorAtLine("'Model Selector' Keyword: Missing model name");
    return;
  }
  // Reported, yet the entry is still added, with an empty description.
  if (words.found == 1)
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For Keyword %s: Expecting %d", 1, "Model Selector", 2);
  auto entry = std::make_unique<MSELMDL>();
  const std::string_view word = words.words[0];
  if (word.size() > 20) IBIS_ErrorAtLine("Model Name Over %d Characters Long", 20);
  CMN_CopyString(entry->modelName, word, 20);
  if (CMN_EqualNoCase(entry->modelName, "NA")) IBIS_ErrorAtLine("Invalid Model Name (\"NA\")");
  std::string_view rest = line;
  CMN_SkipSpace(rest);
  // Removes the length of the word as written, not of the stored name, which may be shorter;
  // otherwise the tail of a long name would end up in the description.
  rest.remove_prefix(word.size());
  CMN_SkipSpace(rest);
  // Name and description share 80 characters: a name of 8 leaves 72. The subtraction is unsigned
  // and relies on the cap of 20 on the name, which keeps the limit at 60 or more.
  const std::size_t limit = 80 - entry->modelName.size();
  if (rest.size() > limit) {
    const std::string text(rest);
    IBIS_ErrorAtLine("Model Descriptor string '%s' is too long, truncating to %u characters.", text.c_str(),
                     static_cast<unsigned>(limit));
  }
  entry->description.assign(rest.substr(0, limit));
  // Looking up a new name creates a zero count. The third listing of a model finds 2 here, reports
  // the repeat with that count and leaves 3; the repeated entry is still linked in.
  unsigned long& earlier = g_selector.entryNames[entry->modelName];
  if (earlier)
    IBIS_ErrorAtLineRepeated(earlier, "Model '%s'. already used in this Model Selector", entry->modelName.c_str());
  ++earlier;
  // Taken before the move empties entry. lastEntry then lets the next line be appended in file
  // order without walking the list.
  MSELMDL* raw = entry.get();
  if (s.lastEntry) s.lastEntry->next = std::move(entry);
  else s.entries = std::move(entry);
  s.lastEntry = raw;
}

}  // namespace

void MSEL_Init() {
  (void)g_registered;
  IBIS* root = IBIS_GetCurrent();
  if (!root) {
    IBIS_BugAtLine("%s:%d:MSEL_Init unable to get IBIS?", "ibis/MSEL", 1);
    return;
  }
  if (g_selector.namesRoot != root->serial) {
    g_selector.names.clear();
    g_selector.namesRoot = root->serial;
  }
  auto selector = std::make_unique<MSEL>();
  g_selector.current = selector.get();
  g_selector.entryNames.clear();
  IBIS_AddModelSelector(root, std::move(selector));
}

void MSEL_Dispatch(int lineClass, int keyword, std::string_view line) {
  if (!g_selector.current) {
    IBIS_ErrorAtLine(lineClass == kLineKeyword ? "Orphan Model Selector keyword." : "Orphan Data Line.");
    return;
  }
  MSEL& s = *g_selector.current;
  if (lineClass == kLineKeyword) {
    std::string_view value = line;
    CMN_SkipKeyword(value);
    // Stored even for an illegal keyword, so that data lines after it are reported as orphans
    // instead of joining the selector.
    g_selector.keyword = keyword;
    if (keyword != kKwModelSelector) {
      IBIS_BugAtLine("%s:%d:Illegal keyword.", "ibis/MSEL", 2);
      return;
    }
    NameLine(s, value);
  } else if (lineClass == kLineData) {
    if (g_selector.keyword != kKwModelSelector) {
      IBIS_ErrorAtLine("Orphan Data line.");
      return;
    }
    EntryLine(s, line);
  } else {
    IBIS_BugAtLine("%s:%d:Illegal line type received.", "ibis/MSEL", 3);
  }
}

// Leaves the current selector in place; MSEL_ClearCurrent is what lets go of it.
void MSEL_Close(int /*next*/) {
  const MSEL* s = g_selector.current;
  if (!s) return;
  if (!s->entries) IBIS_Error("Model Selector: '%s' has no models defined", s->name.c_str());
  else if (!s->entries->next) IBIS_Warning("Model Selector: '%s' has only one model defined", s->name.c_str());
}

int MSEL_Find(std::string_view name, MSEL* selectors) { return FindSelectorNamed(selectors, name) ? 1 : 0; }

void MSEL_CheckAfterParse(MSEL* selectors) {
  IBIS* root = IBIS_GetCurrent();
  if (!root) {
    IBIS_Bug("%s:%d:Unable to get IBIS?", "ibis/MSEL", 4);
    return;
  }
  for (MSEL* s = selectors; s; s = s->next.get()) {
    // A hit is the error case here, since a name must not denote both a model and a selector. The
    // lookup marks that model as referenced too.
    if (MDL_MarkReferenced(s->name, root->models.get()))
      IBIS_Error("'%s' is the name of a Model and a Model Selector", s->name.c_str());
    for (MSELMDL* e = s->entries.get(); e; e = e->next.get()) {
      // Reserved words such as NA do not name a model, so they are not looked up.
      if (!CMN_IsNotReserved(e->modelName)) continue;
      if (!MDL_MarkReferenced(e->modelName, root->models.get()))
        IBIS_Error("Model '%s' in Model Selector '%s' is not defined in the file", e->modelName.c_str(), s->name.c_str());
    }
  }
}

void MSEL_ClearCurrent() {
  g_selector.current = nullptr;
  g_selector.keyword = kKwNone;
}

}  // namespace qv::ibis
