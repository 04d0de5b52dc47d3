/*
 * Builds package models from classified input lines and looks them up later by package or pin
 * name. Init creates a package, hands it to the current IBIS root and keeps a plain pointer to it;
 * Dispatch then stores keyword values and sends data lines to the pin list or the matrix being
 * read. Close runs the completeness checks once a keyword ends the package. One shared
 * PackageState holds the open package, the last keywords, the flags for keywords seen and the
 * place in the section tree, so a single package can be read at a time.
 */
#include "translate/ibis/ibis_package_model.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "core/paths.h"
#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_matrix.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis/ibis_sections.h"

namespace qv::ibis {
namespace {

// The pointers in here do not own anything: the package belongs to the root and the section nodes
// to the package. The nodes stay put when pinSections grows, because the vector moves only the
// owning pointers.
PackageState g_package;
void ResetPackage() { g_package = PackageState{}; }
const bool g_registered = RegisterStateReset(&ResetPackage);

void FlagKeyword(int& flag, const char* name, std::string_view value) {
  if (flag) IBIS_ErrorAtLine("Duplicate '%s' keyword found.", name);
  if (!value.empty()) IBIS_ErrorAtLine("Extraneous data on '%s' line.", name);
  // The flag is set even after an error, so CloseChecks does not also report the keyword as
  // missing.
  flag = 1;
}

void NumberOfPins(PKGMDL& p, std::string_view value) {
  if (value.empty()) {
    IBIS_ErrorAtLine("Blank Number_of_Pins value.");
    return;
  }
  // A nonzero count marks the keyword as seen, so the first good value wins, while a count of 0
  // can still be replaced by a later line.
  if (p.pinCount) {
    IBIS_ErrorAtLine("Duplicate Number_of_Pins keyword.");
    return;
  }
  unsigned count = 0;
  const int read = CMN_GetUnsigned(value, count);
  if (!read) {
    IBIS_ErrorAtLine("Bad Number_of_Pins value.");
    return;
  }
  // A result of 2 only warns, and the number read is still used.
  if (read == 2) IBIS_WarningAtLine("Suspicious Number_of_Pins value.");
  p.pinCount = count;
  if (!count) IBIS_ErrorAtLine("Number_of_Pins = 0.");
}

void NumberOfSections(PKGMDL& p, std::string_view value) {
  if (value.empty()) {
    IBIS_ErrorAtLine("Blank Number_of_Sections value.");
    return;
  }
  if (p.numberOfSections) {
    IBIS_ErrorAtLine("Duplicate Number_of_Sections keyword.");
    return;
  }
  if (!p.pinNames.empty()) IBIS_ErrorAtLine("Number of Sections should be specified before Pin Numbers");
  unsigned count = 0;
  const int read = CMN_GetUnsigned(value, count);
  // Set before the result is tested, so an unreadable number still switches the package to section
  // rules. The limit then stays 0, and CloseChecks reports any pin that has a section. A blank
  // value returns earlier and leaves the mode alone.
  g_package.sectionsMode = 1;
  if (!read) {
    IBIS_ErrorAtLine("Bad Number_of_Sections value.");
    return;
  }
  if (read == 2) IBIS_WarningAtLine("Suspicious Number_of_Sections value.");
  p.numberOfSections = count;
  if (!count) IBIS_ErrorAtLine("Number_of_Sections = 0.");
}

// Adds a pin name (the first five characters); false when the list cannot take it.
bool AddPinName(PKGMDL& p, std::string_view name) {
  // The count must come before the names, as it bounds the list.
  if (!p.pinCount) {
    IBIS_ErrorAtLine("Number of Pins is zero, unable to add Pin Number.");
    return false;
  }
  // Lets CloseChecks tell a package with no names from one with too few.
  p.pinArraysAllocated = true;
  if (p.pinNames.size() >= p.pinCount) {
    IBIS_ErrorAtLine("More Pin Numbers names than Number of pins.");
    return false;
  }
  std::string stored(name.substr(0, 5));
  // Positions count from 1. Truncation can create duplicates: ABCDE1 and ABCDE2 are both stored as
  // ABCDE, the second is reported, and the index keeps the position of the first.
  const auto inserted = p.pinIndex.emplace(stored, static_cast<unsigned>(p.pinNames.size() + 1));
  if (!inserted.second) IBIS_ErrorAtLine("Duplicate Pin <%s>.", stored.c_str());
  // A duplicate still takes a place in the list and counts toward the number of pins. Names and
  // sections grow together, so one position serves both.
  p.pinNames.push_back(std::move(stored));
  p.pinSections.emplace_back();
  return true;
}

void SimplePinLine(PKGMDL& p, std::string_view line) {
  if (line.size() > 5) IBIS_ErrorAtLine("Pin Numbers name string too long. will be truncated.");
  AddPinName(p, line);
}

// Places a new node after the insertion point: as the first branch node of the fork that
// was just opened, after the insertion point, or as the pin's first node.
SectionNode* Place(PKGMDL& p, std::unique_ptr<SectionNode> node) {
  SectionNode* raw = node.get();
  SectionNode* at = g_package.insertion;
  // For section A, Fork, section B, Endfork, section C the result is A.next = fork, fork.branch =
  // B and fork.next = C. B goes to the branch because the fork is open and has none yet; by the
  // time C arrives Endfork has closed the fork, so C goes to next.
  if (at && !g_package.forks.empty() && g_package.forks.back() == at && !at->branch) {
    at->branch = std::move(node);
  } else if (at) {
    at->next = std::move(node);
  } else {
    p.pinSections[g_package.currentPin] = std::move(node);
  }
  g_package.insertion = raw;
  return raw;
}

void ReadSections(PKGMDL& p, std::string_view text) {
  while (true) {
    std::unique_ptr<SECT> section;
    std::string_view rest;
    // Stops at the first text that yields no section. Sections linked before that point stay in
    // the chain.
    if (!SECT_Parse(text, section, rest) || !section) return;
    auto node = std::make_unique<SectionNode>();
    node->kind = kSectionRlc;
    node->section = std::move(section);
    Place(p, std::move(node));
    text = rest;
  }
}

bool StartsWithLen(std::string_view line) {
  if (line.substr(0, 3) != "Len") return false;
  // Blanks may stand before the equals sign, so "Len = 0.5" starts a section, whereas "Len1 = 0.5"
  // or a bare "Len" falls through to the pin name case.
  std::size_t i = 3;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i < line.size() && line[i] == '=';
}

bool IsSyntaxWord(std::string_view w) {
  return w == "Len" || w == "Fork" || w == "Endfork" || w == "C" || w == "R" || w == "L";
}

void SectionedPinLine(PKGMDL& p, std::string_view line) {
  const bool havePin = g_package.currentPin >= 0;
  if (StartsWithLen(line)) {
    // A section line can only continue something: a section already placed for this pin, or a
    // fork. A pin named without sections on its own line leaves no insertion point, so a Len line
    // right after it is an orphan.
    if (!havePin || (!g_package.insertion && g_package.forks.empty())) {
      IBIS_ErrorAtLine("Detected the start of an orphan R/L/C section");
      return;
    }
    ReadSections(p, line);
    return;
  }
  if (line == "Fork") {
    // Nesting is reported but still built, which is why the open forks are kept as a stack.
    if (!g_package.forks.empty()) IBIS_ErrorAtLine("Cannot Nest Forks");
    if (!havePin) {
      IBIS_ErrorAtLine("Detected the start of an orphan 'Fork'");
      return;
    }
    auto node = std::make_unique<SectionNode>();
    node->kind = kSectionFork;
    // Place runs before the push, so the new fork is linked like an ordinary node and only what
    // follows it goes into its branch.
    g_package.forks.push_back(Place(p, std::move(node)));
    return;
  }
  if (line == "Endfork") {
    if (!havePin) {
      IBIS_ErrorAtLine("Detected the start of an orphan 'Endfork'");
      return;
    }
    if (g_package.forks.empty()) {
      IBIS_ErrorAtLine("Endfork found without enclosing Fork");
      return;
    }
    SectionNode* fork = g_package.forks.back();
    g_package.forks.pop_back();
    // Going back to the fork node makes the next section follow the whole fork instead of the last
    // node of its branch.
    g_package.insertion = fork;
    if (!fork->branch) IBIS_ErrorAtLine("Empty Fork/Endfork found");
    return;
  }
  std::string_view rest = line;
  std::size_t n = 0;
  while (n < rest.size() && !IbisIsSpace(rest[n])) ++n;
  const std::string_view name = rest.substr(0, n);
  rest.remove_prefix(n);
  const std::string text(name);
  // With no insertion point, the first section of this pin starts a new chain instead of extending
  // the previous pin's.
  g_package.insertion = nullptr;
  if (!g_package.forks.empty()) {
    IBIS_ErrorAtLine("A new Pin %s has been defined before terminating a previous Fork with the corresponding Endfork",
                     text.c_str());
    // A fork left open would otherwise make the new pin's first Fork look nested and let an
    // Endfork return into the old pin's tree.
    g_package.forks.clear();
  }
  if (name.size() > 5) IBIS_ErrorAtLine("Pin Numbers name string too long. will be truncated.");
  if (name.find('=') != std::string_view::npos)
    IBIS_WarningAtLine("Found a Pin Name '%s' containing '='. Possible syntax error", text.c_str());
  if (name.find('/') != std::string_view::npos)
    IBIS_WarningAtLine("Found a Pin Name '%s' containing '/'. Possible syntax error", text.c_str());
  // Catches lines such as "Fork x", which are not the exact word Fork and so arrive here as a pin
  // name.
  if (IsSyntaxWord(name)) IBIS_WarningAtLine("Found a Pin Name '%s'. Possible syntax error", text.c_str());
  if (!AddPinName(p, name)) return;
  // Set only after the name was accepted, since Place uses it as a zero-based position in
  // pinSections.
  g_package.currentPin = static_cast<int>(p.pinNames.size()) - 1;
  ReadSections(p, rest);
}

// Sections of a chain, fork branches included, without recursion.
long CountSections(const SectionNode* first) {
  long count = 0;
  std::vector<const SectionNode*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty()) {
    const SectionNode* n = pending.back();
    pending.pop_back();
    // Fork nodes do not count, just the sections: A, a fork holding B, and C give 3. The explicit
    // stack keeps a long chain from deepening the call stack.
    if (n->kind == kSectionRlc) ++count;
    if (n->next) pending.push_back(n->next.get());
    if (n->branch) pending.push_back(n->branch.get());
  }
  return count;
}

// Relies on the flags gathered in g_package as well as on the package, so it must run before that
// state is reset.
void CloseChecks(PKGMDL& p) {
  const char* name = p.name.c_str();
  if (p.name.empty()) IBIS_Error("Package Model keyword 'Define_Package_Model' not found or blank.");
  if (p.manufacturer.empty()) IBIS_Error("Keyword '%s' not found or blank for Package Model '%s'.", "Manufacturer", name);
  if (p.oem.empty()) IBIS_Error("OEM keyword not found for Package Model '%s'.", name);
  if (p.description.empty()) IBIS_Error("Description keyword not found for Package Model '%s'.", name);
  if (!p.pinCount) IBIS_Error("Number_of_Pins keyword not found or value bad for Package Model '%s'.", name);
  if (!g_package.pinNumbersGiven) {
    IBIS_Error("Required keyword Pin_Numbers not found.");
  } else if (p.pinCount) {
    // Skipped when the pin count is missing, which has already been reported above.
    if (!p.pinArraysAllocated) IBIS_Error("No Pin Numbers names found.");
    else if (p.pinNames.size() < p.pinCount)
      IBIS_Error("Number of Pins <%u> not the same as count of Pin Numbers names found <%u>.", p.pinCount,
                 static_cast<unsigned>(p.pinNames.size()));
  }
  // Selects one of two exclusive forms. With sections, matrices and the Model_Data pair are
  // errors; without them, the pair and the inductance and capacitance matrices are required, while
  // resistance stays optional.
  const bool sections = g_package.sectionsMode;
  if (sections) {
    if (!g_package.forks.empty()) {
      IBIS_Error("Some Fork sub parameters were not terminated with Endfork");
      g_package.forks.clear();
    }
    for (std::size_t i = 0; i < p.pinSections.size(); ++i) {
      const long count = CountSections(p.pinSections[i].get());
      // Branch sections count too, so two sections in the chain and two in a fork exceed a limit
      // of 3.
      if (count > static_cast<long>(p.numberOfSections))
        IBIS_Error("Pin '%s' has %d sections. This is greater than the Number of Sections %d specified",
                   p.pinNames[i].c_str(), static_cast<int>(count), static_cast<int>(p.numberOfSections));
    }
  }
  if (sections && g_package.modelDataGiven)
    IBIS_Error("Model_Data cannot be specified when Number_Of_Sections is specified for package %s.", name);
  if (!sections && !g_package.modelDataGiven) IBIS_Error("Required Model_Data keyword not found for package %s.", name);
  struct {
    const MTX* matrix;
    const char* kind;
  } const matrices[3] = {{p.resistanceMatrix.get(), "Resistance"},
                         {p.inductanceMatrix.get(), "Inductance"},
                         {p.capacitanceMatrix.get(), "Capacitance"}};
  for (const auto& m : matrices) {
    if (!m.matrix) continue;
    if (sections)
      IBIS_Error("%s_Matrix cannot be specified when Number_Of_Sections is specified for Package Model %s.", m.kind, name);
    else
      MTX_CheckBandwidth(m.kind, m.matrix);
  }
  if (!sections) {
    if (!p.inductanceMatrix) IBIS_Error("Inductance matrix not found for Package Model '%s'.", name);
    if (!p.capacitanceMatrix) IBIS_Error("Capacitance matrix not found for Package Model '%s'.", name);
  }
  if (sections && g_package.endModelDataGiven)
    IBIS_Error("End_Model_Data cannot be specified when Number_Of_Sections is specified for package %s.", name);
  if (!sections && !g_package.endModelDataGiven) IBIS_Error("Required End_Model_Data keyword not found for package %s.", name);
  if (!g_package.endPackageModelGiven) IBIS_Error("Required End_Package_Model keyword not found.");
}

// Does the .pkg file hold a [Define Package Model] line whose name begins with the name?
bool FileDefines(const std::string& path, const std::string& name) {
  std::string fileName;
  std::FILE* stream = nullptr;
  if (!CMN_OpenFile(path, kIbisFilePkg, fileName, stream)) return false;
  bool found = false;
  {
    // The inner block ends the reader's life before the stream it reads from is closed.
    IbisLineReader reader(stream);
    std::string line;
    while (!found && reader.ReadLine(line, 81, false)) {
      std::string_view text = line;
      CMN_SkipSpace(text);
      if (text.empty() || text[0] != '[') continue;
      static const char* const kForms[4] = {"[DEFINE PACKAGE MODEL]", "[DEFINE PACKAGE_MODEL]", "[DEFINE_PACKAGE MODEL]",
                                            "[DEFINE_PACKAGE_MODEL]"};
      bool definition = false;
      // Space and underscore are interchangeable in the two gaps. The four forms are 22 characters
      // long, so the name starts at the same offset for each.
      for (const char* form : kForms) definition |= text.size() >= 22 && CMN_EqualNoCaseN(text, form, 22);
      if (!definition) continue;
      std::string_view rest = text.substr(22);
      CMN_SkipSpace(rest);
      // Case matters for the name, unlike for the keyword. A search for PKG1 also accepts a line
      // that defines PKG10.
      found = rest.substr(0, name.size()) == name;
    }
  }
  std::fclose(stream);
  return found;
}

}  // namespace

