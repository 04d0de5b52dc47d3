/*
 * Finds parts by scoped name and decides whether a name may be used. FindPartByName asks the
 * part-name index when it has entries and otherwise walks the elements of the current circuit,
 * comparing upper-cased names. CheckPartName builds on it for duplicates and adds tests for
 * reserved symbols and illegal characters, with its flags choosing which tests run and whether a
 * refusal is shown. PartScopesOf lets the index read scope prefixes straight from the scope table,
 * without writing out full paths.
 */
#include "netlist/expansion/part_name_check.h"

#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "core/char_class.h"
#include "core/message_hooks.h"
#include "core/message_record.h"
#include "core/report_message.h"
#include "expr/symbol_table.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/reader/part_name_chars.h"
#include "netlist/reader/part_name_index.h"

namespace qv {
namespace {

CircuitElement* (*g_testPartProvider)() = nullptr;

constexpr int kYesNoStyle = 4;

std::string UpperCopy(std::string_view name) {
  std::string out(name);  // whole: names that differ only late are still different
  for (char& c : out) c = static_cast<char>(UpperCaseTable[static_cast<unsigned char>(c)]);
  return out;
}

// With a part, the message is tied to that part and the scope is not shown. Without one, the scope
// path is given as text, left empty for the top level.
void ReportWithScope(const ExpansionCircuit* circuit, MessageId id, int scope,
                     const std::string& name, CircuitElement* part) {
  if (part) {
    ReportMessage("NE", part, id, name.c_str());
    return;
  }
  std::string scopeText = scope == 1 || !circuit ? std::string() : ScopePathText(*circuit, scope);
  ReportMessage("MME", "Scope:", scopeText.c_str(), "Name:", name.c_str(), id, name.c_str());
}

}  // namespace

PartScopeSource PartScopesOf(const ExpansionCircuit* circuit) {
  PartScopeSource source;
  source.circuit = circuit;
  // Returns false where names carry no prefix: scope 1, negative scopes and scopes the circuit
  // lacks. The tail is a view into the scope row, so it stays valid only while that row is
  // unchanged, and length covers the whole path, callers included.
  source.prefix = [](const void* context, int scope, std::string_view& tail, int& caller, std::size_t& length) {
    const auto* scopes = static_cast<const ExpansionCircuit*>(context);
    caller = -1;
    if (scope == 1 || scope < 0) return false;
    if (scope == 0) {
      tail = kGlobalIncludeScopeName;
      length = tail.size();
      return true;
    }
    if (!scopes || scope > scopes->LastScope()) return false;
    const ScopePathLink& link = scopes->scopeTable[static_cast<std::size_t>(scope)].path;
    tail = link.tail;
    caller = link.caller;
    length = link.length;
    return true;
  };
  return source;
}

void SetTransferFunctionTestPart(CircuitElement* (*provider)()) { g_testPartProvider = provider; }
TransferFunctionTestPartProvider GetTransferFunctionTestPart() { return g_testPartProvider; }

CircuitElement* FindPartByName(std::string_view name, int scope) {
  ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  if (!circuit) return nullptr;
  const std::string upper = UpperCopy(name);
  CircuitElement* found = nullptr;
  const bool indexed = PartNameIndexSize() > 0;
  if (scope == -1) {
    if (indexed) return LookUpPartName(upper);
    if (circuit->model) {
      for (CircuitElement& element : circuit->model->elements) {
        if (element.kind == kElementPart && GetScopedPartName(circuit, &element) == upper)
          return &element;
      }
    }
  } else {
    if (indexed) {
      found = LookUpPartNameInScope(PartScopesOf(circuit), scope, upper);
    } else if (circuit->model) {
      const std::string scoped = scope == 1 ? std::string() : MakeScopedName(circuit, upper, scope);
      // At the top level the scoped name is the upper-cased name itself, so it is used directly.
      const std::string& sought = scope == 1 ? upper : scoped;
      // A name with a point leads into a called scope, so parts of other scopes must be compared
      // too: "x1.r5" sought from scope 1 matches part R5 in the scope with path X1.
      const bool anyScope = upper.find('.') != std::string::npos;
      for (CircuitElement& element : circuit->model->elements) {
        if (element.kind != kElementPart) continue;
        if (!anyScope && circuit->ScopeOfPart(&element) != scope) continue;
        if (GetScopedPartName(circuit, &element) == sought) {
          found = &element;
          break;
        }
      }
    }
  }
  if (!found && g_testPartProvider) {
    CircuitElement* test = g_testPartProvider();
    if (test && GetPartNameUpper(test) == upper) found = test;
  }
  return found;
}

// The duplicate search runs first but is acted on last: a reserved symbol or an illegal character
// returns earlier, which keeps it to one message. kCheckDevicePart, 0x1A2, is 0x100 + 0x80 + 0x20
// + 0x02: strict, reported, tested for duplicates, but not against reserved symbols.
bool CheckPartName(ExpansionCircuit* circuit, std::string_view name, int scope, unsigned flags,
                   CircuitElement* part) {
  const std::string text(name);
  const bool report = flags & kCheckReport;
  bool duplicate = false;
  // A part is never a duplicate of itself (with an empty index the walk of the element
  // list meets the part being checked).
  if (flags & kCheckDuplicates) {
    const CircuitElement* found = FindPartByName(text, scope);
    duplicate = found != nullptr && found != part;
  }
  if (flags & (kCheckCharacters | kCheckStrict)) {
    if (!(flags & kCheckNoReserved) && !text.empty() && IsReservedSymbol(UpperCopy(text).c_str(), false)) {
      if (report) ReportWithScope(circuit, kMsgReservedSymbol, scope, text, part);
      return true;
    }
    bool illegal;
    if (flags & kCheckStrict) {
      // The empty test has to come first, as the next one reads the first character.
      illegal = text.empty() || !(CharClassTable[static_cast<unsigned char>(text[0])] & kClassIdentStart) ||
                HasIllegalNameChar(text.c_str(), flags);
    } else {
      illegal = HasIllegalNameChar(text.c_str(), flags);
    }
    if (illegal) {
      if (!report) return true;
      if (part) {
        const bool onPage = part->page >= 0;
        const bool toLog = MessageDestinationHooks().batchReport.Active();
        const int partScope = circuit ? circuit->ScopeOfPart(part) : 1;
        // The question is asked only for a top-level part on a page, in an ordinary compile whose
        // messages do not go to a batch report; otherwise a plain error is shown.
        if (!Compile().g_lookupCompile && partScope == 1 && onPage && !toLog &&
            !Compile().g_keepStatementCase) {
          // Answering yes only sets a flag for the compile; the name is still refused below.
          if (ReportMessage("NSE", part, kYesNoStyle, kMsgRenameParts, text.c_str()) == kButtonYes)
            Compile().g_labelsRenamed = true;
        } else {
          ReportMessage("NE", part, kMsgIllegalPartLabel, text.c_str());
        }
      } else {
        ReportWithScope(circuit, kMsgIllegalLabelChar, scope, text, nullptr);
      }
      return true;
    }
  }
  if (duplicate) {
    if (report) {
      if (part) ReportMessage("NE", part, kMsgDuplicatePart);
      else ReportWithScope(circuit, kMsgDuplicateDefinition, scope, text, nullptr);
    }
    return true;
  }
  return false;
}

}  // namespace qv
