#pragma once
// .MODEL statements: reading one into the circuit's model table, finding entries by type,
// scope and name, resolving the model a part names, and the LOT/DEV tolerance keywords.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "netlist/models/model_document.h"

namespace qv {

// Reads a .MODEL statement (the whole statement, starting with the word .MODEL) and appends
// one entry to the model table. Returns 0, or 15055 after reporting; on failure the table
// is left as it was.
MessageId ParseModelStatement(ModelDocument& doc, std::string_view statement,
                              const ModelSourceLocation& source, int fromIncludeFile,
                              std::string_view sourceFile);

// The head of a .MODEL statement: name, AKO base name and type keyword, and the position
// just after the keyword.
struct ModelStatementHead {
  std::string name;
  std::string akoName;
  std::string keyword;
  std::size_t rest = 0;
};
ModelStatementHead SplitModelHead(std::string_view statement);

// The sub-type row for the LEVEL of an NMOS or PMOS parameter text (the type itself when
// LEVEL is absent or unknown); other types are returned unchanged.
int GetLevelSubType(int type, std::string_view parameterText);

// Row of the entry with this base type and scope whose name equals the name without case,
// or -1.
int FindModelInScope(const ModelDocument& doc, int type, int scope, std::string_view name);

// FindModelInScope for the base type of the type, then in the enclosing scopes (a macro
// scope to its parent, the circuit to the global include file); -1 when none has it.
int FindModelEntry(const ModelDocument& doc, int type, int scope, std::string_view name);

// The model-table row for a model name: the table, then the model libraries; an LPNP part
// also accepts a PNP model and a PNP part an LPNP model of the circuit. -1 when not found;
// *outFlag is set when the library search failed and has reported.
int ResolveModelName(ModelDocument& doc, int type, int scope, std::string_view name, int* outFlag);

// What model resolution needs to know of a part.
struct ModelPartRef {
  std::string partName;
  std::string modelAttribute;    // the MODEL attribute (kind 3), before expansion
  std::string ioModelAttribute;  // the I/O MODEL attribute (kind 7), before expansion
  int modelType = -1;            // the model type of the part's electrical type
  int scope = 1;
};

// ResolveModelName, reporting 10852 (I/O model) or 10834 when the model is missing.
int ResolveModelOrReport(ModelDocument& doc, const ModelPartRef& part, int type, int scope,
                         std::string_view name);

// The row of the part's MODEL (attributeKind 3) or I/O MODEL (7) model; -1 after reporting.
int ResolvePartModel(ModelDocument& doc, const ModelPartRef& part, int attributeKind);

}  // namespace qv
