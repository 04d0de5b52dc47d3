/*
 * Loads the values behind a model name, lets a grid edit them as text, and writes them back as a
 * .MODEL statement. LoadPartModelParameters tries the circuit's own statement, then the libraries,
 * then the type's defaults, and each route fills the struct through TakeValues. The cell functions
 * change that struct alone; the circuit's text stays as it is until SavePartModelToCircuit. An
 * index into the values has a meaning only together with the struct's type, so a change of type
 * must reload the whole set.
 */
#include "editor/part_model_parameters.h"

#include <algorithm>
#include <vector>

#include "circuit/cir_doc.h"
#include "core/number_text.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "editor/model_name_list.h"
#include "editor/page_operations.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_parameter_text.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_document.h"
#include "netlist/statements/library_lookup.h"

namespace qv {
namespace {

// Where the circuit's own statement of a model stands: its page, first and last line
// (continuation lines included), and its text.
struct OwnStatement {
  int page = -1;
  int first = 0;
  int last = 0;
  std::string text;  // on one line: continuation lines joined without their '+'
};

// The word ends at a blank or an opening parenthesis, so "NPN (BF=100)" and "NPN(BF=100)" both
// give "NPN". Blank text gives an empty string.
std::string FirstWord(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_first_of(" \t(", start);
  return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

bool IsContinuation(std::string_view line) {
  const std::size_t k = line.find_first_not_of(" \t");
  return k != std::string_view::npos && line[k] == '+';
}

// The circuit's ".MODEL name keyword" statement of the model type's family.
OwnStatement FindOwnStatement(CCirDoc& document, int modelType, const std::string& name) {
  // Pages are searched in order and lines from the top, and the first match wins; page stays -1
  // without one. For ".MODEL Q1 AKO:Q0 NPN (BF=100)" the name is Q1 and the keyword NPN.
  OwnStatement found;
  for (int page = 0; page < static_cast<int>(document.circuit.pages.size()); ++page) {
    if (document.circuit.pages[static_cast<std::size_t>(page)].type == kPageSchematic) continue;
    const TextBuffer* text = document.PageText(page);
    if (!text) continue;
    const int lines = text->LineCount();
    for (int line = 0; line < lines; ++line) {
      std::string_view rest = text->Line(line);
      const std::size_t start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos || !StartsWithNoCase(rest.substr(start), ".MODEL")) continue;
      rest = rest.substr(start + 6);
      // A blank must follow the six characters of .MODEL, so a longer word such as .MODELS is
      // passed over.
      if (rest.empty() || (rest[0] != ' ' && rest[0] != '\t')) continue;
      const std::string model = FirstWord(rest);
      if (!EqualNoCase(model, name)) continue;
      rest = rest.substr(rest.find(model) + model.size());
      std::string keyword = FirstWord(rest);
      // "AKO:base" comes before the keyword.
      if (StartsWithNoCase(keyword, "AKO:")) keyword = FirstWord(rest.substr(rest.find(keyword) + keyword.size()));
      const int type = FindModelType(keyword);
      // Base types are compared, so a MOSFET statement is found whichever LEVEL row the caller's
      // type is, while a model of the same name in another family is skipped.
      if (type < 0 || BaseModelType(type) != BaseModelType(modelType)) continue;
      found.page = page;
      found.first = found.last = line;
      found.text = std::string(text->Line(line));
      while (found.last + 1 < lines && IsContinuation(text->Line(found.last + 1))) {
        const std::string_view next = text->Line(++found.last);
        found.text += " " + std::string(next.substr(next.find('+') + 1));
      }
      return found;
    }
  }
  return found;
}

// The named values of a resolved instance.
void TakeValues(PartModelParameters& model, const ModelInstance& instance) {
  model.type = instance.type;
  // The named count of the type's table row fixes how many values the model has. An instance with
  // more is cut to it, one with fewer is filled up with NotGivenValue, and a type without a row
  // leaves no parameters.
  const ModelTypeEntry* row = GetModelTypeEntry(model.type);
  const std::size_t count = row ? static_cast<std::size_t>(row->namedCount) : 0;
  model.values.values.assign(instance.working.values.begin(),
                             instance.working.values.begin() + std::min(count, instance.working.values.size()));
  model.values.values.resize(count, NotGivenValue);
  model.values.texts = instance.working.texts;
  if (TypeHasTextParameters(model.type)) model.values.texts.resize(count);
}

// Goes through a fresh instance, so defaults arrive in the same layout as parsed values. The
// model's name, source file and AKO base are left alone.
void TakeDefaults(PartModelParameters& model, int type) {
  ModelInstance instance;
  AllocModelParameters(instance, type);
  FillModelDefaults(instance, type, true);
  instance.type = type;
  TakeValues(model, instance);
}

// A row's values through an instance of it; false when the statement cannot be read.
bool TakeRow(PartModelParameters& model, ModelDocument& models, int row) {
  ModelInstance* instance = GetModelInstance(models, -1, row);
  if (!instance) return false;
  TakeValues(model, *instance);
  return true;
}

bool IsSwitch(int type) { return type == kModelVswitch || type == kModelIswitch; }

bool IsMosfetFamily(int type) { return BaseModelType(type) == kModelNmos || BaseModelType(type) == kModelPmos; }

// Replaces lines first..last (or inserts before `first` when last < first) of the page.
void ReplacePageLines(TextBuffer& page, int first, int last, const std::vector<std::string>& added) {
  std::vector<std::string> lines = TextLinesOf(page.Text());
  const bool endsWithLineEnd = !page.Text().empty() && page.Text().back() == '\n';
  first = std::min(first, static_cast<int>(lines.size()));
  // With last one below first nothing is erased and the new lines go in before first; first 3 and
  // last 4 take out two lines. Both ends are held to the line count, so a first beyond the end
  // appends.
  if (last >= first) lines.erase(lines.begin() + first, lines.begin() + std::min(last + 1, static_cast<int>(lines.size())));
  lines.insert(lines.begin() + first, added.begin(), added.end());
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += lines[i] + (i + 1 < lines.size() || endsWithLineEnd ? "\r\n" : "");
  page.SetText(joined);
}

}  // namespace

namespace {

// The size an "L=" or "W=" word of a MOSFET's VALUE text gives (the letter at the start or
// after a blank, then '=' with blanks around it); false when the text gives none.
bool SizeInValueText(const std::string& text, char letter, double* size) {
  // The letter is passed in upper case and matched in either case. In "L=2U W=10U" the W counts
  // because a blank stands before it, and its token runs to the next blank or the end, giving
  // "10U".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != letter || (i > 0 && text[i - 1] != ' ' && text[i - 1] != '\t'))
      continue;
    std::size_t j = text.find_first_not_of(" \t", i + 1);
    if (j == std::string::npos || text[j] != '=') continue;
    j = text.find_first_not_of(" \t", j + 1);
    if (j == std::string::npos) return false;
    const std::string token = text.substr(j, text.find_first_of(" \t", j) - j);
    int error = 0;
    *size = ParseNumber(token.c_str(), &error);
    return error == 0;
  }
  return false;
}

// The value of a named parameter of the model; not given when it has none.
double NamedValue(const PartModelParameters& model, const char* name) {
  for (int i = 0; i < ParameterCount(model); ++i)
    if (EqualNoCase(ParameterName(model, i), name) && static_cast<std::size_t>(i) < model.values.values.size())
      return model.values.values[static_cast<std::size_t>(i)];
  return NotGivenValue;
}

}  // namespace

