/*
 * Turns SPICE library text into component definitions, adds suffixes to subcircuit names in such
 * text and enters library files in nom.lib. The text functions work on the joined statements from
 * SplitSpiceStatements. RunImportPass feeds outermost subcircuits and models to a Pass, which
 * looks for a loaded component to serve as template. A preview pass changes no library: it asks
 * the chooser and records the choices as report lines. The real pass reads those lines back
 * instead of asking again, so it needs the same text and the lines of the preview.
 */
#include "libedit/library_import.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "circuit/cir_sections_compdef.h"
#include "circuit/circuit_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "libedit/component_pins.h"

namespace qv {

namespace {

bool IsNameChar(char c) {
  // The cast is needed because isalnum is undefined for negative values, which bytes above 127
  // have where char is signed.
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("$%*+-/_.#'?").find(c) != std::string_view::npos;
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && EqualNoCase(name.substr(name.size() - suffix.size()), suffix);
}

// The index of the called name in an "X" statement's words: the last word before
// "PARAMS:", "TEXT:" or "OPTIONAL:" (or the end); 0 when there is none but the part name.
std::size_t CalledNameIndex(const std::vector<std::string>& words) {
  std::size_t end = words.size();
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (StartsWithNoCase(words[i], "PARAMS:") || StartsWithNoCase(words[i], "TEXT:") ||
        StartsWithNoCase(words[i], "OPTIONAL:")) {
      end = i;
      break;
    }
  }
  // "X1 in out AMP PARAMS: G=2" has PARAMS: at index 4, so the result is 3, the word AMP. A lone
  // "X1" gives end = 1 and the result 0.
  return end >= 2 ? end - 1 : 0;
}

// The blank after the keyword keeps longer words that merely begin with it from matching. Its
// length, 7 here and 5 for .ENDS, is also where the suffix code starts looking for the name.
bool IsSubcktLine(std::string_view s) { return StartsWithNoCase(s, ".SUBCKT") && (s.size() == 7 || std::isspace(static_cast<unsigned char>(s[7]))); }
bool IsEndsLine(std::string_view s) { return StartsWithNoCase(s, ".ENDS") && (s.size() == 5 || std::isspace(static_cast<unsigned char>(s[5]))); }

// Inserts the suffix after the name that starts at pos unless the name already ends with it.
bool SuffixNameAt(std::string& s, std::size_t pos, std::string_view suffix) {
  while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
  std::size_t end = pos;
  while (end < s.size() && IsNameChar(s[end])) ++end;
  // A bare ".ENDS" has no name to extend. The suffix test keeps a second run over the same text
  // from doubling the suffix.
  if (end == pos || EndsWithNoCase(std::string_view(s).substr(pos, end - pos), suffix)) return false;
  s.insert(end, suffix);
  return true;
}

// A part still waiting for its shape must not serve as a template, or its placeholder would spread
// to the imported parts.
bool IsRealShape(const ComponentDefinition& d) {
  return d.shape && d.shape != NotFoundComponent().shape && !EqualNoCase(d.shapeName, "Shape not Found");
}

bool IsTemplateFor(const ComponentDefinition& candidate, const ComponentDefinition& incoming, bool comparePins) {
  if (candidate.type != incoming.type || !IsRealShape(candidate) || EqualNoCase(candidate.memo, kCheckShapeMemo))
    return false;
  if (!comparePins) return true;
  return candidate.PinCount() == incoming.PinCount() && HaveSamePinNames(candidate, incoming);
}

const ComponentDefinition* FindLoaded(std::string_view name) { return FindComponentByName(name, nullptr, false); }

// The state of one pass. It refers to the caller's arguments, so it must not outlive the
// RunImportPass call. The counts are kept in both modes, while report lines come from a preview
// and the changed flag from a real pass.
struct Pass {
  const ImportTarget& target;
  bool preview;
  const ImportTemplateChooser& chooser;
  const std::vector<std::string>& previewLines;
  ImportPassResult r;
  std::set<const ComponentDefinition*> workMarks;  // templates already chosen in this pass

