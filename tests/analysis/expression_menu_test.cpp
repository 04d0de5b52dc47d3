// The expression menu as data: the variables of each analysis kind, node lists that turn
// into one list item when long, device quantities over the parts their symbols accept,
// functions and operators, and what a chosen item does to the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/expression_menu.h"
#include "analysis/limits_fields.h"

namespace qv {
namespace {

// Searches one level only and gives the first match or null. The pointer refers into items, so it
// may be followed only while the menu lives.
const ExpressionMenuItem* Find(const std::vector<ExpressionMenuItem>& items, const std::string& text) {
  for (const ExpressionMenuItem& item : items)
    if (item.text == text) return &item;
  return nullptr;
}

std::vector<std::string> Texts(const ExpressionMenuItem& item) {
  std::vector<std::string> texts;
  for (const ExpressionMenuItem& c : item.children) texts.push_back(c.text);
  return texts;
}

// Follows the texts level by level and gives the id of the last item. A missing step or an empty
// path gives -1, so a renamed submenu shows up as a failed id check.
int IdOf(const ExpressionMenu& menu, const std::vector<std::string>& path) {
  const std::vector<ExpressionMenuItem>* items = &menu.items;
  const ExpressionMenuItem* item = nullptr;
  for (const std::string& step : path) {
    item = Find(*items, step);
    if (!item) return -1;
    items = &item->children;
  }
  return item ? item->id : -1;
}

// Nodes are named N1, N2 and so on, parts R1, R2 and so on; the tests rely on these names in item
// texts such as "V(N1)".
ExpressionMenuCircuit Circuit(int nodes, int resistors) {
  ExpressionMenuCircuit c;
  for (int i = 1; i <= nodes; ++i) c.analogNodes.push_back("N" + std::to_string(i));
  // Resistor parts accept the two-node quantities V, I, R (device kind bit 0x1 of their type).
  for (int i = 1; i <= resistors; ++i) c.parts.push_back({"R" + std::to_string(i), 0x1});
  return c;
}

TEST(ExpressionMenu, AnalysisVariablesOfEachKind) {
  struct Case {
    int kind;
    std::vector<std::string> variables;
  };
  // The lists are compared whole, so the order matters as well as the names. Only the transient
  // and AC kinds have T, TIME and F, and distortion keeps just the five common ones.
  const Case cases[] = {
      {kLimitsTransient, {"T", "TIME", "TMIN", "TMAX", "F", "DT", "VT", "TEMP", "S", "RND"}},
      {kLimitsAc, {"T", "TIME", "F", "FMIN", "FMAX", "DT", "VT", "TEMP", "S", "RND"}},
      {kLimitsDc, {"DCINPUT1", "DCMIN", "DCMAX", "DT", "VT", "TEMP", "S", "RND"}},
      {kLimitsDistortion, {"DT", "VT", "TEMP", "S", "RND"}},
  };
  for (const Case& c : cases) {
    const ExpressionMenu menu = BuildExpressionMenu(c.kind, Circuit(2, 1), false);
    const ExpressionMenuItem* variables = Find(menu.items, "Variables");
    ASSERT_TRUE(variables);
    const ExpressionMenuItem* analysis = Find(variables->children, "&Analysis Variables");
    ASSERT_TRUE(analysis);
    EXPECT_EQ(Texts(*analysis), c.variables) << c.kind;
  }
}

TEST(ExpressionMenu, LongNodeListsBecomeOneListItemAndEmptyListsNothing) {
  // Twenty nodes still appear as separate items, while the 25 further down are replaced by a
  // single list item; the exact limit between them is not pinned here.
  ExpressionMenu few = BuildExpressionMenu(kLimitsTransient, Circuit(20, 0), true);
  EXPECT_EQ(few.items.front().text, "&Expand...");
  EXPECT_EQ(few.items.front().id, kExpandCommand);
  const ExpressionMenuItem* variables = Find(few.items, "Variables");
  const ExpressionMenuItem* nodes = Find(variables->children, "Node Voltages");
  ASSERT_TRUE(nodes);
  ASSERT_EQ(nodes->children.size(), 20u);
  EXPECT_EQ(nodes->children[0].text, "V(N1)");
  // Index 10 is the eleventh item, the first one of the second column.
  EXPECT_TRUE(nodes->children[10].columnBreak);  // ten to a column
  EXPECT_FALSE(Find(variables->children, "Digital States"));  // no digital nodes

  // With the last argument false the menu must not begin with the expand item, the opposite of the
  // first menu in this test.
  ExpressionMenu many = BuildExpressionMenu(kLimitsTransient, Circuit(25, 0), false);
  EXPECT_NE(many.items.front().text, "&Expand...");
  const int id = IdOf(many, {"Variables", "Node Voltages..."});
  EXPECT_EQ(id, kAnalogNodeListCommand);
  // The list item keeps its entries outside the menu tree; they are fetched by its id, and all 25
  // must be there.
  ASSERT_TRUE(many.ListOf(id));
  EXPECT_EQ(many.ListOf(id)->size(), 25u);
  EXPECT_EQ(ListDialogTitle(many, id), "Node Voltages");
  // Choosing the list item must ask for a choice from the list instead of inserting any text.
  const ExpressionMenuAction action = ExpressionMenuCommand(many, id, "", "?");
  EXPECT_EQ(action.kind, ExpressionMenuAction::kChooseFromList);
}

TEST(ExpressionMenu, DeviceQuantitiesOfThePartsTheirSymbolsAccept) {
  ExpressionMenuCircuit circuit = Circuit(2, 2);
  // Its bit differs from the 0x1 of the resistors, so VBE must be offered for Q1 and not for R1.
  circuit.parts.push_back({"Q1", 0x10});  // a bipolar transistor
  const ExpressionMenu menu = BuildExpressionMenu(kLimitsTransient, circuit, false);
  const ExpressionMenuItem* variables = Find(menu.items, "Variables");
  const ExpressionMenuItem* voltages = Find(variables->children, "Device Voltages");
  ASSERT_TRUE(voltages);
  const std::vector<std::string> texts = Texts(*voltages);
  auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("VBE(Q1)"));
  EXPECT_FALSE(has("VBE(R1)"));
  // Power submenus take every part; energy and the charge groups are time-domain only.
  EXPECT_TRUE(Find(variables->children, "Device Power"));
  // The same circuit is used again, so the groups missing here are missing because of the analysis
  // kind and not for lack of parts.
  const ExpressionMenu ac = BuildExpressionMenu(kLimitsAc, circuit, false);
  const ExpressionMenuItem* acVariables = Find(ac.items, "Variables");
  EXPECT_FALSE(Find(acVariables->children, "Device Energy"));
  EXPECT_FALSE(Find(acVariables->children, "Device Power"));
  EXPECT_TRUE(Find(acVariables->children, "NOISE"));
  // Items stay within 95 characters.
  ExpressionMenuCircuit longName;
  // A 200-letter part name is longer than any permitted item, which forces the texts to be cut.
  longName.parts.push_back({std::string(200, 'Q'), 0x10});
  const ExpressionMenu cut = BuildExpressionMenu(kLimitsTransient, longName, false);
  for (const std::string& t : Texts(*Find(Find(cut.items, "Variables")->children, "Device Voltages")))
    EXPECT_LE(t.size(), 95u + 2) << t;
}

TEST(ExpressionMenu, FunctionsWrapTheWholeTextAndOperatorsInsertWithBlanks) {
  const ExpressionMenu menu = BuildExpressionMenu(kLimitsTransient, Circuit(2, 1), true);
  // The id must lie in the function range, as the command handler has only the number to tell a
  // function from the other kinds of item.
  const int sum = IdOf(menu, {"&Functions", "Ca&lculus", "SUM"});
  ASSERT_GE(sum, kFirstFunctionCommand);
  EXPECT_LE(sum, kLastFunctionCommand);
  struct Case {
    std::string name;
    std::vector<std::string> path;
    std::string text, x, result;
  };
  // The x argument becomes the second argument of SUM, whereas CS and CC get a fixed f or t
  // although x is "T" in both cases. Blanks around the field text are dropped, and an empty field
  // leaves "?" as the place to fill in.
  const Case cases[] = {
      {"SUM on a Y cell", {"&Functions", "Ca&lculus", "SUM"}, "V(2)", "T", "SUM(V(2),T)"},
      {"SUM in Break at", {"&Functions", "Ca&lculus", "SUM"}, " V(2) ", "?", "SUM(V(2),?)"},
      {"SUM on nothing", {"&Functions", "Ca&lculus", "SUM"}, "", "T", "SUM(?,T)"},
      {"CS", {"&Functions", "&FFT", "CS"}, "V(1)", "T", "CS(V(1),f)"},
      {"CC", {"&Functions", "&FFT", "CC"}, "V(1)", "T", "CC(V(1),t)"},
      {"one argument", {"&Functions", "&Trigonometric", "SIN"}, "T", "T", "SIN(T)"},
  };
  for (const Case& c : cases) {
    const int id = IdOf(menu, c.path);
    ASSERT_GT(id, 0) << c.name;
    const ExpressionMenuAction action = ExpressionMenuCommand(menu, id, c.text, c.x);
    // The function call contains the old text, so the action has to replace the whole field;
    // inserting it would repeat that text.
    EXPECT_EQ(action.kind, ExpressionMenuAction::kReplaceAll) << c.name;
    EXPECT_EQ(action.text, c.result) << c.name;
  }
  const ExpressionMenuItem* operators = Find(menu.items, "&Operators");
  ASSERT_TRUE(operators);
  const std::vector<std::string> ops = Texts(*operators);
  // In a menu text "&&" shows one ampersand, since a single "&" marks the access key. The item is
  // found by its doubled form, but below it inserts " & ".
  EXPECT_NE(std::find(ops.begin(), ops.end(), "&&"), ops.end());
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "<"), 1);  // digital-only rows are not offered
  // Index 9 is the tenth operator, so the first column here holds nine items, unlike the ten of a
  // node list.
  EXPECT_TRUE(operators->children[9].columnBreak);
  const int plus = IdOf(menu, {"&Operators", "+"});
  // Operator ids run on from operatorStart in menu order, so an id is the start plus the item's
  // position.
  EXPECT_EQ(plus, menu.operatorStart + static_cast<int>(std::find(ops.begin(), ops.end(), "+") - ops.begin()));
  // Operators come with a blank on each side, and the field text is not part of the result; the
  // constant PI below is inserted bare.
  EXPECT_EQ(ExpressionMenuCommand(menu, plus, "V(1)", "T").text, " + ");
  EXPECT_EQ(ExpressionMenuCommand(menu, IdOf(menu, {"&Operators", "&&"}), "", "T").text, " & ");
  EXPECT_EQ(ExpressionMenuCommand(menu, IdOf(menu, {"&Constants", "PI"}), "", "T").text, "PI");
  // An id that belongs to no item must do nothing, and the expand command gets an action kind of
  // its own.
  EXPECT_EQ(ExpressionMenuCommand(menu, 12345, "", "T").kind, ExpressionMenuAction::kNone);
  EXPECT_EQ(ExpressionMenuCommand(menu, kExpandCommand, "", "T").kind, ExpressionMenuAction::kExpand);
}