std::string BinnedModelName(CCirDoc& document, int modelType, const std::string& name, const std::string& valueText) {
  if (!IsMosfetFamily(modelType) || name.empty()) return {};
  double l = 0, w = 0;
  if (!SizeInValueText(valueText, 'L', &l) || !SizeInValueText(valueText, 'W', &w)) return {};
  for (const ListedModel& listed : ListModelNames(document, modelType)) {
    if (listed.name.size() <= name.size() + 1 || listed.name[name.size()] != '.' ||
        !EqualNoCase(std::string_view(listed.name).substr(0, name.size()), name))
      continue;
    const PartModelParameters bin = LoadPartModelParameters(document, modelType, listed.name);
    const double limits[4] = {NamedValue(bin, "LMIN"), NamedValue(bin, "LMAX"), NamedValue(bin, "WMIN"),
                              NamedValue(bin, "WMAX")};
    // A bin that lacks a limit cannot be compared and is passed over. That includes a statement
    // with braced values, which loads with no parameters.
    if (std::any_of(std::begin(limits), std::end(limits), [](double v) { return IsNotGiven(v); })) continue;
    // A size on the edge shared by two bins fits both, and the first listed is taken: an L of 2U
    // goes to the 1U to 2U bin when that comes before the 2U to 5U one.
    if (limits[0] <= l && l <= limits[1] && limits[2] <= w && w <= limits[3]) return listed.name;
  }
  return {};
}