  const ComponentDefinition* ChooseTemplate(const ComponentDefinition& d, const ComponentDefinition* proposal, bool comparePins) {
    std::vector<const ComponentDefinition*> candidates;
    std::set<const ShapeRecord*> offered;  // each shape is offered once
    for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
      for (const ComponentDefinition& c : library.definitions) {
        if (!IsTemplateFor(c, d, comparePins)) continue;
        // A template chosen earlier in the pass is taken again without a question, so a run of
        // similar parts asks once. This test must come before the shape filter, which could drop
        // that template in favour of an earlier one with the same shape.
        if (workMarks.count(&c)) return &c;
        if (!offered.insert(c.shape).second) continue;
        candidates.push_back(&c);
      }
    }
    // With a single candidate there is nothing to ask.
    if (candidates.size() <= 1) return candidates.empty() ? proposal : candidates.front();
    return chooser ? chooser(d, candidates, proposal) : proposal;
  }

  // The text of head must match the lines that AddFromTemplate and AddGeneric write in a preview;
  // change them together. Without a matching line the result is null and the part counts as
  // skipped, so a skip in the preview carries over.
  const ComponentDefinition* TemplateFromPreview(const ComponentDefinition& d) const {
    const std::string head = " Added " + d.name + " using ";
    for (const std::string& line : previewLines) {
      if (!StartsWithNoCase(line, head)) continue;
      const std::string name = line.substr(head.size());
      if (name == "Generic Component [Needs Work]") return &NotFoundComponent();
      return FindLoaded(name);
    }
    return nullptr;
  }

  ComponentDefinition* Append() {
    if (!target.library) return nullptr;
    // Appending to a list leaves the other definitions in place, so template pointers and the
    // entries of workMarks stay valid.
    return &target.library->definitions.emplace_back();
  }

  void AddGeneric(const ComponentDefinition& d) {
    if (preview) {
      r.lines.push_back(" Added " + d.name + " using Generic Component [Needs Work]");
    } else if (ComponentDefinition* added = Append()) {
      added->type = d.type;
      added->name = d.name;
      added->pins = d.pins;
      for (int i = 0; i < added->PinCount(); ++i) {
        added->pins[i].x = 0;
        // No shape is known that could place the pins, so they form a column: three pins get y =
        // 0, 2 and 4.
        added->pins[i].y = static_cast<std::int16_t>(2 * i);
      }
      added->groupId = static_cast<std::int16_t>(target.groupId);
      added->mask = kMaskShowPart | kMaskCopyNameToModel;
      // With this shape and name IsRealShape is false, so the unfinished part is not offered as a
      // template for later ones.
      added->shape = NotFoundComponent().shape;
      added->shapeName = "Shape not Found";
      r.changed = true;
    }
    ++r.added;
  }

  void AddFromTemplate(const ComponentDefinition& d, const ComponentDefinition* proposal, bool comparePins) {
    const ComponentDefinition* templ = nullptr;
    if (preview) {
      // The chooser can be called here only, so the real pass runs without questions.
      templ = ChooseTemplate(d, proposal, comparePins);
    } else {
      templ = TemplateFromPreview(d);
    }
    if (!templ) {
      if (preview) r.lines.push_back(" Skipped add for " + d.name + ".");
      ++r.skipped;
      return;
    }
    // The not-found component is a marker, compared by address. It means that the generic form was
    // chosen in the preview.
    if (templ == &NotFoundComponent()) {
      AddGeneric(d);
      return;
    }
    workMarks.insert(templ);
    if (preview) {
      r.lines.push_back(" Added " + d.name + " using " + templ->name);
    } else if (ComponentDefinition* added = Append()) {
      *added = *templ;
      // The template may be in use by an open circuit, but the new part is not. Type, pins and
      // shape remain as copied from the template.
      added->mask = static_cast<std::uint16_t>((added->mask & ~kMaskInUse) | kMaskCopyNameToModel);
      added->name = d.name;
      // The memo describes the template's part, not the imported one.
      added->memo.clear();
      added->groupId = static_cast<std::int16_t>(target.groupId);
      r.changed = true;
    }
    ++r.added;
  }

