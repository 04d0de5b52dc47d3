/*
 * Carries out the edits and searches of a model library on CLBRDoc objects, without any window.
 * Models are addressed by type and by index within that type, and most searches go through the
 * list from LibraryWindowTypes, whose order decides which match comes first. Cell texts are
 * converted to and from the doubles of model.values. SPICE text can be written from a library and
 * read back into one, the latter through a temporary ModelDocument for each statement.
 */
#include "netlist/models/library_editing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/number_text.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_parameter_text.h"
#include "netlist/models/model_statement.h"

namespace qv {
namespace {

std::string UpperCopy(std::string text) { return MakeUpper(text); }

}  // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid. The
// ascending type order settles ties and first matches in the functions below.
const std::vector<int>& LibraryWindowTypes() {
  static const std::vector<int> types = [] {
    std::vector<int> list;
    for (int type = 0; type < kModelStatementTypes; ++type)
      if (ModelTypeTable[type].kind == kModelKindAnalog && type != kModelLpnp) list.push_back(type);
    return list;
  }();
  return types;
}

int BusiestLibraryType(const CLBRDoc& library) {
  int best = 0, bestCount = 0;
  for (int type : LibraryWindowTypes()) {
    const int count = library.CountModels(type);
    // The strict comparison keeps the earlier type when two counts are equal.
    if (count > bestCount) best = type, bestCount = count;
  }
  return best;
}

// Resizes the values to the type's named parameters. Text parameters have no numeric default and
// stay 0 as placeholders, which keeps positions equal to parameter numbers. A type without a
// parameter table leaves the model unchanged.
void SetLibraryModelDefaults(LibraryModel& model) {
  const ModelTypeEntry* entry = GetModelTypeEntry(model.type);
  if (!entry || !entry->parameters) return;
  model.values.assign(static_cast<std::size_t>(entry->namedCount), 0.0);
  for (int i = 0; i < entry->namedCount; ++i)
    if (entry->parameters[i].valueType != kModelValueText) model.values[static_cast<std::size_t>(i)] = entry->parameters[i].defaultValue;
}

std::string LibraryCellText(const LibraryModel& model, int parameter) {
  const ModelParameterEntry* p = GetModelParameterEntry(model.type, parameter);
  if (!p || parameter < 0 || static_cast<std::size_t>(parameter) >= model.values.size()) return "";
  const double value = model.values[static_cast<std::size_t>(parameter)];
  switch (p->valueType) {
    case kModelValueState: {
      // A state is stored as its character code, so 67 shows as "C"; 0 means no state and shows an
      // empty cell.
      const int c = static_cast<int>(value);
      return c > 0 && c < 256 ? std::string(1, static_cast<char>(c)) : std::string();
    }
    case kModelValueText: return "";
    default: return FormatParameterValue(value);
  }
}

// The slot is written only after the checks have passed, so a refused text leaves the old value in
// place.
bool StoreLibraryCellText(LibraryModel& model, int parameter, std::string_view text) {
  const ModelParameterEntry* p = GetModelParameterEntry(model.type, parameter);
  if (!p || parameter < 0 || static_cast<std::size_t>(parameter) >= model.values.size()) return false;
  std::string trimmed(text);
  TrimSpace(trimmed);
  double& slot = model.values[static_cast<std::size_t>(parameter)];
  if (p->valueType == kModelValueState) {
    // Only the first character counts: " cx" is stored as 67, the code of "C". An empty text
    // clears the state.
    slot = trimmed.empty() ? 0.0 : std::toupper(static_cast<unsigned char>(trimmed[0]));
    return true;
  }
  if (p->valueType != kModelValueReal) return false;
  double value = 0.0;
  if (EqualNoCase(trimmed, "undefined")) {
    // A parameter with a real default cannot be made undefined.
    if (!IsNotGiven(p->defaultValue)) return false;
    value = NotGivenValue;
  } else {
    int error = 0;
    value = ParseNumber(trimmed.c_str(), &error);
    if (trimmed.empty() || error) return false;
    // The range check follows the parse because it needs the number; "undefined" does not go
    // through it.
    if (CheckModelParameter(parameter, model.type, value, ModelCheckSource{}, false) != kMsgOk) return false;
  }
  slot = value;
  return true;
}

std::string EditedLibraryModelName(int type, std::string_view text) {
  // The cut comes before the clean-up, so only the kept characters are examined.
  return SanitizeModelName(type, text.substr(0, kLibraryNameChars), '_');
}

std::string CopyNameInTarget(const CLBRDoc& target, int type, const std::string& name, bool sameLibrary) {
  std::string candidate = name;
  // 18 characters and "_copy" make 23, the longest name allowed.
  if (sameLibrary) candidate = name.substr(0, 18) + "_copy";
  // Numbers are appended to the entered name, not to the "_copy" form. Copying Q1 within its
  // library tries Q1_copy, then Q11, then Q12. A name already at full length has no room for a
  // digit, so new1, new2 and so on are tried.
  const std::string base = name.size() >= kLibraryNameChars ? std::string("new") : name;
  for (int n = 1; target.FindModelIndex(candidate, type) >= 0; ++n) candidate = base + std::to_string(n);
  return candidate;
}

LibraryModel* CopyLibraryModel(const CLBRDoc& source, int type, const std::string& name, CLBRDoc& target) {
  const int index = source.FindModelIndex(name, type);
  const LibraryModel* original = index >= 0 ? source.GetModel(type, index) : nullptr;
  if (!original) return nullptr;
  // Taken before AddModel, so nothing read afterwards depends on `original` still being valid once
  // the library has grown.
  const LibraryModel copy = *original;  // the target may be the source
  LibraryModel* added = target.AddModel(type);
  if (!added) return nullptr;
  added->values = copy.values;
  added->memo = copy.memo;
  added->name = CopyNameInTarget(target, type, copy.name, &source == &target);
  return added;
}

// Both sides are upper-cased before the comparison, which is how case is ignored. The result's
// index counts within the type, as GetModel expects.
std::optional<LibraryMatch> FindModelInType(const CLBRDoc& library, int type, const std::string& pattern) {
  const std::string upperPattern = UpperCopy(pattern);
  const int count = library.CountModels(type);
  for (int n = 0; n < count; ++n) {
    const LibraryModel* model = library.GetModel(type, n);
    if (WildcardMismatch(upperPattern.c_str(), UpperCopy(model->name).c_str()) == 0) return LibraryMatch{type, n};
  }
  return std::nullopt;
}

std::optional<LibraryMatch> FindModelInLibrary(const CLBRDoc& library, int currentType, const std::string& pattern) {
  // The current type wins even if an earlier type also has a match. The loop then visits it a
  // second time, which cannot change the result.
  if (auto match = FindModelInType(library, currentType, pattern)) return match;
  for (int type : LibraryWindowTypes())
    if (auto match = FindModelInType(library, type, pattern)) return match;
  return std::nullopt;
}

// Errors go into error codes instead of exceptions, so a missing folder gives an empty result.
// `match` is written only when a model is found.
std::string FindModelOnDisk(const std::string& folder, const std::string& name, LibraryMatch& match) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && EqualNoCase(it->path().extension().string(), ".lbr")) files.push_back(it->path());
  // Directory order is unspecified; sorting makes the file chosen among several holders of the
  // name repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    CLBRDoc library;
    // An unreadable library is passed over and the search goes on with the next file.
    if (library.ReadLibraryFile(file.string(), false) != kMsgOk) continue;
    for (int type : LibraryWindowTypes()) {
      const int index = library.FindModelIndex(name, type);
      if (index >= 0) {
        match = {type, index};
        return file.string();
      }
    }
  }
  return "";
}