// A circuit statement hides a library model of the same name, because the libraries are searched
// only when FindOwnStatement finds nothing. A circuit statement that cannot be parsed leads to the
// defaults, with defined left false, and not to the libraries.
PartModelParameters LoadPartModelParameters(CCirDoc& document, int modelType, const std::string& name) {
  PartModelParameters model;
  model.name = name;
  TrimSpace(model.name);
  // The model goes back with type -1, so its parameter count is 0 and SavePartModelToCircuit
  // refuses it.
  if (modelType < 0 || modelType >= kModelStatementTypes) return model;
  if (!model.name.empty()) {
    if (const OwnStatement own = FindOwnStatement(document, modelType, model.name); own.page >= 0) {
      // Values given as expressions of the circuit's definitions are the run's to work
      // out: such a model is shown with no fields, so its text is never rewritten.
      if (own.text.find('{') != std::string::npos) return model;
      ModelDocument models;
      ModelSourceLocation source;
      source.position[0] = own.first;
      source.position[1] = own.page;
      if (ParseModelStatement(models, own.text, source, 0, "") == kMsgOk && TakeRow(model, models, 0)) {
        model.defined = true;
        model.akoBase = models.modelTable[0].akoName;
        model.lineForm = LineFormOf(model);
        return model;
      }
    } else {
      CompileDocument compile;
      PrepareLibraryLookup(document, compile);
      ModelDocument models;
      MessageId error = kMsgOk;
      const int row = FindLibraryModel(compile, models, modelType, model.name, error);
      if (row >= 0 && TakeRow(model, models, row)) {
        const ModelEntry& entry = models.modelTable[static_cast<std::size_t>(row)];
        model.defined = true;
        model.sourceFile = entry.sourceFile;
        model.memo = entry.memo;
        // A model found in the circuit's own file counts as the circuit's, which an empty
        // sourceFile stands for; a save then adds no "From file" line.
        if (EqualNoCase(model.sourceFile, document.PathName())) model.sourceFile.clear();
        model.lineForm = LineFormOf(model);
        return model;
      }
    }
  }
  TakeDefaults(model, modelType);
  model.lineForm = LineFormOf(model);
  return model;
}

bool HasLineForms(int type) { return type == kModelTline || IsSwitch(type); }

// A single given parameter of the second form decides for 2, even when parameters of the first are
// given too.
int LineFormOf(const PartModelParameters& model) {
  if (!HasLineForms(model.type)) return 0;
  // The second form's parameters: from 4 on (lossy line), 4 and 5 (hysteresis).
  for (int i = 4; i < ParameterCount(model); ++i)
    if (!IsNotGiven(model.values.values[static_cast<std::size_t>(i)])) return 2;
  return 1;
}

