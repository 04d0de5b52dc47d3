#pragma once
// The records of the attribute expander: where a definition came from, one definition of
// a scope, the rows of a circuit's scope table and its .ARRAY tables, the expander itself
// and the side of a circuit document that the expander consults.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circuit/scope_path_link.h"
#include "expr/compiled_expression.h"
#include "devices/model_records.h"

namespace qv {

struct CircuitElement;
class CircuitModel;
struct ModelDocument;

// Definition kinds: the rows of the statement words in the text-command table, and 23 for
// a parameter of a macro instance.
inline constexpr int kDefineKind = 3;
inline constexpr int kParamKind = 13;
inline constexpr int kFuncKind = 14;
inline constexpr int kMacroParamKind = 23;

// Scope-table kinds.
inline constexpr int kScopeMacro = 22;
inline constexpr int kScopeSubcircuit = 49;

// Source kinds.
inline constexpr int kSourceFile = 0;   // a statement of an included file
inline constexpr int kSourcePart = 1;   // a part or a grid text on a schematic page
inline constexpr int kSourceLine = 2;   // a line of a text page

// Where a statement or part came from, so that an error can lead the user there.
struct SourceRef {
  int kind = kSourceLine;
  int scope = 1;
  const void* reference = nullptr;  // the part or grid text (kind 1, or a statement record)
  int line = 0;                     // the statement's line (kind 2 and 0)
  int page = 0;
  const char* file = nullptr;       // the file the line is in when not its scope's own
};

struct DefinitionEntry {
  std::string name;                  // upper case
  std::string scopedName;
  std::optional<std::string> value;  // none while the entry's own value is re-expanded
  bool singleOperand = false;
  std::int16_t parameterCount = 0;
  std::int16_t emptyParameterList = 0;  // the name was followed by "()"
  std::vector<std::string> parameterNames;
  std::string signature;             // name and parameter list as written
  SourceRef source;
  int scope = 1;                     // the scope the entry belongs to
  std::int16_t movedToGlobal = 0;
  int kind = kDefineKind;
  int used = 0;
  std::optional<std::string> tolerancePrefix;  // the text between braces after the word
  ToleranceSpec tolerance;
  double evaluatedValue = 0.0;
  std::string sourceValue;           // the value as written

  bool HasParameters() const { return parameterCount > 0 || emptyParameterList; }
};

// Where a .SUBCKT statement stands: a text page of an open document, or a file; the
// offset and line the reader restarts at to read it again.
struct SubcktPlace {
  std::string name;                 // the subcircuit name, upper case
  void* document = nullptr;         // the document whose text page holds it, or null
  int page = 0;
  std::string file;                 // the file (or the document's path)
  std::size_t offset = 0;           // where the reader restarts
  int line = 0;                     // the line there, from 0
  std::shared_ptr<const std::string> text;  // the file's text when a library holds it
};

// One row of a circuit's scope table.
struct ScopeEntry {
  int definitionKind = kScopeSubcircuit;
  std::string definitionPath;   // the file that defines the scope
  std::string definitionName;   // macro or subcircuit name, or the circuit's file title
  // The instance path used as a prefix, such as X1.X2: the caller's path and this call's
  // part name (ScopePathText writes it out).
  ScopePathLink path;
  CircuitElement* callingPart = nullptr;
  // The scope the calling part stands in, kept when the row is made so that walks up the
  // callers step by index (-1: not known, asked of the calling part).
  int callerScope = -1;
  // A scope above this one is protected: kept when the row is made, so the protection of
  // a part costs the same at any depth.
  bool callerProtected = false;
  const void* definingDocument = nullptr;
  int libraryDefinitionsLoaded = 0;
  // Subcircuit rows: where the definition was found, the definition pin each calling pin
  // is mapped to, and the .SUBCKT definitions nested in the body (found first for calls
  // made from inside it).
  std::optional<SubcktPlace> definitionPlace;
  std::vector<int> pinMap;
  std::vector<SubcktPlace> nestedDefinitions;
  // Macro rows: the provisional node number of each node of the defining document
  // (index: the document's node number; -1 none).
  std::vector<int> nodeMap;
  bool hidden = false;          // the definition comes from a protected circuit
};

struct ArrayEntry {
  SourceRef source;
  std::string name;
  std::string valuesText;
  int elementCount = 0;
  std::vector<std::unique_ptr<CompiledExpression>> elements;
};

// A statement kept in the circuit: not placed on a page, with the line and page of the
// netlist source it came from and its scope.
struct TextStatementRecord {
  std::string text;
  int pagePosition = -1;
  int line = 0;
  int page = 0;
  int scope = 1;
  int owningPart = -1;
  int flags = 0;                     // bit 0: switched off, skipped by every pass
  std::string sourceFile;            // the file of the statement's scope, or empty
  int includeDepth = 0;              // .INCLUDE files between the statement and its scope's text
  const void* placedText = nullptr;  // a statement grid text placed on a schematic page
};

struct ExpansionCircuit;

struct AttributeExpander {
  ExpansionCircuit* owner = nullptr;  // null for an expander without a circuit
  int definitionCount = 0;
  int scopeCount = 0;                 // scopes that have a table
  int bracesOnly = 0;
  std::vector<std::vector<std::unique_ptr<DefinitionEntry>>> scopes;
  int noLibraryLoad = 0;
  // Set while the libraries' global definitions are read: a name the circuit defines
  // itself keeps its own definition (the library's is passed over without a message).
  int loadingLibraries = 0;

  void Init(ExpansionCircuit* ownerCircuit);
  void Clear();
  void Free() { Clear(); }
  // The entries of a scope (empty when the scope has no table).
  const std::vector<std::unique_ptr<DefinitionEntry>>& Entries(int scope) const;
  bool HasTables() const { return scopeCount > 0; }
};

// What the expander needs of a circuit document: its scope table, .ARRAY table, paths,
// and the ways to reach its parts and models. The compiler fills it at the start of a
// compile; a document that is not a circuit leaves `owner` of its expander null.
struct ExpansionCircuit {
  CircuitModel* model = nullptr;        // the element list (may be null in tools)
  ModelDocument* models = nullptr;      // for LOT/DEV tolerances of definitions
  AttributeExpander expander;
  std::vector<ScopeEntry> scopeTable;
  // The scope paths last written (ScopePathText); cleared when a row's path is set.
  mutable ScopePathMemo scopePathMemo;
  std::vector<ArrayEntry> arrays;
  // The .PARAM, .FUNC and .OPTIONS statements read, in order (stable addresses).
  std::vector<std::unique_ptr<TextStatementRecord>> statementRecords;
  int windowKind = 2;                   // 1 schematic, 2 SPICE text
  std::string filePath;                 // the circuit's own file
  std::string title;                    // the document title
  int textPageIndex = 0;
  int netlistExport = 0;                // a schematic is being written as a netlist
  // The scope a part was expanded into; unset: every part is in scope 1.
  std::function<int(const CircuitElement& part)> partScope;
  // The analysis document's expander, which keeps its values for the run.
  AttributeExpander* analysisExpander = nullptr;

  int LastScope() const { return static_cast<int>(scopeTable.size()) - 1; }
  int ScopeKind(int scope) const;
  int ScopeOfPart(const CircuitElement* part) const;
  // The scope that called `scope` (the scope of its calling part).
  int CallerScope(int scope) const;
  // Makes the row of a scope called by `callingPart` from `callerScope`, with what walks
  // up the callers need kept in it; returns the new scope.
  int AddCalledScope(CircuitElement& callingPart, int callerScope, int definitionKind);
};

}  // namespace qv