void PKGMDL_Init() {
  (void)g_registered;
  IBIS* root = IBIS_GetCurrent();
  if (!root) {
    IBIS_BugAtLine("%s:%d:PKGMDL_Init unable to get IBIS?", "ibis/PKGMDL", 1);
    return;
  }
  auto package = std::make_unique<PKGMDL>();
  g_package = PackageState{};
  // The plain pointer is taken before ownership moves to the root, after which the local pointer
  // is empty.
  g_package.current = package.get();
  IBIS_AddPackageModel(root, std::move(package));
}

void PKGMDL_Dispatch(int lineClass, int keyword, std::string_view line) {
  if (!g_package.current) {
    IBIS_ErrorAtLine(lineClass == kLineKeyword ? "Orphan Package Model keyword." : "Orphan Data Line.");
    return;
  }
  PKGMDL& p = *g_package.current;
  if (lineClass == kLineData) {
    // A data line carries no keyword of its own, so the last keyword seen decides where it goes.
    if (g_package.keyword == kKwPinNumbers) {
      if (IbisParser().version >= 3 && g_package.sectionsMode) SectionedPinLine(p, line);
      else SimplePinLine(p, line);
    } else if (g_package.keyword == kKwRow && g_package.matrixKeyword) {
      // Row data is dropped without a message when the matrix was never created.
      std::unique_ptr<MTX>* slot = MTX_Slot(p, g_package.matrixKeyword);
      if (slot && *slot) MTX_AddRowData(**slot, line);
    } else {
      IBIS_ErrorAtLine("Orphan Data line.");
    }
    return;
  }
  if (lineClass != kLineKeyword) {
    IBIS_BugAtLine("%s:%d:Illegal line type received.", "ibis/PKGMDL", 2);
    return;
  }
  std::string_view value = line;
  CMN_SkipKeyword(value);
  // Saved before it is overwritten, because a Bandwidth line is routed by the keyword just before
  // it, for example Resistance Matrix.
  g_package.previous = g_package.keyword;
  g_package.keyword = keyword;
  switch (keyword) {
    case kKwDefinePackageModel:
      CMN_CopyKeywordText(p.name, value, 40, "Define Package Model");
      CMN_CheckReserved(p.name);
      break;
    case kKwPackageManufacturer: CMN_CopyKeywordText(p.manufacturer, value, 40, "Manufacturer"); break;
    case kKwOem: CMN_CopyKeywordText(p.oem, value, 40, "OEM"); break;
    case kKwDescription: CMN_CopyKeywordText(p.description, value, 60, "Description"); break;
    case kKwNumberOfPins: NumberOfPins(p, value); break;
    case kKwNumberOfSections: NumberOfSections(p, value); break;
    case kKwPinNumbers: FlagKeyword(g_package.pinNumbersGiven, "Pin_Numbers", value); break;
    case kKwModelData: FlagKeyword(g_package.modelDataGiven, "Model_Data", value); break;
    case kKwResistanceMatrix:
    case kKwInductanceMatrix:
    case kKwCapacitanceMatrix:
      // Remembered separately since Row and Bandwidth replace the current keyword while the same
      // matrix is still being filled.
      g_package.matrixKeyword = keyword;
      MTX_BeginKeyword(p, value, keyword);
      break;
    case kKwBandwidth: MTX_RouteBandwidth(g_package.previous, value, p); break;
    case kKwRow: MTX_RouteRow(g_package.matrixKeyword, p, value); break;
    case kKwEndModelData:
      // Row data arriving after this point no longer has a matrix and is reported as an orphan.
      g_package.matrixKeyword = 0;
      FlagKeyword(g_package.endModelDataGiven, "End_Model_Data", value);
      break;
    case kKwEndPackageModel: FlagKeyword(g_package.endPackageModelGiven, "End_Package_Model", value); break;
    default: IBIS_BugAtLine("%s:%d:Illegal keyword.", "ibis/PKGMDL", 3); break;
  }
}