// Indexes 0 to 3 belong to form 1 and those from 4 on to form 2, except that a switch has 0 and 1
// in both. Index 5 in form 1 compares true with false and is left out; index 3 compares false with
// false and is in.
bool ParameterInLineForm(int type, int index, int form) {
  if (!HasLineForms(type) || form == 0) return true;
  if (IsSwitch(type) && index < 2) return true;
  return (index >= 4) == (form == 2);
}

// The values stay untouched, so going back to the first choice before a save loses nothing.
// SavePartModelToCircuit clears the other form's values.
void ChooseLineForm(PartModelParameters& model, int form) {
  if (!HasLineForms(model.type) || form == model.lineForm) return;
  model.lineForm = form;
  model.lineFormChanged = true;
}

int ParameterCount(const PartModelParameters& model) { return static_cast<int>(model.values.values.size()); }

std::string ParameterName(const PartModelParameters& model, int index) {
  return GetModelParameterName(model.type, index);
}

std::string ParameterDefaultText(const PartModelParameters& model, int index) {
  const ModelParameterEntry* p = GetModelParameterEntry(model.type, index);
  if (!p) return {};
  if (p->valueType == kModelValueText) return p->defaultText ? p->defaultText : "";
  if (p->valueType == kModelValueState) return std::string(1, static_cast<char>(p->defaultValue));
  return FormatParameterValue(p->defaultValue);
}

std::string ParameterCellText(const PartModelParameters& model, int index) {
  const ModelParameterEntry* p = GetModelParameterEntry(model.type, index);
  if (!p || index < 0 || index >= ParameterCount(model)) return {};
  const std::size_t k = static_cast<std::size_t>(index);
  if (p->valueType == kModelValueText) return k < model.values.texts.size() ? model.values.texts[k] : std::string();
  const double value = model.values.values[k];
  if (p->valueType == kModelValueState) {
    const int c = static_cast<int>(value);
    // Codes outside 1 to 255 show as an empty cell, which is also how a cleared state, stored as
    // 0, comes back.
    return c > 0 && c < 256 ? std::string(1, static_cast<char>(c)) : std::string();
  }
  return FormatParameterValue(value);
}

CellStore StoreParameterCellText(PartModelParameters& model, int index, std::string_view text, int* level) {
  const ModelParameterEntry* p = GetModelParameterEntry(model.type, index);
  if (!p || index < 0 || index >= ParameterCount(model)) return CellStore::kRefused;
  std::string typed(text);
  TrimSpace(typed);
  // The shown text is compared, not the number, so leaving a cell as it was does not replace the
  // held value by its formatted form.
  if (typed == ParameterCellText(model, index)) return CellStore::kUnchanged;
  const std::size_t k = static_cast<std::size_t>(index);
  if (p->valueType == kModelValueText) {
    if (model.values.texts.size() <= k) model.values.texts.resize(k + 1);
    model.values.texts[k] = typed;
    return CellStore::kStored;
  }
  if (p->valueType == kModelValueState) {
    model.values.values[k] = typed.empty() ? 0.0 : std::toupper(static_cast<unsigned char>(typed[0]));
    return CellStore::kStored;
  }
  double value = NotGivenValue;
  if (EqualNoCase(typed, "undefined")) {
    // A MOSFET's LEVEL left undefined is level 1; other parameters need a missing default.
    if (!IsNotGiven(p->defaultValue) && !(IsMosfetFamily(model.type) && index == 0)) return CellStore::kRefused;
  } else {
    int error = 0;
    value = ParseNumber(typed.c_str(), &error);
    if (typed.empty() || error) return CellStore::kRefused;
  }
  if (IsMosfetFamily(model.type) && index == 0) {
    // LEVEL is judged by the parameter set it leads to. A level of the same set is stored, while
    // another is handed back to the caller, because the indexes would then mean other parameters.
    // A level that no set has also ends here, and ChangeModelLevel then returns false.
    const int wanted = IsNotGiven(value) ? 1 : static_cast<int>(value);
    if (ModelTypeForLevel(BaseModelType(model.type), wanted) != model.type) {
      if (level) *level = wanted;
      return CellStore::kLevelChange;
    }
  } else if (!IsNotGiven(value) && CheckModelParameter(index, model.type, value, ModelCheckSource{}, false) != kMsgOk) {
    return CellStore::kRefused;
  }
  model.values.values[k] = value;
  return CellStore::kStored;
}

