#include "netlist/builders/build_passive.h"

#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "netlist/builders/build_support.h"
#include "netlist/reader/compile_state.h"
#include "netlist/builders/device_instance.h"
#include "netlist/statements/element_part.h"
#include "netlist/models/model_statement.h"
#include "devices/model_type_table.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/builders/passive_value.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

bool ModelAfterValue(int dialect) { return dialect == kDialectSpice3 || dialect == kDialectHSpice; }

// The first two words of a VALUE text; a word followed by "=" is not taken (it starts a
// keyword assignment such as TC=) and ends the words.
struct ValueWords {
  std::string first, second;
  int count = 0;
  std::string remainder;  // the text after the words taken, leading blanks skipped
};

ValueWords SplitValueWords(const std::string& text) {
  ValueWords words;
  const char* p = text.c_str();
  for (std::string* word : {&words.first, &words.second}) {
    const char* start = p;
    std::string value = NextValueWordToString(p, false);
    const char* after = p;
    SkipBlanks(after, false);
    if (value.empty() || *after == '=') {
      p = start;
      break;
    }
    *word = std::move(value);
    ++words.count;
  }
  SkipBlanks(p, false);
  words.remainder = p;
  return words;
}

// Tells whether the word names a model of the part's type. The part is not changed: the
// caller writes the MODEL attribute once it knows which word is the model (most parts of
// a large netlist give a plain value and keep no MODEL attribute).
bool TryModelWord(const CircuitElement& part, const std::string& word, int& row, MessageId& error) {
  row = ResolveModelWordRow(part, word, error);
  return row >= 0;
}

bool FirstWordIsAssignment(const std::string& value) {
  const char* p = value.c_str();
  NextValueWordToString(p, false);
  SkipBlanks(p, false);
  return *p == '=';
}

// Builds what R, L and C share: the model row resolved and the model instance made.
ModelInstance* PassiveModel(CircuitElement& part, MessageId& error) {
  const int row = ResolvePassiveModel(part, error);
  if (error != kMsgOk) return nullptr;
  if (GetAttributeValue(&part, AttributeKeyRef(kAttrModel)).empty()) return nullptr;
  return RowModelInstance(row, error);
}

}  // namespace

int ResolvePassiveModel(CircuitElement& part, MessageId& error) {
  const int dialect = part.spiceFormat;
  const bool wordForms = ModelAfterValue(dialect) || dialect == kDialectAmbiguous;
  int row = -1;
  if (wordForms) {
    const ValueWords words = SplitValueWords(GetAttributeValue(&part, AttributeKeyRef(kAttrValue)));
    bool firstIsModel = false, secondIsModel = false;
    if (ModelAfterValue(dialect) && words.count == 2) {
      secondIsModel = TryModelWord(part, words.second, row, error);
    } else if (words.count >= 1) {
      firstIsModel = TryModelWord(part, words.first, row, error);
      if (!firstIsModel && error == kMsgOk && dialect == kDialectAmbiguous && words.count == 2)
        secondIsModel = TryModelWord(part, words.second, row, error);
    }
    if (error != kMsgOk) return -1;
    std::string model, value;
    const std::string first = words.count >= 1 ? words.first : "0";
    const std::string second = words.count >= 2 ? words.second : "0";
    if (firstIsModel) {
      model = words.first;
      value = second;
    } else if (secondIsModel) {
      if (dialect == kDialectAmbiguous) part.spiceFormat = kDialectSpice3;
      model = words.second;
      value = first;
    } else if (words.count < 2) {
      if (dialect == kDialectAmbiguous && words.count == 0) part.spiceFormat = kDialectSpice3;
      value = first;
    } else if (ModelAfterValue(dialect) || ModelAfterValue(CurrentStatementDialect())) {
      model = words.second;
      value = first;
    } else {
      model = words.first;
      value = second;
    }
    value += ' ';
    value += words.remainder;
    // No model on a part without a MODEL attribute adds none (an empty one reads the same,
    // and a large netlist would hold one for every part).
    const bool modelUnchanged = model.empty() && !FindAttribute(&part, AttributeKeyRef(kAttrModel));
    if ((!modelUnchanged && SetPartAttribute(part, kAttrModel, model) != kMsgOk) ||
        SetPartAttribute(part, kAttrValue, value) != kMsgOk) {
      error = kMsgAlreadyReported;
      return -1;
    }
  }
  if (ModelAfterValue(part.spiceFormat) && GetAttributeValue(&part, AttributeKeyRef(kAttrValue)).empty() &&
      SetPartAttribute(part, kAttrValue, "0") != kMsgOk) {
    error = kMsgAlreadyReported;
    return -1;
  }
  const std::string model = GetAttributeValue(&part, AttributeKeyRef(kAttrModel));
  if (model.empty()) return -1;
  row = ResolvePartModelRow(part, kAttrModel, error);
  if (error != kMsgOk) return -1;
  if (row >= 0) return row;

  // No model of that name: in the word-order dialects a lone name before a keyword
  // assignment (or before nothing) is the value itself, a parameter name.
  const std::string oldValue = GetAttributeValue(&part, AttributeKeyRef(kAttrValue));
  if (wordForms && (oldValue.empty() || FirstWordIsAssignment(oldValue))) {
    if (SetPartAttribute(part, kAttrValue, model + " " + oldValue) != kMsgOk ||
        SetPartAttribute(part, kAttrModel, "") != kMsgOk)
      error = kMsgAlreadyReported;
    return -1;
  }
  if (ModelDocument* models = BuildModels())
    ResolvePartModel(*models, MakeModelPartRef(part), 3);
  else
    ReportPartMessage(true, &part, kMsgMissingModel, model.c_str());
  error = kMsgAlreadyReported;
  return -1;
}

MessageId BuildResistor(CircuitElement& part) {
  CompileState& c = Compile();
  MessageId error = kMsgOk;
  Resistor* r = NewResistor(c.g_pinNodes[0], c.g_pinNodes[1], 0.5, 1, error);
  if (!r) return error;
  ModelInstance* model = PassiveModel(part, error);
  if (error != kMsgOk) return error;
  r->header.model = model;
  r->v.tc1 = r->v.tc2 = NotGivenValue;
  return ParsePassiveValue(kTypeResistorPart, r->header, r->v, {}, model, part);
}

MessageId BuildCapacitor(CircuitElement& part) {
  CompileState& c = Compile();
  MessageId error = kMsgOk;
  Capacitor* cap = NewCapacitor(c.g_pinNodes[0], c.g_pinNodes[1], 1.0, error);
  if (!cap) return error;
  ModelInstance* model = PassiveModel(part, error);
  if (error != kMsgOk) return error;
  cap->header.model = model;
  return ParsePassiveValue(kTypeCapacitorPart, cap->header, cap->v,
                           {&cap->initialVoltage, &cap->initialVoltageGiven}, model, part);
}

MessageId BuildInductor(CircuitElement& part) {
  CompileState& c = Compile();
  MessageId error = kMsgOk;
  Inductor* l = NewInductor(0.0, c.g_pinNodes[0], c.g_pinNodes[1], error);
  if (!l) return error;
  l->header.part = &part;
  ModelInstance* model = PassiveModel(part, error);
  if (error != kMsgOk) return error;
  l->header.model = model;
  return ParsePassiveValue(kTypeInductorPart, l->header, l->v, {&l->initialCurrent, &l->initialCurrentGiven},
                           model, part);
}

}  // namespace qv