  // A name that is loaded in some library is left as it is and just counted. Otherwise the first
  // fitting definition in library order becomes the proposal; with none at all the part is made
  // generic without a question.
  void Consider(const ComponentDefinition& d, bool comparePins) {
    if (FindLoaded(d.name)) {
      ++r.already;
      return;
    }
    const ComponentDefinition* proposal = nullptr;
    for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
      for (const ComponentDefinition& c : library.definitions) {
        if (IsTemplateFor(c, d, comparePins)) {
          proposal = &c;
          break;
        }
      }
      if (proposal) break;
    }
    if (proposal)
      AddFromTemplate(d, proposal, comparePins);
    else
      AddGeneric(d);
  }
};

// many is a printf format that must hold exactly one %d; one is returned as it stands.
std::string Plural(int n, const char* one, const char* many) {
  char buf[200];
  if (n == 1) return one;
  std::snprintf(buf, sizeof buf, many, n);
  return buf;
}

}  // namespace

// The statements returned are never empty and start with a non-blank character, which is why the
// callers read s[0] without a check.
std::vector<std::string> SplitSpiceStatements(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const std::size_t semi = line.find(';'); semi != std::string::npos) line.erase(semi);
    const std::size_t first = line.find_first_not_of(" \t");
    // Blank and comment lines are dropped before the '+' test, so they do not break a
    // continuation: "R1 a b", "* note" and "+ 10k" still join into one statement.
    if (first == std::string::npos || line[first] == '*') continue;
    line.erase(0, first);
    // A '+' line with no statement before it has nothing to continue and is kept as a statement of
    // its own.
    if (line[0] == '+' && !out.empty()) {
      out.back() += " " + line.substr(1);
    } else {
      out.push_back(line);
    }
    if (end == text.size()) break;
  }
  return out;
}

std::vector<std::string> CollectCalledSubckts(std::string_view text) {
  std::vector<std::string> names;
  int depth = 0;
  for (const std::string& s : SplitSpiceStatements(text)) {
    if (IsSubcktLine(s)) {
      ++depth;
    } else if (IsEndsLine(s)) {
      --depth;
    } else if (depth > 0 && (s[0] == 'X' || s[0] == 'x')) {
      const std::vector<std::string> words = Words(s);
      const std::size_t i = CalledNameIndex(words);
      if (i > 0) names.push_back(words[i]);
    }
  }
  return names;
}

