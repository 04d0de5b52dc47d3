/*
 * Differentiates compiled expressions symbolically. The postfix list is read from its end into a
 * tree, differentiation appends new nodes to the same tree, and the resulting root is either
 * emitted as postfix tokens for evaluation or printed as text. Nodes refer to each other by index
 * and borrow the tokens of the source expression, so that expression must stay alive and unchanged
 * while its tree is in use. The differentiation variable is identified by the address of its
 * value, not by name, and must be set before deriving.
 */
#include "expr/derivative.h"

#include <cstdio>
#include <new>
#include <vector>

#include "expr/compiler.h"
#include "expr/constant_folding.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"
#include "expr/symbol_table.h"
#include "core/analysis_kind.h"
#include "core/stack_room.h"

namespace qv {

namespace {

enum NodeType { kConstant = 1, kVariable = 2, kUnary = 3, kBinary = 4, kOpaque = 6, kCall = 7 };

// One node of the derivative tree. Subtrees are shared rather than copied: nothing
// changes a node once it is built, and emission and printing expand shared subtrees.
struct Node {
  NodeType type = kConstant;
  int opcode = 0;
  double constant = 0;
  std::vector<int> children;
  // Borrowed from the source list; nodes made by the derivative rules have none.
  const ExpressionToken* token = nullptr;  // the originating token, when there is one
  bool call = false;                       // binary function printed as NAME(a,b)
  const char* text = nullptr;              // operator text for a constructed power
};

class Tree {
 public:
  // Children are indices into this vector because growth moves the nodes; appending leaves
  // existing indices valid.
  std::vector<Node> nodes;
  std::string culprit;  // the function without a derivative, when one was met
  const void* variable = nullptr;
  // Building, deriving and emitting recurse once per nesting level: the depth is bounded
  // so that the stack always holds them.
  int depth = 0;
  // Tells a depth stop apart from a missing rule, since Build returns false for both.
  bool tooDeep = false;

  // May reallocate, so a reference to a node taken before this call must not be used after it.
  int Add(Node node) {
    nodes.push_back(std::move(node));
    return static_cast<int>(nodes.size()) - 1;
  }
  int Const(double v) {
    Node n;
    n.type = kConstant;
    n.constant = v;
    return Add(std::move(n));
  }
  bool IsConst(int i, double v) const { return nodes[i].type == kConstant && nodes[i].constant == v; }
  int Unary(int opcode, int child) {
    Node n;
    n.type = kUnary;
    n.opcode = opcode;
    n.children = {child};
    return Add(std::move(n));
  }
  int Binary(int opcode, int a, int b) {
    Node n;
    n.type = kBinary;
    n.opcode = opcode;
    n.children = {a, b};
    // A constructed power has no token to take its spelling from, so it carries its own.
    if (opcode == 78) n.text = "^";
    return Add(std::move(n));
  }
  // Builders with the light simplification of the derivative.
  int Sum(int a, int b) {
    // Dropping zero terms here keeps the tree small: the derivative of 3*x becomes 0 + 3 and is
    // stored as plain 3.
    if (IsConst(b, 0)) return a;
    if (IsConst(a, 0)) return b;
    return Binary(102, a, b);
  }
  int Difference(int a, int b) {
    if (IsConst(a, 0)) return Unary(110, b);
    if (IsConst(b, 0)) return a;
    return Binary(103, a, b);
  }
  int Product(int a, int b) {
    // A zero factor discards the other operand, whatever it contains.
    if (IsConst(a, 0) || IsConst(b, 0)) return Const(0);
    if (IsConst(b, 1)) return a;
    if (IsConst(a, 1)) return b;
    return Binary(100, a, b);
  }
  // No simplification here, so a zero numerator stays in the tree as a quotient.
  int Quotient(int a, int b) { return Binary(101, a, b); }
  int Power(int a, double exponent) { return Binary(78, a, Const(exponent)); }
  int Negate(int a) { return Unary(110, a); }