bool ChangeModelLevel(PartModelParameters& model, int level) {
  if (!IsMosfetFamily(model.type)) return false;
  const int type = ModelTypeForLevel(BaseModelType(model.type), level);
  if (type < 0) return false;
  TakeDefaults(model, type);
  // Must follow TakeDefaults, which overwrites the values with the defaults of the new set.
  if (!model.values.values.empty()) model.values.values[0] = level;
  return true;
}

std::string PartModelStatement(const PartModelParameters& model) {
  std::string statement = WriteModelStatement(model.type, kWriteContinuationLines, model.values, ParameterCount(model),
                                              model.name, nullptr, nullptr);
  // A model given as AKO of another stays so: its base comes before the type keyword.
  if (!model.akoBase.empty() && !statement.empty()) {
    // The base goes in right after the name: for Q1 with base Q0, ".MODEL Q1 NPN" becomes ".MODEL
    // Q1 AKO:Q0 NPN", the order FindOwnStatement reads. A text with another beginning is left as
    // written.
    const std::string head = ".MODEL " + model.name + " ";
    if (statement.compare(0, head.size(), head) == 0) statement.insert(head.size(), "AKO:" + model.akoBase + " ");
  }
  return statement;
}

bool SavePartModelToCircuit(CCirDoc& document, PartModelParameters& model) {
  if (model.name.empty() || model.type < 0) return false;
  // Values are cleared only after a form was chosen, so a model loaded with parameters of both
  // forms keeps them. This must come before the statement is made from the values.
  if (model.lineFormChanged) {
    for (int i = 0; i < ParameterCount(model); ++i)
      if (!ParameterInLineForm(model.type, i, model.lineForm)) model.values.values[static_cast<std::size_t>(i)] = NotGivenValue;
    model.lineFormChanged = false;
  }
  const std::vector<std::string> statement = TextLinesOf(PartModelStatement(model));
  if (statement.empty()) return false;
  // The lines are looked up at the moment of writing, not remembered from the load. The match by
  // base type finds the old statement even after ChangeModelLevel gave the model another type.
  const OwnStatement own = FindOwnStatement(document, model.type, model.name);
  if (own.page >= 0) {
    ReplacePageLines(*document.PageText(own.page), own.first, own.last, statement);
  } else {
    const int page = FindModelsPage(document);
    TextBuffer* text = page >= 0 ? document.PageText(page) : nullptr;
    if (!text) return false;
    std::vector<std::string> lines;
    if (!model.sourceFile.empty()) lines.push_back("*** From file " + model.sourceFile);
    if (!model.sourceFile.empty() && !model.memo.empty()) lines.push_back("*** " + model.memo);
    lines.insert(lines.end(), statement.begin(), statement.end());
    // After the page's last line that holds text.
    int at = text->LineCount();
    while (at > 0 && text->Line(at - 1).find_first_not_of(" \t\r\n") == std::string_view::npos) --at;
    // The last index is one below the first, so this inserts. With five lines of which the last
    // two are blank, at is 3 and the statement goes in before those blanks.
    ReplacePageLines(*text, at, at - 1, lines);
  }
  // Cleared after the write, since the lines above are made from them. A second save then finds
  // the circuit's statement and replaces it.
  model.sourceFile.clear();
  model.memo.clear();
  model.defined = true;
  document.SetDirty(1);
  return true;
}

}  // namespace qv
