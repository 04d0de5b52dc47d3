/*
 * Gives the device builders their view of the circuit being compiled: its document, expansion,
 * model table and the scope of a part. Attribute and model-name look-ups expand the text in the
 * part's scope first, then search the model table by type, scope and name. Names that found
 * nothing are kept in a small global memo while a ModelNameMissMemo lives. Failures travel through
 * an error argument that success leaves alone, with kMsgAlreadyReported as the mark that no
 * further message is due.
 */
#include "netlist/builders/build_support.h"

#include <array>
#include <new>
#include <string>
#include <string_view>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/electrical_types.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_statement.h"
#include "netlist/expansion/expand_report.h"

namespace qv {

CompileDocument* BuildDocument() { return Compile().g_currentCircuitDoc; }

// Null without a document or without its expansion; the attribute readers then fall back to the
// text as written, and PartScope to scope 1.
ExpansionCircuit* BuildExpansion() {
  CompileDocument* doc = BuildDocument();
  return doc ? doc->expansion : nullptr;
}

ModelDocument* BuildModels() {
  CompileDocument* doc = BuildDocument();
  return doc ? doc->models : nullptr;
}

int PartScope(const CircuitElement& part) {
  ExpansionCircuit* expansion = BuildExpansion();
  return expansion ? expansion->ScopeOfPart(&part) : 1;
}

std::string ExpandedAttributeValue(const CircuitElement& part, int attribute, MessageId& error) {
  if (ExpansionCircuit* expansion = BuildExpansion()) {
    // A local code keeps success from clearing an error the caller already holds, so several
    // expansions can share one check. A later failure does replace an earlier code.
    MessageId err = kMsgOk;
    std::string text = ExpandPartAttributeValue(*expansion, &part, attribute, err);
    if (err != kMsgOk) error = err;
    return text;
  }
  return GetAttributeValue(&part, AttributeKeyRef(attribute));
}

std::string ExpandedAttributeText(const CircuitElement& part, int attribute, MessageId& error) {
  if (ExpansionCircuit* expansion = BuildExpansion()) {
    MessageId err = kMsgOk;
    std::string text = ExpandPartAttributeText(expansion->expander, &part, attribute, err);
    if (err != kMsgOk) error = err;
    return text;
  }
  return GetAttributeValue(&part, AttributeKeyRef(attribute));
}

MessageId SetPartAttribute(CircuitElement& part, int attribute, std::string_view text) {
  CompileDocument* doc = BuildDocument();
  try {
    // With a circuit the attribute is set through it; without one, only an attribute the part
    // already has is overwritten.
    if (doc && doc->circuit) {
      if (SetAttributeValue(*doc->circuit, part, AttributeKeyRef(attribute), text)) return kMsgOk;
    } else if (AttributeRecord* record = FindAttribute(&part, AttributeKeyRef(attribute))) {
      record->value.assign(text);
      return kMsgOk;
    }
  } catch (const std::bad_alloc&) {
  }
  AbortOutOfMemory();
  return kMsgAlreadyReported;
}

ModelPartRef MakeModelPartRef(const CircuitElement& part) {
  ModelPartRef ref;
  ref.partName = GetPartNameUpper(&part);
  ref.modelAttribute = GetAttributeValue(&part, AttributeKeyRef(kAttrModel));
  ref.ioModelAttribute = GetAttributeValue(&part, AttributeKeyRef(kAttrIoModel));
  const int type = part.ElectricalType();
  // The type is checked before it indexes the table; -1 stands for a part without a model type.
  ref.modelType = IsValidElectricalType(type) ? ElectricalTypeTable[type].modelType : -1;
  ref.scope = PartScope(part);
  return ref;
}

namespace {

// Model names that found no model of a type in a scope while the parts are built: a
// large netlist's value words ("1K", "10K") are tried as model names part after part,
// and each try searched the model table and the libraries again. A miss stays a miss
// while the model table keeps its size (a library model found is added to it) within
// one component loop; the memo is on only during that loop, and holds a few names.
struct ModelNameMiss {
  std::string name;
  int type = 0;
  int scope = 0;
};
// The rows are valid only for one model document at one table size; models and modelCount record
// which. Rows beyond used hold nothing.
struct ModelNameMisses {
  bool active = false;
  const ModelDocument* models = nullptr;
  std::size_t modelCount = 0;
  std::array<ModelNameMiss, 8> rows;
  std::size_t used = 0;
  std::size_t next = 0;  // the row a new miss replaces once all are used

