/*
 * Builds the expression menu as a tree and later turns a chosen id back into an edit of the field.
 * BuildExpressionMenu appends the groups in a fixed order through one Builder, which gives each
 * inserted text the next id from kFirstVariableCommand and stores the text at the matching index
 * of menu.texts. Function names are numbered apart in menu.functions, and long lists go to
 * menu.lists under their own command ids. ExpressionMenuCommand reads these tables back, so it
 * needs the menu the ids came from or an equal copy.
 */
#include "analysis/expression_menu.h"

#include <cstring>

#include "analysis/limits_fields.h"
#include "expr/symbol_table.h"

namespace qv {
namespace {

constexpr std::size_t kMostNodeNameChars = 90;
// Bounds the quantity name and part name together; the two parentheses come on top, so an item can
// reach 97 characters.
constexpr std::size_t kMostItemChars = 95;
constexpr int kQuantityColumn = 10;
constexpr int kGlobalSettingsColumn = 16;
constexpr int kOperatorColumn = 9;
constexpr int kGlobalSettingsCategory = 10;
constexpr int kDevicePowerGroup = 24;

const char* const kCategoryTitles[10] = {"&Complex",  "&FFT",       "Ca&lculus",     "&Bessel",      "&Series",
                                         "&Miscellaneous", "B&oolean", "&Trigonometric", "&Hyperbolic",
                                         "&Logarithmic / Exponential"};

// One device quantity under Variables. Bit n of kinds stands for analysis kind n, so 0xD shows a
// group for kinds 0, 2 and 3 but not for 1 (AC).
struct QuantityGroup {
  const char* title;
  int group;       // symbol-table opcode
  int listId;      // the list dialog command
  unsigned kinds;  // analysis kinds (bits) that show it
};
// Kind bits: 1 transient, 2 AC, 4 DC, 8 distortion.
const QuantityGroup kQuantityGroups[] = {
    {"Device Voltages", 15, 205, 0xF},   {"Device Currents", 16, 206, 0xF},
    {"Device Energy", 25, 208, 0x9},     {"Device Power", 24, 209, 0xD},
    {"Device Conductance", 30, 220, 0xF}, {"Resistances", 23, 207, 0x9},
    {"Charges", 19, 210, 0x9},           {"Capacitances", 20, 211, 0x9},
    {"Fluxes", 21, 212, 0x9},            {"Inductances", 22, 213, 0x9},
    {"B Fields", 17, 214, 0x9},          {"H Fields", 18, 215, 0x9},
};

// Builds ids and texts as the items are appended.
class Builder {
 public:
  explicit Builder(ExpressionMenu& menu) : menu_(menu) {}
  // The id is taken before the text is pushed, which keeps id - kFirstVariableCommand equal to the
  // text's index: the first item gets 3500 and texts[0], the next 3501 and texts[1]. An id must
  // not be given out without pushing its text.
  ExpressionMenuItem Text(const std::string& shown, const std::string& inserted) {
    ExpressionMenuItem item;
    item.text = shown;
    item.id = kFirstVariableCommand + static_cast<int>(menu_.texts.size());
    menu_.texts.push_back(inserted);
    return item;
  }
  int NextId() const { return kFirstVariableCommand + static_cast<int>(menu_.texts.size()); }