std::string LibraryAsSpiceText(const CLBRDoc& library, const std::string& fileName, const std::string& company,
                               const std::string& user, const std::string& dateStamp) {
  std::string out = "*****\n* " + fileName + " " + company + " " + user + "\n";
  if (!dateStamp.empty()) out += "* " + dateStamp + "\n";
  out += "*****\n";
  for (int type : LibraryWindowTypes()) {
    const int count = library.CountModels(type);
    for (int n = 0; n < count; ++n) {
      const LibraryModel* model = library.GetModel(type, n);
      // A .MODEL statement needs a name, so nameless models are left out.
      if (model->name.empty()) continue;
      // The memo is written as a comment line, which AddModelsFromSpiceText drops when it reads
      // the text back.
      if (!model->memo.empty()) out += "*** " + model->memo + "\n";
      ModelValues values;
      values.values = model->values;
      std::string statement = WriteModelStatement(type, kWriteContinuationLines, values,
                                                  static_cast<int>(model->values.size()), model->name, nullptr, nullptr);
      // The file is written with the platform's own line ends.
      statement.erase(std::remove(statement.begin(), statement.end(), '\r'), statement.end());
      out += statement + "\n";
    }
  }
  return out;
}

namespace {

// The statements of a SPICE text: continuation lines ("+") joined with a blank, comment
// lines dropped; each with the line it starts on.
std::vector<std::pair<std::string, int>> SpiceStatements(std::string_view text) {
  std::vector<std::pair<std::string, int>> statements;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '*') continue;
    // A "+" line with no statement before it has nothing to extend and becomes a statement of its
    // own.
    if (line[first] == '+' && !statements.empty()) statements.back().first += " " + line.substr(first + 1);
    else statements.emplace_back(line.substr(first), number);
    if (end == text.size()) break;
  }
  return statements;
}

}  // namespace

// Subcircuits may nest, so their depth is counted; a surplus .ENDS cannot push it below 0 and hide
// later models.
int AddModelsFromSpiceText(CLBRDoc& library, std::string_view text) {
  int depth = 0, added = 0;
  for (const auto& [statement, line] : SpiceStatements(text)) {
    if (StartsWithNoCase(statement, ".SUBCKT")) ++depth;
    else if (StartsWithNoCase(statement, ".ENDS")) depth = std::max(0, depth - 1);
    if (depth > 0 || !StartsWithNoCase(statement, ".MODEL")) continue;
    // A fresh document for each statement keeps models apart, so index 0 below is the model just
    // parsed.
    ModelDocument models;
    ModelSourceLocation source;
    source.position[0] = line;
    if (ParseModelStatement(models, statement, source, 0, "") != kMsgOk) continue;
    ModelInstance* instance = GetModelInstance(models, -1, 0);
    // A binary library holds numbers only: digital models (with their texts) stay out.
    if (!instance || instance->type < 0 || instance->type >= kModelStatementTypes ||
        ModelTypeTable[instance->type].kind != kModelKindAnalog)
      continue;
    LibraryModel* model = library.AddModel(instance->type);
    // Without room for a new model the loop stops, and the models added so far stay.
    if (!model) break;
    // The two value lists may differ in length; only the common part is copied, and further
    // library values keep what AddModel gave them.
    const std::size_t count = std::min(model->values.size(), instance->working.values.size());
    std::copy_n(instance->working.values.begin(), count, model->values.begin());
    model->name = models.modelTable.empty() ? std::string() : models.modelTable.back().name.substr(0, kLibraryNameChars);
    ++added;
  }
  return added;
}

}  // namespace qv