void PKGMDL_Close(int next) {
  // A next keyword inside this range leaves the package open, so the test depends on the numeric
  // order of the keyword constants.
  if (next >= kKwPackageManufacturer && next <= kKwNumberOfSections) {
    if (next == kKwEndModelData || next == kKwEndPackageModel) MTX_End();
    return;
  }
  if (!g_package.current) return;
  MTX_End();
  CloseChecks(*g_package.current);
  // Prevents a second call from repeating the checks and makes further lines orphans until Init
  // runs again. The package itself stays with the root.
  g_package.current = nullptr;
}

int PKGMDL_FindExternal(const std::string& name) {
  std::string folder = CMN_GetDirectory();
  const std::filesystem::path directory = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(NativePath(folder));
  std::vector<std::string> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    if (file.empty() || file[0] == '.' || !it->is_regular_file(error)) continue;
    if (file.size() >= 4 && CMN_EqualNoCase(std::string_view(file).substr(file.size() - 4), ".pkg")) files.push_back(file);
  }
  if (error) return 0;
  // Directory order is unspecified, so sorting makes the files load in a repeatable order.
  std::sort(files.begin(), files.end());
  int read = 0;
  for (const std::string& file : files) {
    // The folder is joined as it is, so it must be empty or end with its separator.
    const std::string path = folder + file;
    if (!FileDefines(path, name)) continue;
    // The search goes on after a hit, so each matching file is read. The result is 1 if at least
    // one of them could be read.
    if (ReadIbisLines(path, kIbisFilePkg)) read = 1;
  }
  return read;
}