 private:
  ExpressionMenu& menu_;
};

void BreakEvery(std::vector<ExpressionMenuItem>& items, int every) {
  // Starts at `every`, not 0, because the first item opens the first column anyway. With 10, the
  // breaks fall on items 10, 20 and so on, counted from 0.
  for (std::size_t i = every; i < items.size(); i += static_cast<std::size_t>(every)) items[i].columnBreak = true;
}

// The range test comes first so that the shift count is never negative or too large. Kind 2, for
// example, tests the bit 0x4 of contexts.
bool AppliesToKind(const SymbolEntry& e, int kind) { return kind >= 0 && kind < 16 && (e.contexts & (1u << kind)); }

// The item texts of one symbol group over the circuit's parts.
std::vector<std::string> QuantityTexts(int group, int kind, const ExpressionMenuCircuit& circuit) {
  std::vector<std::string> texts;
  for (const SymbolEntry& e : g_symbolTable) {
    if (!e.name || e.opcode != group || e.precedence != 14 || !AppliesToKind(e, kind)) continue;
    // A quantity without arguments does not depend on a part, so it is listed once by its bare
    // name.
    if (e.maxArgs <= 0) {
      texts.push_back(e.name);
      continue;
    }
    const std::size_t nameLength = std::strlen(e.name);
    // The comparison guards an unsigned subtraction: a name longer than the limit would otherwise
    // wrap round to a huge room and leave the part name uncut.
    const std::size_t room = kMostItemChars > nameLength ? kMostItemChars - nameLength : 0;
    for (const ExpressionMenuCircuit::Part& part : circuit.parts) {
      // Device power takes in each part whatever its device kinds; the other groups need at least
      // one kind bit shared by part and symbol.
      if (group != kDevicePowerGroup && !(part.deviceKinds & e.deviceKinds)) continue;
      texts.push_back(std::string(e.name) + "(" + part.name.substr(0, room) + ")");
    }
  }
  return texts;
}

// A submenu of the texts, or one "title..." item that opens the list when it is long.
void AddListSubmenu(ExpressionMenuItem& parent, ExpressionMenu& menu, Builder& builder, const std::string& title,
                    int listId, const std::vector<std::string>& texts) {
  if (texts.empty()) return;
  // With 21 texts the parent gets a single item carrying listId, and no variable ids are used up.
  // With 20 it still gets a submenu whose items are numbered by the builder.
  if (static_cast<int>(texts.size()) > kMostMenuItems) {
    ExpressionMenuItem item;
    item.text = title + "...";
    item.id = listId;
    parent.children.push_back(item);
    menu.lists.emplace_back(listId, texts);
    return;
  }
  ExpressionMenuItem sub;
  sub.text = title;
  for (const std::string& text : texts) sub.children.push_back(builder.Text(text, text));
  BreakEvery(sub.children, kQuantityColumn);
  menu.lists.emplace_back(listId, texts);
  parent.children.push_back(std::move(sub));
}

std::vector<std::string> NodeTexts(char letter, const std::vector<std::string>& names) {
  std::vector<std::string> texts;
  for (const std::string& name : names)
    texts.push_back(std::string(1, letter) + "(" + name.substr(0, kMostNodeNameChars) + ")");
  return texts;
}

// An analysis kind without names of its own gets just the shared ones in kEvery.
ExpressionMenuItem AnalysisVariables(int kind, Builder& builder) {
  static const char* const kTransient[] = {"T", "TIME", "TMIN", "TMAX", "F"};
  static const char* const kAc[] = {"T", "TIME", "F", "FMIN", "FMAX"};
  static const char* const kDc[] = {"DCINPUT1", "DCMIN", "DCMAX"};
  static const char* const kEvery[] = {"DT", "VT", "TEMP", "S", "RND"};
  ExpressionMenuItem sub;
  sub.text = "&Analysis Variables";
  auto add = [&](const char* name) { sub.children.push_back(builder.Text(name, name)); };
  if (kind == kLimitsTransient) for (const char* n : kTransient) add(n);
  if (kind == kLimitsAc) for (const char* n : kAc) add(n);
  if (kind == kLimitsDc) for (const char* n : kDc) add(n);
  for (const char* n : kEvery) add(n);
  return sub;
}

ExpressionMenuItem GlobalSettings(Builder& builder) {
  ExpressionMenuItem sub;
  sub.text = "&Global Settings";
  for (const SymbolEntry& e : g_symbolTable)
    if (e.name && e.menuCategory == kGlobalSettingsCategory) sub.children.push_back(builder.Text(e.name, e.name));
  BreakEvery(sub.children, kGlobalSettingsColumn);
  return sub;
}

ExpressionMenuItem Functions(ExpressionMenu& menu) {
  ExpressionMenuItem functions;
  functions.text = "&Functions";
  // The category number in the symbol table is also the index into kCategoryTitles, so the order
  // of the titles must follow the table's numbering.
  for (int category = 0; category < 10; ++category) {
    ExpressionMenuItem sub;
    sub.text = kCategoryTitles[category];
    for (const SymbolEntry& e : g_symbolTable) {
      if (!e.name || e.menuCategory != category) continue;
      // Ids run on from one category to the next, since they come from the size of the shared
      // functions list.
      const int id = kFirstFunctionCommand + static_cast<int>(menu.functions.size());
      // There is room for 100 functions, 3400 to 3499; the next id would be 3500, which already
      // belongs to the first variable.
      if (id > kLastFunctionCommand) break;
      ExpressionMenuItem item;
      item.text = e.name;
      item.id = id;
      item.columnBreak = !std::strcmp(e.name, "HE") || !std::strcmp(e.name, "ASIN") || !std::strcmp(e.name, "ASINH");
      menu.functions.push_back(e.name);
      sub.children.push_back(item);
    }
    functions.children.push_back(std::move(sub));
  }
  return functions;
}

// The category test keeps out rows that share a function's name but are not in the function menu,
// so the argument count comes from a row the menu could have shown.
const SymbolEntry* FindFunctionRow(const std::string& name) {
  for (const SymbolEntry& e : g_symbolTable)
    if (e.name && e.menuCategory >= 0 && e.menuCategory < kGlobalSettingsCategory && name == e.name) return &e;
  return nullptr;
}

}  // namespace

// The returned pointer leads into this menu's lists and lasts only as long as they are unchanged.
const std::vector<std::string>* ExpressionMenu::ListOf(int id) const {
  for (const auto& [listId, entries] : lists)
    if (listId == id) return &entries;
  return nullptr;
}

// The order of the steps fixes the ids: operatorStart, curveStart and end are read from the
// builder between groups, so a group moved across one of them changes what that range covers.
ExpressionMenu BuildExpressionMenu(int kind, const ExpressionMenuCircuit& circuit, bool withExpand) {
  ExpressionMenu menu;
  Builder builder(menu);
  if (withExpand) {
    ExpressionMenuItem expand;
    expand.text = "&Expand...";
    expand.id = kExpandCommand;
    menu.items.push_back(expand);
  }
  ExpressionMenuItem variables;
  variables.text = "Variables";
  variables.children.push_back(AnalysisVariables(kind, builder));
  variables.children.push_back(GlobalSettings(builder));
  AddListSubmenu(variables, menu, builder, "Node Voltages", kAnalogNodeListCommand, NodeTexts('V', circuit.analogNodes));
  AddListSubmenu(variables, menu, builder, "Digital States", kDigitalNodeListCommand,
                 NodeTexts('D', circuit.digitalNodes));
  for (const QuantityGroup& g : kQuantityGroups) {
    // kQuantityGroups has bits for kinds 0 to 3, and testing the range first also keeps the shift
    // valid.
    if (kind < 0 || kind > 3 || !(g.kinds & (1u << kind))) continue;
    AddListSubmenu(variables, menu, builder, g.title, g.listId, QuantityTexts(g.group, kind, circuit));
  }
  if (kind == kLimitsAc) {
    ExpressionMenuItem noise;
    noise.text = "NOISE";
    noise.children.push_back(builder.Text("INOISE", "INOISE"));
    noise.children.push_back(builder.Text("ONOISE", "ONOISE"));
    variables.children.push_back(std::move(noise));
  }
  menu.items.push_back(std::move(variables));

  ExpressionMenuItem constants;
  constants.text = "&Constants";
  for (const char* name : {"E", "J", "PI", "TRUE", "FALSE"}) constants.children.push_back(builder.Text(name, name));
  menu.items.push_back(std::move(constants));

  if (!circuit.symbolics.empty()) {
    ExpressionMenuItem symbolics;
    symbolics.text = "Symbolics";
    for (const ExpressionMenuCircuit::Scope& scope : circuit.symbolics) {
      if (scope.definitions.empty()) continue;
      ExpressionMenuItem sub;
      sub.text = scope.name;
      for (const std::string& d : scope.definitions) sub.children.push_back(builder.Text(d, d));
      symbolics.children.push_back(std::move(sub));
    }
    // The scopes may all have been skipped as empty, in which case no bare heading is added.
    if (!symbolics.children.empty()) menu.items.push_back(std::move(symbolics));
  }

  // Functions does not use the builder, so its items leave the numbering from
  // kFirstVariableCommand untouched.
  menu.items.push_back(Functions(menu));

  menu.operatorStart = builder.NextId();
  ExpressionMenuItem operators;
  operators.text = "&Operators";
  std::vector<std::string> seen;
  for (const SymbolEntry& e : g_symbolTable) {
    if (!e.name || e.kind != kKindOperator || !AppliesToKind(e, kind)) continue;
    bool duplicate = false;
    for (const std::string& s : seen) duplicate = duplicate || s == e.name;
    // An operator name that stands in several table rows is offered once, at its first place.
    if (duplicate) continue;
    seen.push_back(e.name);
    // A menu takes a single & as the mark of a shortcut letter, so the shown text doubles it,
    // while the inserted text stays " & ".
    const std::string shown = std::strcmp(e.name, "&") ? std::string(e.name) : std::string("&&");
    operators.children.push_back(builder.Text(shown, std::string(" ") + e.name + " "));
  }
  BreakEvery(operators.children, kOperatorColumn);
  menu.items.push_back(std::move(operators));

  menu.curveStart = builder.NextId();
  if (!circuit.curveFiles.empty()) {
    ExpressionMenuItem curves;
    curves.text = "&Curve";
    curves.children = UserCurveMenus(circuit.curveFiles);
    for (ExpressionMenuItem& function : curves.children)
      for (ExpressionMenuItem& file : function.children)
        for (ExpressionMenuItem& item : file.children) {
          // Text returns a fresh item without a column break, so the flag is saved before the item
          // is replaced by its numbered form.
          const bool columnBreak = item.columnBreak;
          item = builder.Text(item.text, item.text);
          item.columnBreak = columnBreak;
        }
    menu.items.push_back(std::move(curves));
  }
  menu.end = builder.NextId();
  return menu;
}

std::vector<ExpressionMenuItem> UserCurveMenus(const std::vector<UserCurveFile>& files) {
  constexpr int kFilesPerColumn = 9;
  std::vector<ExpressionMenuItem> menus;
  if (files.empty()) return menus;
  for (const bool y : {false, true}) {
    ExpressionMenuItem function;
    function.text = y ? "CurveY" : "CurveX";
    for (std::size_t f = 0; f < files.size(); ++f) {
      ExpressionMenuItem file;
      file.text = files[f].name;
      file.columnBreak = f > 0 && f % kFilesPerColumn == 0;
      for (const std::string& label : files[f].labels) {
        ExpressionMenuItem item;
        item.text = UserCurveCall(y, files[f].name, label);
        file.children.push_back(std::move(item));
      }
      function.children.push_back(std::move(file));
    }
    menus.push_back(std::move(function));
  }
  return menus;
}

std::string ListDialogTitle(const ExpressionMenu& menu, int id) {
  // Walks the tree with a stack of pointers to item vectors instead of recursion; the menu is
  // const here, so they stay valid.
  std::vector<const std::vector<ExpressionMenuItem>*> pending{&menu.items};
  while (!pending.empty()) {
    const auto* items = pending.back();
    pending.pop_back();
    for (const ExpressionMenuItem& item : *items) {
      if (item.id == id && item.children.empty()) {
        std::string title = item.text;
        // The size test keeps size() - 3 from wrapping round. "Node Voltages..." becomes "Node
        // Voltages".
        if (title.size() >= 3 && title.compare(title.size() - 3, 3, "...") == 0) title.resize(title.size() - 3);
        return title;
      }
      pending.push_back(&item.children);
    }
  }
  return {};
}

ExpressionMenuAction ExpressionMenuCommand(const ExpressionMenu& menu, int id, const std::string& text,
                                           const std::string& xExpression) {
  ExpressionMenuAction action;
  if (id == kExpandCommand) {
    action.kind = ExpressionMenuAction::kExpand;
    return action;
  }
  if (menu.ListOf(id) && (id < kFirstVariableCommand || id >= menu.end)) {
    action.kind = ExpressionMenuAction::kChooseFromList;
    return action;
  }
  // menu.end is 3500 plus the number of texts, so this test also keeps the index below within
  // menu.texts.
  if (id >= kFirstVariableCommand && id < menu.end) {
    action.kind = ExpressionMenuAction::kInsert;
    action.text = menu.texts[static_cast<std::size_t>(id - kFirstVariableCommand)];
    return action;
  }
  const int function = id - kFirstFunctionCommand;
  // An id may lie in the function range and still be past the last function listed; the action
  // then stays kNone.
  if (id >= kFirstFunctionCommand && id <= kLastFunctionCommand && function < static_cast<int>(menu.functions.size())) {
    const std::string& name = menu.functions[static_cast<std::size_t>(function)];
    std::string inner = text;
    std::size_t first = inner.find_first_not_of(" \t\r\n");
    std::size_t last = inner.find_last_not_of(" \t\r\n");
    inner = first == std::string::npos ? std::string("?") : inner.substr(first, last - first + 1);
    action.kind = ExpressionMenuAction::kReplaceAll;
    if (name == "SUM") action.text = name + "(" + inner + "," + xExpression + ")";
    else if (name == "CS" || name == "COH") action.text = name + "(" + inner + ",f)";
    else if (name == "CC") action.text = name + "(" + inner + ",t)";
    else {
      const SymbolEntry* row = FindFunctionRow(name);
      std::string more;
      // Counting starts at 1 because the field's text is already the first argument. With minArgs
      // 3 and the text "V(1)", the result is NAME(V(1),?,?).
      for (int a = 1; row && a < row->minArgs; ++a) more += ",?";
      action.text = name + "(" + inner + more + ")";
    }
  }
  return action;
}

}  // namespace qv