std::string AppendSuffixToLibraryText(std::string_view text, std::string_view suffix, std::vector<std::string>& lines) {
  if (suffix.empty()) {
    lines.push_back("Missing Suffix.");
    return std::string(text);
  }
  std::string out;
  int depth = 0, subckts = 0, appended = 0;
  bool endsError = false;
  // The result is rebuilt from the joined statements, so comments and continuation lines of the
  // input are not in it.
  for (std::string s : SplitSpiceStatements(text)) {
    if (IsSubcktLine(s)) {
      if (depth == 0) {
        ++subckts;
        if (SuffixNameAt(s, 7, suffix)) ++appended;
      }
      ++depth;
    } else if (IsEndsLine(s)) {
      if (depth == 1) {
        // The name after .ENDS must follow the one given to its .SUBCKT; a bare .ENDS stays as it
        // is.
        SuffixNameAt(s, 5, suffix);
      } else if (depth == 0 && !endsError) {
        endsError = true;
        lines.push_back("Error .Ends statement Found outside of a .Subckt. '" + s.substr(0, 50) + "'.");
      }
      // Stopping at 0 keeps a stray .ENDS from upsetting the nesting of the subcircuits after it.
      if (depth > 0) --depth;
    } else if (s[0] == 'X' || s[0] == 'x') {
      const std::vector<std::string> words = Words(s);
      const std::size_t i = CalledNameIndex(words);
      if (i > 0) {
        // Find the word's place in the statement: the i-th blank-separated word.
        std::size_t pos = 0;
        // Steps to the word by position, because a search for its text could hit a node of the
        // same name. In "X1 a b AMP" with i = 3, pos ends at 7 and the suffix goes in at 10.
        for (std::size_t w = 0; w <= i; ++w) {
          pos = s.find_first_not_of(" \t", pos);
          if (w < i) pos = s.find_first_of(" \t", pos);
        }
        if (pos != std::string::npos && !EndsWithNoCase(words[i], suffix)) s.insert(pos + words[i].size(), suffix);
      }
    }
    out += s + "\n";
  }
  if (depth > 0) lines.push_back("Missing .End.");
  lines.push_back(subckts == 1 ? std::string("Library contains 1 Subckt.")
                               : "Library contains " + std::to_string(subckts) + " Subckts.");
  // Counts the .SUBCKT names that were changed, not the .ENDS names or the calls.
  lines.push_back(Plural(appended, "1 suffix appended.", "%d suffixes appended."));
  return out;
}