  bool Build(const std::vector<ExpressionToken>& tokens, int& pos, int* out);
  int Derive(int node);
};

bool IsOperandOpcode(int op) {
  switch (op) {
    case 1: case 3: case 4: case 6: case 7: case 9: case 10: case 11: case 29: case 40:
    case 41: case 89: case 134: case 161: case 169: case 170: case 516: case 517: case 553:
    case 576:
      return true;
    default:
      return false;
  }
}

// Membership means that Build accepts the operator, not that its derivative is nonzero: several of
// these reach the default case of Derive and yield 0.
bool IsUnaryWithRule(int op) {
  switch (op) {
    case 110: case 81: case 85: case 82: case 87: case 83: case 35: case 36: case 37: case 38:
    case 39: case 84: case 86: case 88: case 104: case 108: case 150: case 151: case 575:
      return true;
    default:
      return op >= 580 && op <= 603;
  }
}

bool IsBinaryWithRule(int op) {
  switch (op) {
    case 102: case 103: case 100: case 101: case 78: case 106: case 159: case 160: case 79:
    case 80: case 90: case 91: case 92: case 115: case 116: case 105: case 107: case 93:
    case 94: case 95: case 96: case 97: case 98: case 608: case 609: case 610: case 611:
    case 153: case 154:
      return true;
    default:
      return false;
  }
}

// Consumes one complete subtree backwards from pos and leaves pos on the token before it. For a b
// c * + it takes +, then * with c and b, then a. On false, either tooDeep or culprit says why.
bool Tree::Build(const std::vector<ExpressionToken>& tokens, int& pos, int* out) {
  // The destructor lowers the depth on every way out, including the early returns and an
  // exception.
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(depth);
  // Deep nesting (a long sum) stops at the depth limit, or earlier where the thread's
  // stack runs short: a sanitizer build's frames overflowed 8 MB before the limit.
  if (depth > kMaxDerivativeDepth || (depth % 64 == 0 && StackRoomLeft() < kDerivativeStackReserve)) {
    tooDeep = true;
    return false;
  }
  // An operator asked for more operands than the list holds.
  if (pos < 0) {
    culprit = "?";
    return false;
  }
  const ExpressionToken& t = tokens[pos--];
  int op = t.opcode;
  // Opcode 7 is a literal number; other operands become variables, which derive to 1 or 0
  // depending on their address.
  if (t.isLeaf || IsOperandOpcode(op)) {
    Node n;
    n.type = op == 7 ? kConstant : kVariable;
    n.constant = t.cell[0];
    n.token = &t;
    *out = Add(std::move(n));
    return true;
  }
  if (op == 121) {
    // A BIN group: an opaque operand over its arguments and their count.
    int count = pos >= 0 ? static_cast<int>(tokens[pos].cell[0]) : 0;
    Node n;
    n.type = kOpaque;
    n.opcode = op;
    n.token = &t;
    // Runs count + 1 times because the count token is still unread and becomes a child too.
    // Inserting at the front restores source order, so emission writes the arguments, then the
    // count, then the group token.
    for (int i = 0; i <= count; ++i) {
      int child;
      if (!Build(tokens, pos, &child)) return false;
      n.children.insert(n.children.begin(), child);
    }
    *out = Add(std::move(n));
    return true;
  }
  int arity;
  bool isOperator = IsOperatorOpcode(op) || op == 110;
  if (IsUnaryWithRule(op)) {
    arity = 1;
    // The operand count of these two varies: the token's own index plus the extra slots listed in
    // the symbol table.
    if (op == 38 || op == 39) arity = t.index + g_symbolTable[g_opcodeToSymbol[op]].stateSlots;
  } else if (IsBinaryWithRule(op)) {
    arity = 2;
  } else if (op == 155 || op == 156) {
    arity = 3;
  } else {
    // No derivative rule: the expression is not differentiable (the function is not
    // silently given the derivative computed before it).
    culprit = t.text.empty() ? (SymbolNameOfOpcode(op) ? SymbolNameOfOpcode(op) : "?") : t.text;
    return false;
  }
  std::vector<int> children(arity);
  // The last operand lies nearest the operator, so children are filled from right to left.
  for (int i = arity - 1; i >= 0; --i) {
    if (!Build(tokens, pos, &children[i])) return false;
  }
  if (op == 155 || op == 156) {
    // IF(b, z1, z2) -> (b > t)*z1 + (b <= t)*z2;
    // LIMIT(x, a, b) -> ((x >= a) AND (x <= b))*x + (x < a)*a + (x > b)*b.
    int c0 = children[0], c1 = children[1], c2 = children[2];
    int zero = Const(0);
    // Comparisons derive to 0, so the product rule leaves just the branch derivatives, each still
    // multiplied by its condition. The condition subtree is shared by both terms.
    if (op == 155) {
      *out = Binary(102, Binary(100, Binary(609, c0, zero), c1), Binary(100, Binary(611, c0, zero), c2));
    } else {
      // For LIMIT(x, 0, 5) by x, the two bound terms vanish and the derivative is the inside
      // condition itself: 1 within the limits and 0 outside.
      int inside = Binary(90, Binary(610, c0, c1), Binary(611, c0, c2));
      *out = Binary(102, Binary(102, Binary(100, inside, c0), Binary(100, Binary(608, c0, c1), c1)),
                    Binary(100, Binary(609, c0, c2), c2));
    }
    return true;
  }
  Node n;
  n.opcode = op;
  n.token = &t;
  n.children = children;
  if (arity == 1 && (op != 38 && op != 39)) {
    n.type = kUnary;
  } else if (arity == 2) {
    n.type = kBinary;
    n.call = !isOperator && !(t.text == "^" || t.text.rfind("**", 0) == 0);
    // Keeps the power spelling of the source; with nullptr, Emit falls back to the token's own
    // text.
    if (op == 78) n.text = t.text.rfind("**", 0) == 0 ? "**" : t.text == "^" ? "^" : nullptr;
  } else {
    n.type = kCall;
  }
  *out = Add(std::move(n));
  return true;
}

bool SameVariable(const Node& a, const Node& b) {
  return a.type == kVariable && b.type == kVariable && a.token && b.token &&
         a.token->opcode == b.token->opcode && a.token->pointer == b.token->pointer &&
         a.token->index == b.token->index;
}

// Returns the index of the derivative's root. Original subtrees are reused as operands of the new
// nodes, so nothing already in the tree is changed.
int Tree::Derive(int index) {
  const Node node = nodes[index];  // copy: Add may move the vector
  switch (node.type) {
    case kConstant:
    case kOpaque:
      return Const(0);
    case kVariable: {
      const ExpressionToken* t = node.token;
      // The null test keeps an operand without an address from matching an unset variable.
      bool match = t && t->opcode != kOpNumber && t->opcode != kOpArgumentExpr &&
                   t->pointer != nullptr && t->pointer == variable;
      return Const(match ? 1 : 0);
    }
    case kCall:
      return Const(0);  // PH, GD: derivative 0
    default:
      break;
  }
  int op = node.opcode;
  if (node.type == kUnary) {
    int g = node.children[0];
    int d = Derive(g);
    if (op == 110) return Negate(d);
    // A constant operand ends here, so the rules below can assume a derivative that is not a
    // literal zero.
    if (IsConst(d, 0)) return Const(0);
    auto sq = [&](int x) { return Power(x, 2); };
    auto root = [&](int x) { return Unary(87, x); };
    auto minusOne = [&](int x) { return Product(Const(-1), x); };
    switch (op) {
      case 81: return Quotient(d, g);
      // The factor is 1/ln(10), which converts the natural logarithm rule to base 10.
      case 85: return Quotient(Product(Const(0.4342944819032518), d), g);
      case 82: return Product(Unary(82, g), d);
      case 87: return Product(d, Quotient(Const(0.5), Power(g, 0.5)));
      // The sign factor is (g >= 0) - (g < 0): for g = -3 it is 0 - 1 = -1, and at g = 0 it is 1.
      case 83: return Product(Binary(103, Binary(610, g, Const(0)), Binary(608, g, Const(0))), d);
      case 580: return Product(Unary(581, g), d);
      case 581: return Negate(Product(Unary(580, g), d));
      case 582: return Product(sq(Unary(584, g)), d);
      case 583: return Negate(Product(sq(Unary(585, g)), d));
      case 584: return Product(Product(Unary(584, g), Unary(582, g)), d);
      case 585: return Product(Negate(Product(Unary(585, g), Unary(583, g))), d);
      case 586: return Quotient(d, root(Difference(Const(1), sq(g))));
      case 587: return Quotient(Negate(d), root(Difference(Const(1), sq(g))));
      case 588: return Quotient(d, Sum(Const(1), sq(g)));
      case 589: return Quotient(Negate(d), Sum(Const(1), sq(g)));
      case 590: return Product(d, Quotient(Const(1), Product(g, root(Difference(sq(g), Const(1))))));
      case 591: return Quotient(Negate(d), Product(g, root(Difference(sq(g), Const(1)))));
      case 592: return Product(Unary(593, g), d);
      case 593: return Product(Unary(592, g), d);
      case 594: return Product(sq(Unary(596, g)), d);
      case 595: return Product(minusOne(sq(Unary(597, g))), d);
      case 596: return Product(minusOne(Product(Unary(596, g), Unary(594, g))), d);
      case 597: return Product(minusOne(Product(Unary(597, g), Unary(595, g))), d);
      case 598: return Quotient(d, root(Sum(sq(g), Const(1))));
      case 599: return Quotient(d, root(Difference(sq(g), Const(1))));
      case 600: return Quotient(d, Difference(Const(1), sq(g)));
      case 601: return Quotient(Negate(d), Difference(sq(g), Const(1)));
      case 602: return Quotient(Negate(d), Product(g, root(Difference(Const(1), sq(g)))));
      case 603: return Quotient(Negate(d), Product(g, root(Sum(Const(1), sq(g)))));
      default: return Const(0);  // RE, IM, MAG, NOT, DB, SGN, ~, STP, IMPULSE, FACT
    }
  }
  // Binary nodes.
  int a = node.children[0], b = node.children[1];
  switch (op) {
    case 102: return Sum(Derive(a), Derive(b));
    case 103: return Difference(Derive(a), Derive(b));
    // For x*x both products reduce to x, which gives x + x.
    case 100: return Sum(Product(Derive(a), b), Product(a, Derive(b)));
    case 101: {
      if (SameVariable(nodes[a], nodes[b])) return Const(0);
      int da = Derive(a), db = Derive(b);
      // For x/2 this yields 1/2 - 0/2^2. Constant folding turns that into 0.5 in a compiled
      // result, while the printed text keeps the longer form.
      return Difference(Quotient(da, b), Quotient(Product(a, db), Power(b, 2)));
    }
    case 78: case 159: case 160: {
      int da = Derive(a), db = Derive(b);
      // A literal exponent is lowered at once: x^3 gives 3*x^2, and the logarithm term below drops
      // out because the exponent's derivative is 0.
      int reduced = nodes[b].type == kConstant ? Const(nodes[b].constant - 1)
                                               : Binary(103, b, Const(1));
      int first = Product(Product(da, b), Binary(78, a, reduced));
      int second = Product(Product(Binary(78, a, b), Unary(81, a)), db);
      return Sum(first, second);
    }
    case 79: return Derive(a);
    case 153: return Sum(Product(Binary(608, a, b), Derive(a)), Product(Binary(608, b, a), Derive(b)));
    case 154: return Sum(Product(Binary(609, a, b), Derive(a)), Product(Binary(609, b, a), Derive(b)));
    default: return Const(0);  // DIV, logic operators, comparisons
  }
}

// Emits a subtree as postfix tokens.
void Emit(const Tree& tree, int index, std::vector<ExpressionToken>& out) {
  const Node& n = tree.nodes[index];
  ExpressionToken t;
  switch (n.type) {
    case kConstant: {
      t.opcode = kOpNumber;
      t.cell[0] = n.constant;
      char text[40];
      std::snprintf(text, sizeof text, "%.16G", n.constant);
      t.text = text;
      out.push_back(std::move(t));
      return;
    }
    case kVariable:
      out.push_back(*n.token);
      return;
    default:
      break;
  }
  for (int child : n.children) Emit(tree, child, out);
  // Starting from the source token keeps its other fields, such as the index; opcode, leaf mark
  // and text are then set from the node.
  if (n.token) t = *n.token;
  t.opcode = static_cast<std::int16_t>(n.opcode);
  t.isLeaf = 0;
  const char* name = SymbolNameOfOpcode(n.opcode);
  if (n.opcode == 78) t.text = n.text ? n.text : (n.token ? n.token->text : "^");
  else t.text = name ? name : "";
  out.push_back(std::move(t));
}

// Binding strength for parentheses, where a higher number binds tighter. Print compares the values
// of infix binary nodes, so classes 1 to 4 decide.
int PrintClass(const Tree& tree, int index) {
  const Node& n = tree.nodes[index];
  if (n.type == kConstant || n.type == kVariable || n.type == kOpaque || n.type == kCall) return 0;
  if (n.type == kUnary) return 6;
  if (n.call) return 0;
  switch (n.opcode) {
    case 90: case 93: case 94: case 95: case 96: case 97: case 98: case 608: case 609:
    case 610: case 611:
      return 1;
    case 102: case 103: return 2;
    case 100: case 101: return 3;
    default: return 4;
  }
}

// Prefers the spelling used in the source, then the symbol table name for the address.
std::string VariableText(const Node& n) {
  if (n.token && !n.token->text.empty()) return n.token->text;
  if (n.token) {
    if (const char* name = SymbolNameOfVariable(n.token->pointer)) return name;
  }
  return "BadVar";
}

std::string Print(const Tree& tree, int index) {
  const Node& n = tree.nodes[index];
  switch (n.type) {
    case kConstant: {
      char text[40];
      std::snprintf(text, sizeof text, "%.16g", n.constant);
      return text;
    }
    case kVariable:
      return VariableText(n);
    default:
      break;
  }
  const char* symbol = SymbolNameOfOpcode(n.opcode);
  std::string name = n.opcode == 78 ? (n.text ? n.text : "^") : (symbol ? symbol : "?");
  if (n.type == kOpaque || n.type == kCall) {
    std::string s = name + "(";
    for (std::size_t i = 0; i < n.children.size(); ++i) s += (i ? "," : "") + Print(tree, n.children[i]);
    return s + ")";
  }
  if (n.type == kUnary) {
    if (n.opcode == 103) return "-" + Print(tree, n.children[0]);
    return name + "(" + Print(tree, n.children[0]) + ")";
  }
  if (n.call) return name + "(" + Print(tree, n.children[0]) + "," + Print(tree, n.children[1]) + ")";
  int mine = PrintClass(tree, index);
  // A weaker child gets parentheses on either side, an equally strong one just on the right:
  // a-(b-c) keeps them, while (a-b)-c prints without.
  auto side = [&](int child, bool right) {
    std::string s = Print(tree, child);
    const Node& c = tree.nodes[child];
    if (c.type == kBinary && !c.call) {
      int cls = PrintClass(tree, child);
      if ((!right && cls < mine) || (right && cls <= mine)) s = "(" + s + ")";
    }
    return s;
  };
  // Operators named by a word need spaces to stay apart from their operands.
  bool word = !name.empty() && ((name[0] >= 'A' && name[0] <= 'Z'));
  std::string op = word ? " " + name + " " : name;
  return side(n.children[0], false) + op + side(n.children[1], true);
}

// Builds the tree of a whole expression; false (culprit set) when it is not differentiable.
bool BuildTree(const CompiledExpression& source, Tree& tree, int* root) {
  const std::vector<ExpressionToken>& tokens = source.tokens;
  int pos = static_cast<int>(tokens.size()) - 1;
  if (pos < 0) {
    tree.culprit = "?";
    return false;
  }
  return tree.Build(tokens, pos, root);
}

}  // namespace

// A missing rule is not an error: the result is kMsgOk with *differentiable false and the name in
// culprit. The target is left untouched then and when the tree is too deep.
MessageId DifferentiateToExpression(const CompiledExpression& source, CompiledExpression& target,
                                    const void* variable, bool* differentiable,
                                    std::string* culprit) {
  *differentiable = true;
  try {
    Tree tree;
    tree.variable = variable;
    int root = 0;
    if (!BuildTree(source, tree, &root)) {
      if (tree.tooDeep) return kMsgDerivativeTooDeep;
      *differentiable = false;
      if (culprit) *culprit = tree.culprit;
      return kMsgOk;
    }
    int d = tree.Derive(root);
    // The source must be a different expression from the target, because Emit copies tokens out of
    // the source after this point.
    FreeExpression(target);
    target.resultKind = source.resultKind;
    target.usage = source.usage;
    target.usage2 = source.usage2;
    Emit(tree, d, target.tokens);
    // Restores the leaf mark and value kind from the opcode table, which Emit does not consult.
    // The range test protects the table lookup.
    for (ExpressionToken& t : target.tokens) {
      if (t.opcode > 0 && t.opcode < kOpcodeCount && g_leafOpcode[t.opcode]) {
        t.isLeaf = 1;
        t.valueKind = (t.opcode == 1 || t.opcode == 3) ? 1 : 0;
      }
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  // Folding comes first so that repeated spans are compared in their reduced form.
  if (MessageId r = FoldConstants(target)) return r;
  return ExtractCommonParts(target);
}

// On kMsgOk, result holds either the derivative or a sentence saying why there is none, so the
// caller cannot tell them apart by the code. A blank variable is replaced by the name that was
// chosen.
MessageId Differentiate(const std::string& expression, std::string& variable, std::string& result) {
  constexpr int kLocals = 20;
  static double values[kLocals];
  LocalNameTable locals;
  locals.values = values;
  locals.capacity = kLocals;
  const ExprRunData& rd = RunData();
  // One bit per analysis kind, so kind 2 gives 4; 0x80 stands in when there is no solution or the
  // kind is negative.
  std::uint32_t mode = rd.solution.exists && CurrentAnalysis().g_analysisKind >= 0 ? (1u << CurrentAnalysis().g_analysisKind) : 0x80;
  std::string text = expression;
  NormalizeExpressionText(text);
  CompiledExpression compiled;
  CompileContext context;
  InitCompileContext(context, text, &compiled, mode, 0x840);
  context.locals = &locals;
  if (MessageId r = CompileExpression(context)) return r;

  Tree tree;
  int root = 0;
  if (!BuildTree(compiled, tree, &root)) {
    if (tree.tooDeep) return kMsgDerivativeTooDeep;
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, "Can't find the derivative of %s.", tree.culprit.c_str());
    result = buffer;
    return kMsgOk;
  }
  std::string trimmed = variable;
  std::size_t a = trimmed.find_first_not_of(' '), b = trimmed.find_last_not_of(' ');
  trimmed = a == std::string::npos ? std::string() : trimmed.substr(a, b - a + 1);
  const void* cell = nullptr;
  if (trimmed.empty()) {
    // Nodes were added from the end of the postfix list, so the rightmost usable variable is found
    // first: x+y picks y.
    for (const Node& n : tree.nodes) {
      if (n.type == kVariable && n.token && n.token->pointer && n.token->opcode != kOpArgumentExpr) {
        cell = n.token->pointer;
        variable = VariableText(n);
        break;
      }
    }
  } else {
    auto upper = [](std::string s) {
      for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      return s;
    };
    // Local names take precedence and match without regard to ASCII case; the address of the value
    // cell is what the tree compares.
    for (int i = 0; i < locals.count; ++i) {
      if (upper(locals.names[i]) == upper(trimmed)) cell = &values[i];
    }
    if (!cell) {
      CompiledExpression var;
      CompileContext varContext;
      InitCompileContext(varContext, upper(trimmed), &var, mode, 0x840);
      // A name that fails to compile is reported through result below, not as a compile error.
      varContext.silent = 1;
      // Just a single operand token of the listed kinds can serve as a variable; a text such as
      // x+1 is refused.
      if (CompileExpression(varContext) == kMsgOk && var.tokens.size() == 1) {
        const ExpressionToken& t = var.tokens[0];
        if (t.opcode == 4 || t.opcode == 6 || t.opcode == 9 || t.opcode == 11 || t.opcode == 134)
          cell = t.pointer;
      }
    }
  }
  if (!cell) {
    char buffer[300];
    if (trimmed.empty()) std::snprintf(buffer, sizeof buffer, "Can't find a valid differentiation variable.");
    else std::snprintf(buffer, sizeof buffer, "'%s' is not a valid differentiation variable.", trimmed.c_str());
    result = buffer;
    return kMsgOk;
  }
  // A valid variable that does not occur in the expression matches no node, so 3*x by another
  // variable prints 0.
  tree.variable = cell;
  int d = tree.Derive(root);
  result = Print(tree, d);
  return kMsgOk;
}

}  // namespace qv