TEST(ExpressionMenu, SymbolicsAndCurvesOnlyWhenThere) {
  ExpressionMenuCircuit circuit = Circuit(1, 0);
  // Without data the whole submenu is left out, not shown empty. Find points into a temporary menu
  // here, so its result is only tested for null.
  EXPECT_FALSE(Find(BuildExpressionMenu(kLimitsTransient, circuit, false).items, "Symbolics"));
  EXPECT_FALSE(Find(BuildExpressionMenu(kLimitsTransient, circuit, false).items, "&Curve"));
  circuit.symbolics.push_back({"rc.ckt", {"RX", "GAIN(A,B)"}});
  circuit.curveFiles = {{"rc.usr", {"V(OUT) vs T", "I(R1) vs T"}}, {"Steps.usr", {"A"}}};
  const ExpressionMenu menu = BuildExpressionMenu(kLimitsTransient, circuit, false);
  const ExpressionMenuItem* symbolics = Find(menu.items, "Symbolics");
  ASSERT_TRUE(symbolics);
  EXPECT_EQ(Texts(symbolics->children[0]), (std::vector<std::string>{"RX", "GAIN(A,B)"}));
  // One CurveX and one CurveY item per waveform, in a submenu per file; an item inserts
  // its call, the file named without its extension.
  const int curve = IdOf(menu, {"&Curve", "CurveY", "rc.usr", "CurveY(\"rc\",\"I(R1) vs T\")"});
  // Curve ids form the half-open range from curveStart to end, so end itself is no longer a valid
  // id.
  EXPECT_GE(curve, menu.curveStart);
  EXPECT_LT(curve, menu.end);
  EXPECT_EQ(ExpressionMenuCommand(menu, curve, "", "T").text, "CurveY(\"rc\",\"I(R1) vs T\")");
  EXPECT_GT(IdOf(menu, {"&Curve", "CurveX", "Steps.usr", "CurveX(\"Steps\",\"A\")"}), 0);
}

// Files from the tenth on start a new menu column every nine files.
TEST(ExpressionMenu, CurveFilesBreakIntoColumnsOfNine) {
  std::vector<UserCurveFile> files;
  for (int i = 0; i < 20; ++i) files.push_back({"f" + std::to_string(i) + ".usr", {"L"}});
  const std::vector<ExpressionMenuItem> menus = UserCurveMenus(files);
  // One menu is for CurveX and one for CurveY; the breaks are checked in the first.
  ASSERT_EQ(menus.size(), 2u);
  std::vector<int> breaks;
  for (std::size_t i = 0; i < menus[0].children.size(); ++i)
    if (menus[0].children[i].columnBreak) breaks.push_back(static_cast<int>(i));
  // Twenty files fill columns of 9, 9 and 2, so the breaks fall at the indices 9 and 18.
  EXPECT_EQ(breaks, (std::vector<int>{9, 18}));
  EXPECT_TRUE(UserCurveMenus({}).empty());
}

}  // namespace
}  // namespace qv