int PKGMDL_FindPinIndex(std::string_view pin, unsigned& index) {
  // Works only while a package is open. The position returned counts from 1, and index is left
  // untouched when the result is 0.
  const PKGMDL* p = g_package.current;
  if (!p) return 0;
  const auto it = p->pinIndex.find(std::string(pin));
  if (it == p->pinIndex.end()) return 0;
  index = it->second;
  return 1;
}

int PKGMDL_NextPinName(PKGMDL* packages, std::string_view package, int first, std::string& name) {
  PKGMDL* p = FindPackageModelNamed(packages, package);
  if (!p) return 0;
  // The position lives in the shared state, so two walks cannot be interleaved, and starting a new
  // package resets it. Pass a nonzero first to begin a walk.
  if (first) g_package.iterator = 0;
  if (g_package.iterator >= p->pinNames.size()) return 0;
  name = p->pinNames[g_package.iterator++];
  return 1;
}

void PKGMDL_CheckDuplicates(PKGMDL* packages) {
  // The keys are views into the packages' own names, so the list must not change during the check.
  std::unordered_map<std::string_view, unsigned long> remaining;
  for (PKGMDL* p = packages; p; p = p->next.get()) ++remaining[p->name];
  for (PKGMDL* p = packages; p; p = p->next.get()) {
    unsigned long& later = remaining[p->name];
    // Leaves the number of later packages with the same name. Three packages named P give 2, 1 and
    // 0, so the first two are reported and the last is not.
    --later;
    if (later) IBIS_ErrorRepeated(later, "Define_Package_Model '%s' is duplicated within the .ibs file.", p->name.c_str());
  }
}

void PKGMDL_ClearCurrent() {
  // Only the reading state is dropped, for the package and the matrix alike; packages already
  // added to the root remain there.
  g_package = PackageState{};
  MTX_ClearCurrent();
}

}  // namespace qv::ibis