  // The name is compared exactly, so "1k" and "1K" are separate misses. A changed table size makes
  // the answer false without clearing the rows; the next Add does that.
  bool Holds(const ModelDocument& doc, int type, int scope, std::string_view name) {
    if (!active || models != &doc || modelCount != doc.modelTable.size()) return false;
    for (std::size_t i = 0; i < used; ++i)
      if (rows[i].type == type && rows[i].scope == scope && rows[i].name == name) return true;
    return false;
  }
  void Add(const ModelDocument& doc, int type, int scope, std::string_view name) {
    if (!active) return;
    // A model added since the last miss could be the one a remembered name lacked. When the table
    // grows from 40 to 41 models, the old rows are dropped before the new miss is stored.
    if (models != &doc || modelCount != doc.modelTable.size()) {
      models = &doc;
      modelCount = doc.modelTable.size();
      used = next = 0;
    }
    // The first eight misses fill the rows in order. After that the oldest goes first: the ninth
    // replaces row 0, the tenth row 1, and the index wraps after row 7.
    ModelNameMiss& row = used < rows.size() ? rows[used++] : rows[next++ % rows.size()];
    row.name.assign(name);
    row.type = type;
    row.scope = scope;
  }
};
ModelNameMisses g_modelNameMisses;

// The row of the expanded model name for the part (the I/O model type, or its electrical
// type's), in the part's scope; an expansion failure is reported.
int ModelRowOfName(const CircuitElement& part, bool ioModel, const std::string& name, MessageId expandError,
                   MessageId& error) {
  if (expandError != kMsgOk) {
    // Shown only if the expansion has not reported it yet; in both cases the caller gets
    // kMsgAlreadyReported.
    if (expandError != kMsgAlreadyReported) ReportMessage("NE", &part, expandError);
    error = kMsgAlreadyReported;
    return -1;
  }
  ModelDocument* models = BuildModels();
  // Returning -1 here leaves error untouched, so callers must look at error to tell "no such
  // model" from a failed look-up.
  if (!models || name.empty()) return -1;
  const int electricalType = part.ElectricalType();
  const int type = ioModel ? kModelUio
                   : IsValidElectricalType(electricalType) ? ElectricalTypeTable[electricalType].modelType
                                                           : -1;
  const int scope = PartScope(part);
  if (g_modelNameMisses.Holds(*models, type, scope, name)) return -1;
  int failed = 0;
  const int row = ResolveModelName(*models, type, scope, name, &failed);
  // A failed look-up is not remembered as a miss: the memo would answer -1 the next time without
  // setting error, and the failure would pass for a missing name.
  if (failed) error = kMsgAlreadyReported;
  else if (row < 0) g_modelNameMisses.Add(*models, type, scope, name);
  return row;
}

}  // namespace

// Starts from an empty memo. The memo is one global, so lifetimes must not nest: the end of an
// inner one would switch it off for the outer one too.
ModelNameMissMemo::ModelNameMissMemo() {
  g_modelNameMisses = ModelNameMisses();
  g_modelNameMisses.active = true;
}
// Clears the document pointer along with the names, so a later document at the same address cannot
// match old misses.
ModelNameMissMemo::~ModelNameMissMemo() { g_modelNameMisses = ModelNameMisses(); }

int ResolvePartModelRow(const CircuitElement& part, int attribute, MessageId& error) {
  MessageId expandError = kMsgOk;
  const std::string name = ExpandedAttributeText(part, attribute, expandError);
  // Only the I/O MODEL attribute selects the I/O model type; other attributes use the model type
  // of the part's electrical type.
  return ModelRowOfName(part, attribute == kAttrIoModel, name, expandError, error);
}

int ResolveModelWordRow(const CircuitElement& part, std::string_view word, MessageId& error) {
  MessageId expandError = kMsgOk;
  std::string name;
  if (ExpansionCircuit* expansion = BuildExpansion())
    name = ExpandPartModelName(expansion->expander, &part, word, expandError);
  else
    name = std::string(word);
  return ModelRowOfName(part, false, name, expandError, error);
}

ModelInstance* PartModelInstance(const CircuitElement& part, MessageId& error) {
  ModelDocument* models = BuildModels();
  // Without a model table the missing model is reported here, with the MODEL text as written;
  // otherwise a null instance only sets error.
  if (!models) {
    const std::string name = GetAttributeValue(&part, AttributeKeyRef(kAttrModel));
    ReportMessage("NE", &part, kMsgMissingModel, name.c_str());
    error = kMsgAlreadyReported;
    return nullptr;
  }
  ModelInstance* instance = GetPartModelInstance(*models, MakeModelPartRef(part));
  if (!instance) error = kMsgAlreadyReported;
  return instance;
}

ModelInstance* RowModelInstance(int row, MessageId& error) {
  ModelDocument* models = BuildModels();
  ModelInstance* instance = models ? GetModelInstance(*models, -1, row) : nullptr;
  if (!instance) error = kMsgAlreadyReported;
  return instance;
}

double ModelParameter(const ModelInstance* model, int index, double fallback) {
  // Parameters are addressed by slot number, and a slot outside the model's list counts as not
  // given. A parameter given as 0 is returned as 0, not as the fallback.
  if (!model || index < 0 || static_cast<std::size_t>(index) >= model->working.values.size()) return fallback;
  const double value = model->working.values[static_cast<std::size_t>(index)];
  return IsNotGiven(value) ? fallback : value;
}

MessageId LinkDeviceWithModel(DeviceInstance& device, int electricalType, ModelInstance* model,
                              CircuitElement& part) {
  device.model = model;
  return LinkDeviceToPart(&device, electricalType, model, nullptr, part);
}

MessageId ReportPartMessage(bool report, const CircuitElement* part, MessageId id, const char* a,
                            const char* b) {
  // Null arguments become empty strings, since the message text may format them with %s.
  if (report) ReportMessage("NE", part, id, a ? a : "", b ? b : "");
  if (CompileDocument* doc = BuildDocument(); doc && part) SetErrorSourcePart(*doc, part);
  return kMsgAlreadyReported;
}

std::string ResolvePartDataFile(const std::string& circuitPath, std::string name) {
  const std::size_t q1 = name.find('"'), q2 = name.rfind('"');
  // Takes what lies between the first and last quote; a single quote gives q1 equal to q2 and
  // stays in the name.
  if (q1 != std::string::npos && q2 > q1) name = name.substr(q1 + 1, q2 - q1 - 1);
  TrimSpace(name);
  std::string path = name;
  // An empty name leaves here, so the front() below has a character to read.
  if (name.empty() || ResolveFilePath(path, kPathData) == kMsgOk) return path;
  const std::string native = NativePath(name);
  const std::string own = NativePath(circuitPath);
  // Only a relative name is tried beside the circuit, and only if the circuit path has a
  // directory. For circuit "/work/amp.cir" and name "lna.s2p" the candidate is "/work/lna.s2p".
  if (native.front() != '/' && own.rfind('/') != std::string::npos) {
    const std::string beside = own.substr(0, own.rfind('/') + 1) + native;
    if (FileExists(beside) == kMsgOk) return FindPathIgnoringCase(beside);
  }
  return name;
}

}  // namespace qv
