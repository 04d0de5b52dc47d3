#pragma once
// The expression menu of the analysis set-up fields, as data: what the right-button menu
// of an expression field offers for the current analysis kind and circuit (analysis
// variables, global settings, node voltages and digital states, device quantities,
// constants, symbolic definitions, functions, operators, user curves), with the command
// id of each item, and what choosing an item puts into the field. The window turns the
// tree into a menu and the chosen id back into text through these functions.
#include <cstdint>
#include <string>
#include <vector>

#include "sweep/user_waveform_file.h"

namespace qv {

// Command ids.
inline constexpr int kExpandCommand = 17109;
inline constexpr int kFirstVariableCommand = 3500;
inline constexpr int kFirstFunctionCommand = 3400;
inline constexpr int kLastFunctionCommand = 3499;
inline constexpr int kAnalogNodeListCommand = 218;
inline constexpr int kDigitalNodeListCommand = 219;
// A submenu or item list longer than this becomes one item that opens a list dialog.
inline constexpr int kMostMenuItems = 20;

// What the menu is built from: the compiled circuit's names outside protected scopes.
struct ExpressionMenuCircuit {
  struct Part {
    std::string name;
    std::uint32_t deviceKinds = 0;  // of the part's electrical type
  };
  struct Scope {
    std::string name;                      // the top level or a hierarchy instance
    std::vector<std::string> definitions;  // "NAME" or "NAME(A,B)"
  };
  std::vector<std::string> analogNodes;
  std::vector<std::string> digitalNodes;
  std::vector<Part> parts;
  std::vector<Scope> symbolics;      // scopes with definitions
  std::vector<UserCurveFile> curveFiles;  // the user waveform files of the DATA path
};

struct ExpressionMenuItem {
  std::string text;        // as the menu shows it ("&&" for the operator &)
  int id = 0;              // 0 for a submenu
  bool columnBreak = false;  // a new menu column starts with this item
  std::vector<ExpressionMenuItem> children;
};

struct ExpressionMenu {
  std::vector<ExpressionMenuItem> items;  // the top level
  int operatorStart = 0;  // first operator id
  int curveStart = 0;     // first curve id
  int end = 0;            // after the last curve
  // The inserted text of every variable, constant, symbolic, operator and curve id,
  // indexed from kFirstVariableCommand.
  std::vector<std::string> texts;
  // The function name of every id from kFirstFunctionCommand.
  std::vector<std::string> functions;
  // What the list-dialog items (205 to 220) list.
  std::vector<std::pair<int, std::vector<std::string>>> lists;

  const std::vector<std::string>* ListOf(int id) const;
};

ExpressionMenu BuildExpressionMenu(int kind, const ExpressionMenuCircuit& circuit, bool withExpand);

// The user curve menus: "CurveX" and "CurveY", each with a submenu per file (a new column
// from the 10th, 19th ... file) whose items insert CurveX("file","label") (CurveY ...).
// Items get no ids (0) unless a builder numbers them; empty when there are no files.
std::vector<ExpressionMenuItem> UserCurveMenus(const std::vector<UserCurveFile>& files);

// The list dialog's title for a list command: the item's text without "...".
std::string ListDialogTitle(const ExpressionMenu& menu, int id);

// What a chosen command does to the field.
struct ExpressionMenuAction {
  enum Kind { kNone, kInsert, kReplaceAll, kChooseFromList, kExpand } kind = kNone;
  std::string text;  // kInsert: replaces the selection; kReplaceAll: the whole text
};
// The action of a command for a field holding `text` on a row whose X expression is
// xExpression ("?" outside the limits grid). Functions wrap the whole trimmed text ("?"
// when empty): SUM(text,x), CS/COH(text,f), CC(text,t), else NAME(text) with ",?" for
// each further argument. Operators insert " op ". kNone: not a command of the menu.
ExpressionMenuAction ExpressionMenuCommand(const ExpressionMenu& menu, int id, const std::string& text,
                                           const std::string& xExpression);

}  // namespace qv
