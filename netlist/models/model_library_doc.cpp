/*
 * Keeps the models of a binary library in memory: adding, counting, looking up by type, sorting
 * and weeding out duplicates. All types share one list, and an index from FindModelIndex counts
 * only the models of its type, as GetModel expects it. Sort and Pack can change those positions,
 * so indexes taken earlier must be looked up again. The clean-up of model names stands apart and
 * touches no document.
 */
#include "netlist/models/model_library_doc.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"

namespace qv {
namespace {

bool IsAnalogType(int type) {
  const ModelTypeEntry* entry = GetModelTypeEntry(type);
  return entry && entry->kind == kModelKindAnalog && entry->namedCount > 0;
}

// Natural order: runs of digits compare by value (an empty run counts as largest), other
// text without case. Q2 comes before Q10.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const bool digitA = i < a.size() && std::isdigit(static_cast<unsigned char>(a[i]));
    const bool digitB = j < b.size() && std::isdigit(static_cast<unsigned char>(b[j]));
    // A digit run beside anything else goes first: Q10 sorts before both QA and plain Q.
    if (digitA || digitB) {
      if (!digitA) return false;  // an empty run counts as largest
      if (!digitB) return true;
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string_view ra(a.data() + i, ei - i), rb(b.data() + j, ej - j);
      while (ra.size() > 1 && ra.front() == '0') ra.remove_prefix(1);
      while (rb.size() > 1 && rb.front() == '0') rb.remove_prefix(1);
      // With leading zeros gone, the longer run is the larger number, so 2 precedes 10 and no run
      // is too long to compare. Q007 and Q7 come out equal.
      if (ra.size() != rb.size()) return ra.size() < rb.size();
      if (ra != rb) return ra < rb;
      i = ei;
      j = ej;
      continue;
    }
    if (i >= a.size()) return true;
    if (j >= b.size()) return false;
    const int ca = std::toupper(static_cast<unsigned char>(a[i]));
    const int cb = std::toupper(static_cast<unsigned char>(b[j]));
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  return false;
}

}  // namespace

CLBRDoc::CLBRDoc() { windowKind = kWindowLibrary; }

// The returned pointer stays valid while other models are added, since the container is a list. A
// type without a table entry gets an empty value array.
LibraryModel* CLBRDoc::AddModel(int type) {
  try {
    LibraryModel& model = models.emplace_back();
    model.type = type;
    const ModelTypeEntry* entry = GetModelTypeEntry(type);
    model.values.assign(entry ? static_cast<std::size_t>(entry->namedCount) : 0u, 0.0);
    MarkEdited();
    return &model;
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return nullptr;
  }
}

int CLBRDoc::FindModelIndex(std::string_view name, int type) const {
  int n = 0;
  for (const LibraryModel& model : models) {
    if (model.type != type) continue;
    if (EqualNoCase(model.name, name)) return n;
    ++n;
  }
  return -1;
}

const LibraryModel* CLBRDoc::GetModel(int type, int n) const {
  for (const LibraryModel& model : models)
    if (model.type == type && n-- == 0) return &model;
  return nullptr;
}

int CLBRDoc::CountModels(int type) const {
  return static_cast<int>(std::count_if(models.begin(), models.end(), [type](const LibraryModel& m) {
    return m.type == type;
  }));
}

void CLBRDoc::Sort() {
  std::list<LibraryModel> sorted;
  for (int type = 0; type < kModelStatementTypes; ++type) {
    if (!IsAnalogType(type)) continue;
    std::list<LibraryModel> ofType;
    for (auto it = models.begin(); it != models.end();) {
      // The successor is taken first, because after the splice the iterator would walk the other
      // list.
      auto next = std::next(it);
      if (it->type == type) ofType.splice(ofType.end(), models, it);
      it = next;
    }
    // The list sort is stable, so models with equal names keep their order and a later Pack still
    // retains the earlier one.
    ofType.sort([](const LibraryModel& a, const LibraryModel& b) { return NaturalLess(a.name, b.name); });
    sorted.splice(sorted.end(), ofType);
  }
  // Models of other types keep their order after the sorted ones.
  sorted.splice(sorted.end(), models);
  models = std::move(sorted);
}

void CLBRDoc::Pack() {
  // Unnamed models of every type go first. Duplicates are then dropped among analog types only, so
  // models of other types that share a name all stay.
  models.remove_if([](const LibraryModel& m) { return m.name.empty(); });
  for (auto it = models.begin(); it != models.end(); ++it) {
    if (!IsAnalogType(it->type)) continue;
    for (auto later = std::next(it); later != models.end();) {
      if (later->type == it->type && EqualNoCase(later->name, it->name))
        later = models.erase(later);
      else
        ++later;
    }
  }
}

std::string SanitizeModelName(int type, std::string_view name, char replacement) {
  std::string out(name);
  TrimSpace(out);
  const bool binned = type == 36 || type == 37 || type == 39 || type == 40;
  // The position is taken after trimming. With type 36 and _ as the replacement, nch 1.2.3 becomes
  // nch_1_2.3 and .5 becomes _5, while a type outside the four has all its points replaced.
  const std::size_t keep = binned ? out.rfind('.') : std::string::npos;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '%' || c == '*' ||
                         c == '+' || c == '-' || c == '/' || c == '_';
    if (!allowed && !(i == keep && i != 0)) out[i] = replacement;
  }
  return out;
}

}  // namespace qv