ImportPassResult RunImportPass(std::string_view text, std::string_view fileName, const ImportTarget& target,
                               bool preview, const ImportTemplateChooser& chooser,
                               const std::vector<std::string>& previewLines) {
  Pass pass{target, preview, chooser, previewLines, {}, {}};
  if (!target.library) return pass.r;
  // Collected before the main loop, because a call may stand before or after the subcircuit it
  // names.
  const std::vector<std::string> called = CollectCalledSubckts(text);
  int depth = 0;
  bool endsError = false;
  for (const std::string& s : SplitSpiceStatements(text)) {
    if (s[0] != '.') continue;
    if (IsSubcktLine(s)) {
      // Nested subcircuits are local to the outer one, so they raise the depth but are not
      // imported.
      if (depth++ != 0) continue;
      ComponentDefinition d;
      d.type = kTypeSubckt;
      // A header that cannot be parsed, or that gives no name, ends the scan; later statements are
      // not read.
      if (ParseMacroHeaderPins(d, s) != kMsgOk || d.name.empty()) break;
      for (ComponentPin& p : d.pins) p.kind = 'a';
      bool isCalled = false;
      for (const std::string& c : called) isCalled = isCalled || EqualNoCase(c, d.name);
      if (isCalled) continue;
      ++pass.r.subckts;
      pass.Consider(d, true);
    } else if (IsEndsLine(s)) {
      if (depth == 0 && !endsError && preview) {
        endsError = true;
        pass.r.lines.push_back("Error .Ends statement Found outside of a .Subckt. '" + s.substr(0, 50) + "'.");
      }
      // Stops at 0, so a stray .ENDS does not hide the subcircuits and models that follow.
      if (depth > 0) --depth;
    } else if (depth == 0 && StartsWithNoCase(s, ".MODEL")) {
      const std::vector<std::string> words = Words(s);
      if (words.size() < 3) continue;
      std::string type = words[2];
      // The parameters may follow without a blank: "NPN(BF=100)" is cut to "NPN" before the
      // lookup.
      if (const std::size_t paren = type.find('('); paren != std::string::npos) type.erase(paren);
      const int modelType = FindModelType(type);
      const ModelTypeEntry* entry = GetModelTypeEntry(modelType);
      if (!entry || entry->kind != 0) continue;
      const int electrical = entry->partType;
      // The validity test has to come first, as it guards the table index.
      if (!IsValidElectricalType(electrical) || ElectricalTypeTable[electrical].pinCount <= 0) continue;
      ComponentDefinition d;
      d.type = electrical;
      d.name = words[1].substr(0, 89);
      // A .MODEL statement names no pins. Only their number is set, for the column of a generic
      // part, and Consider is told not to compare pins.
      d.pins.resize(static_cast<std::size_t>(ElectricalTypeTable[electrical].pinCount));
      ++pass.r.models;
      pass.Consider(d, false);
    }
  }
  pass.r.missingEnd = depth > 0;
  // The summary belongs to the preview; a real pass returns its counts without any lines.
  if (preview) {
    const std::string file(fileName);
    const std::string library = target.library->stamp.path;
    ImportPassResult& r = pass.r;
    r.lines.push_back("");
    if (r.missingEnd) r.lines.push_back("Missing .End.");
    r.lines.push_back(r.subckts == 1 ? "Library " + file + " contains 1 Subckt."
                                     : "Library " + file + " contains " + std::to_string(r.subckts) + " Subckts.");
    r.lines.push_back(r.models == 1 ? "Library " + file + " contains 1 Model."
                                    : "Library " + file + " contains " + std::to_string(r.models) + " Models.");
    r.lines.push_back(r.added == 1 ? "1 component has been added to " + library + "."
                                   : std::to_string(r.added) + " components have been added to " + library + ".");
    r.lines.push_back(Plural(r.already, "1 part is already in the library.", "%d parts are already in the library."));
    r.lines.push_back(Plural(r.skipped, "1 component has been skipped.", "%d components have been skipped."));
  }
  return pass.r;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

bool AddLibraryToNomLib(const std::string& nomLibPath, const std::string& name) {
  namespace fs = std::filesystem;
  // Listing nom.lib in itself would make it refer to itself, so this counts as done.
  if (EqualNoCase(fs::path(name).filename().string(), "nom.lib")) return true;
  std::string existing;
  ReadWholeFile(nomLibPath, existing);  // a missing nom.lib is made anew
  for (const std::string& s : SplitSpiceStatements(existing)) {
    const std::vector<std::string> words = Words(s);
    if (words.size() < 2 || !EqualNoCase(words[0], ".lib")) continue;
    std::string named = words[1];
    if (named.size() >= 2 && named.front() == '"') named = named.substr(1, named.size() - 2);
    // An entry with a folder in front also counts when its file name matches, so the library is
    // not listed a second time.
    if (EqualNoCase(named, name) || EqualNoCase(fs::path(named).filename().string(), name)) return true;
  }
  std::ofstream out(nomLibPath, std::ios::binary | std::ios::app);
  if (!out) return false;
  // Without this the new entry would be glued to a last line that has no line end.
  if (!existing.empty() && existing.back() != '\n') out << "\n";
  out << ".lib \"" << name << "\"\n";
  return out.good();
}

bool RegisterLibraryFile(const std::string& path, bool copy, const std::string& libraryFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path source = fs::absolute(path, ec);
  const fs::path folder = fs::absolute(libraryFolder, ec);
  const fs::path target = folder / source.filename();
  std::string name = path;
  // Both paths are absolute and normalized, so a relative path or one with ".." is still
  // recognized as lying in the folder.
  const bool inFolder = EqualNoCase(source.parent_path().lexically_normal().string(), folder.lexically_normal().string());
  if (copy && !inFolder) {
    // A file of that name already in the folder is kept, and the entry then refers to that one.
    if (!fs::exists(target)) fs::copy_file(source, target, ec);
    name = source.filename().string();
  } else if (inFolder) {
    name = source.filename().string();
  }
  std::string nom = (folder / "nom.lib").string();
  // Finds a nom.lib spelled in other case, so that no second file is made beside it where file
  // names are case-sensitive.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (EqualNoCase(entry.path().filename().string(), "nom.lib")) nom = entry.path().string();
  return AddLibraryToNomLib(nom, name);
}

}  // namespace qv
