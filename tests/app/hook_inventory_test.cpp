// Everything built is connected: after the engine's start-up every hook is set unless it
// is named as waiting for a feature not built yet, and every hook the sources declare is
// in the inventory.
#include "app/hook_inventory.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_startup.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "core/run_keyboard.h"
#include "core/state_registry.h"
#include "netlist/reader/compile_settings.h"
#include "plot/g2d_doc.h"
#include "solver/run_log.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Collects both kinds of mismatch over all rows before judging, so one failing run names each
// offending hook instead of stopping at the first.
TEST(HookInventory, StartUpLeavesOnlyTheWaitingHooksUnset) {
  ResetAllState();
  InstallEngine();
  std::string unset, stale;
  for (const HookRow& row : EngineHooks()) {
    const bool set = row.installed();
    const char* feature = FeatureAwaitedBy(row.name);
    // An unset hook is accepted when a feature is listed for it or the window layer installs it,
    // since InstallEngine alone does not open that layer. A window layer hook that is already set
    // passes too.
    if (!set && !feature && !InstalledByWindowLayer(row.name)) unset += std::string("\n  ") + row.name;
    // The opposite error: a hook that is set while the waiting list still names it, so the list
    // has to lose that entry.
    if (set && feature) stale += std::string("\n  ") + row.name + " (listed as waiting for " + feature + ")";
  }
  EXPECT_TRUE(unset.empty()) << "hooks the start-up leaves unset:" << unset;
  EXPECT_TRUE(stale.empty()) << "installed hooks still named as waiting:" << stale;
  ResetAllState();
}

// The run log of the user's own runs: nothing of a dynamic DC or AC re-run, nothing of
// the runs of the filter designer's response or of an attribute plot. The attribute
// plot's runs (the part attribute dialog's curve) leave the P key pending.
TEST(HookInventory, TheRunLogLeavesOutDynamicAndTestCircuitRuns) {
  ResetAllState();
  InstallEngine();
  // Clears the log first, so each call answers for the state at that moment and not for a line
  // kept by an earlier call.
  const auto logged = [] {
    ClearRunLog();
    RunLog(kLogText, "Gmin stepping");
    return !RunLogData().g_runLogText.empty();
  };
  EXPECT_TRUE(logged());
  RunEntry().dynamicMode = true;
  EXPECT_FALSE(logged());
  // Back to false before the window kinds are tried, so that below the kind alone decides whether
  // the line is kept.
  RunEntry().dynamicMode = false;
  CG2DDoc analysis;
  CurrentCircuit().g_currentAnalysisDoc = &analysis;
  // Kind 5 keeps the line and kinds 9 and 10 drop it, while inAttributeDialog is true for 10
  // alone. The first entry spells out std::pair because the type of the braced entries after it is
  // deduced from that one.
  for (const auto& [kind, keeps] : {std::pair{5, true}, {9, false}, {10, false}}) {
    analysis.windowKind = kind;
    EXPECT_EQ(logged(), keeps) << "window kind " << kind;
    EXPECT_EQ(RunKeyboardHookTable().inAttributeDialog(), kind == 10) << "window kind " << kind;
  }
  // The document is a local of this test, so the global pointer to it must be cleared before the
  // scope ends.
  CurrentCircuit().g_currentAnalysisDoc = nullptr;
  ResetAllState();
}

// A set's insert returns false in its second member for a name already present, which is how
// duplicates show. The row names are gathered first because both lists are then checked against
// them.
TEST(HookInventory, EveryWaitingHookIsAnInventoryRowOnce) {
  std::set<std::string> rows;
  for (const HookRow& row : EngineHooks()) EXPECT_TRUE(rows.insert(row.name).second) << row.name << " twice";
  std::set<std::string> waiting;
  for (const WaitingHooks& w : HooksWaitingForFeatures())
    for (const char* name : w.hooks) {
      // A misspelled or renamed entry would otherwise excuse nothing and go unnoticed, as
      // FeatureAwaitedBy is asked by row name.
      EXPECT_TRUE(rows.count(name)) << name << " (waiting for " << w.feature << ") is no hook";
      EXPECT_TRUE(waiting.insert(name).second) << name << " waits twice";
    }
  for (const char* name : HooksInstalledByWindowLayer()) {
    EXPECT_TRUE(rows.count(name)) << name << " (installed by the window layer) is no hook";
    // The two lists must stay disjoint: a hook either waits for a feature or is installed by the
    // window layer, not both.
    EXPECT_FALSE(waiting.count(name)) << name << " is installed by the window layer and waits";
  }
}

// ---- Compile settings ----

// A transient of a small circuit through the run entry, as the program starts every run.
void RunAnAnalysis() {
  CTxtDoc document;
  document.PageText(0)->SetText("run\r\nV1 1 0 1\r\nR1 1 0 1K\r\n.TRAN 1U 10U\r\n.END\r\n");
  // On failure ASSERT_EQ returns from this helper alone, skipping EndAnalysis; the calling test
  // still goes on to check its rows.
  ASSERT_EQ(RunAnalysis(document, 0, false), kMsgOk);
  EndAnalysis(document, false);
}

TEST(HookInventory, StartUpAndARunFeedEveryCompileSetting) {
  test::TempHome home;
  test::RecordingUi ui;
  ResetAllState();
  InstallEngine();
  // The rows are examined after a complete run, so a setting counts as fed whether the start-up or
  // the run entry connects it.
  RunAnAnalysis();
  std::string unfed, stale;
  for (const CompileSettingRow& row : CompileSettingRows()) {
    const char* feature = FeatureAwaitedBySetting(row.name);
    // A row without a connected test counts as unfed, just like one whose test answers false; the
    // null check must come first because the pointer is called next.
    if (!feature && (!row.connected || !row.connected()))
      unfed += std::string("\n  ") + row.name + " (" + row.source + ")";
    // For a waiting row the mere presence of a connected test makes the entry stale; the test is
    // not called.
    if (feature && row.connected) stale += std::string("\n  ") + row.name + " (listed as waiting for " + feature + ")";
  }
  EXPECT_TRUE(unfed.empty()) << "compile settings the program does not feed:" << unfed;
  EXPECT_TRUE(stale.empty()) << "fed settings still named as waiting:" << stale;
  ResetAllState();
}

// What the inventory is for: a setting that only a test sets is not fed by the program.
TEST(HookInventory, ASettingOnlyATestSetsIsNotFed) {
  // InstallEngine is left out on purpose: the two settings below then get their values from this
  // test and from nowhere else.
  ResetAllState();
  *ProgramCompileSettings().checkDcPathToGround = 1;
  ProgramCompileSettings().batchRunActive = [] { return true; };
  for (const CompileSettingRow& row : CompileSettingRows()) {
    const std::string name = row.name;
    // Row names carry the record in front, as in "ProgramCompileSettings().batchRunActive", so the
    // field is matched at the end of the name.
    if (name.ends_with("checkDcPathToGround") || name.ends_with("batchRunActive")) {
      ASSERT_NE(row.connected, nullptr);
      // The connected test must tell who set the value, not whether there is one: both settings
      // hold a value here and still have to answer false.
      EXPECT_FALSE(row.connected()) << name;
    }
  }
  // Drops the values set above so that they do not reach a later test in the same process.
  ResetAllState();
}

TEST(HookInventory, EveryWaitingSettingIsAnInventoryRowOnce) {
  std::set<std::string> rows;
  for (const CompileSettingRow& row : CompileSettingRows())
    EXPECT_TRUE(rows.insert(row.name).second) << row.name << " twice";
  std::set<std::string> waiting;
  // The waiting settings use the same WaitingHooks record as the hooks; here its hooks member
  // holds names of settings.
  for (const WaitingHooks& w : SettingsWaitingForFeatures())
    for (const char* name : w.hooks) {
      EXPECT_TRUE(rows.count(name)) << name << " (waiting for " << w.feature << ") is no setting";
      EXPECT_TRUE(waiting.insert(name).second) << name << " waits twice";
    }
}

// ---- The source scan ----

// The source tree holds tests/data: found the same way when run by hand as under ctest.
fs::path SourceRoot() { return test::TestDataDir().parent_path().parent_path(); }

// Cuts from "//" up to the line end but leaves the newline, so the line numbers CollectHooks
// reports still fit the header on disk. Block comments stay in the text.
std::string WithoutComments(const std::string& text) {
  static const std::regex lineComment("//[^\n]*");
  return std::regex_replace(text, lineComment, "");
}

// One finding of CollectHooks. For a std::function member spread over several lines, the line
// given is that of its semicolon.
struct Declared {
  std::string where;  // file:line
  std::string name;   // the field, setter or global
};

// Function-pointer aliases ("using X = R (*)(...)") and std::function aliases of a header.
void CollectAliases(const std::string& text, std::set<std::string>& aliases) {
  // Runs over the whole text, so an alias may span lines; [^;]* keeps the match within one
  // statement. "using Handler = void (*)(int);" yields Handler.
  static const std::regex alias(R"(using\s+(\w+)\s*=\s*(?:[^;]*\(\s*\*\s*\)\s*\(|std::function<))");
  for (std::sregex_iterator it(text.begin(), text.end(), alias), end; it != end; ++it) aliases.insert((*it)[1]);
}

// Hook declarations of one header: function-pointer and std::function members of structs
// and classes, members of a function-pointer alias type, setters that take a function
// pointer or a table of them, and function-pointer globals.
void CollectHooks(const std::string& file, const std::string& text, const std::set<std::string>& aliases,
                  std::vector<Declared>& out) {
  // The patterns from here on, except functionMember, see a single line. This one wants the
  // opening brace on the same line as the struct or class name; a forward declaration has no brace
  // and does not fit.
  static const std::regex open(R"(^\s*(?:struct|class)\s+\w+[^;]*\{)");
  // The first parenthesis of the line must be the one before the star: "bool (*isOpen)(int);"
  // gives isOpen, while a method that takes a function pointer as a parameter does not fit.
  static const std::regex pointerMember(R"(^[^(]*\(\s*\*\s*(\w+)\s*\)\s*\()");
  // Uses [\s\S] because a dot does not match a newline and the pending text may hold several
  // lines. The greedy match runs to the last ">" before the name, past nested template arguments.
  static const std::regex functionMember(R"(std::function<[\s\S]*>\s*(\w+)\s*;)");
  // Fits a plain member such as "int count;" as well; the alias set decides below whether the type
  // makes it a hook.
  static const std::regex aliasMember(R"(^\s*(\w+)\s+(\w+)\s*(?:=\s*nullptr\s*)?;)");
  static const std::regex setter(R"(^\s*[\w:<>*&\s]*?\b(Set\w+)\s*\(([^;]*)\)\s*;)");
  static const std::regex global(R"(^\s*extern\s[^;]*\(\s*\*\s*(\w+)\s*\))");
  std::istringstream lines(text);
  int depth = 0, lineNumber = 0;
  std::vector<int> structDepths;
  std::string pending;  // a member declaration spread over lines
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    const std::string where = file + ":" + std::to_string(lineNumber);
    // Braces are counted at the end of each pass, so depth is the depth at the start of the line.
    // In a namespace a struct body has depth 2 and an inline method's body 3, so statements in
    // method bodies are not taken for members.
    const bool inStruct = !structDepths.empty() && depth == structDepths.back();
    std::smatch m;
    if (inStruct) {
      if (!pending.empty() || line.find("std::function<") != std::string::npos) {
        pending += line + "\n";
        if (line.find(';') != std::string::npos) {
          if (std::regex_search(pending, m, functionMember)) out.push_back({where, m[1]});
          // Cleared whether or not the pattern fitted; otherwise a method with a std::function
          // parameter would swallow the members after it.
          pending.clear();
        }
      } else if (std::regex_search(line, m, pointerMember) && line.find(';') != std::string::npos) {
        out.push_back({where, m[1]});
      } else if (std::regex_search(line, m, aliasMember) && aliases.count(m[1])) {
        out.push_back({where, m[2]});
      }
    } else if (depth <= 1) {
      // Outside a struct body, setters and globals are looked for at file scope or one brace deep,
      // which is a namespace's level.
      if (std::regex_search(line, m, setter)) {
        const std::string parameters = m[2];
        bool takesHooks = parameters.find("(*") != std::string::npos ||
                          parameters.find("Hooks&") != std::string::npos ||
                          parameters.find("Handlers&") != std::string::npos;
        // The word boundaries keep an alias Handler from being found inside a longer name such as
        // HandlerTable.
        for (const std::string& a : aliases) takesHooks = takesHooks || std::regex_search(parameters, std::regex("\\b" + a + "\\b"));
        if (takesHooks) out.push_back({where, m[1]});
      } else if (std::regex_search(line, m, global)) {
        out.push_back({where, m[1]});
      }
    }
    // Must come before the braces of this line are counted: depth is still the outer one, and
    // depth + 1 is that of the body being opened.
    if (std::regex_search(line, open)) structDepths.push_back(depth + 1);
    for (char c : line) {
      if (c == '{') ++depth;
      if (c == '}') {
        --depth;
        // Leaves the struct once depth falls below its body: with a body at depth 2, "};" brings
        // depth to 1 and pops it. A struct opened and closed on one line is popped on that line.
        if (!structDepths.empty() && depth < structDepths.back()) structDepths.pop_back();
      }
    }
  }
}

// Declarations that look like hooks but are not: call parameters, per-kind registries,
// test seams and service interfaces with a headless implementation, and setters of
// tables whose fields are inventory rows of their own.
const std::map<std::string, const char*> kNotHooks = {
    {"liveDigitalState", "a call parameter of FormatNodeLabel"},
    {"measure_", "the text measure a drag of the selection was begun with, kept for its steps"},
    {"liveSolution", "a call parameter of FormatNodeLabel"},
    {"formatValue", "a call parameter of FormatNodeLabel"},
    {"allocateVector", "a test seam whose default is the real allocation"},
    {"SetCaseWorkerWatch", "a test seam: the program watches no case worker"},
    {"destroy", "a device list's own release routine, set with its kind"},
    {"nodeSize", "not a hook"},
    {"onBusy", "the attribute plot window's callback around a computation of its own document"},
    {"detachView", "the attribute plot window's callback around its document's run entry"},
    {"SetKeyedFileHooks", "its fields are rows"},
    {"SetShapeLibraryFileHandlers", "a test seam: fakes of the shape library file"},
    {"read", "a field of the shape library file's test seam (SetShapeLibraryFileHandlers)"},
    {"openForComponents", "a field of the shape library file's test seam (SetShapeLibraryFileHandlers)"},
    {"SetNetlistDocumentHooks", "its fields are rows"},
    {"SetComponentBuilder", "registry of the builders per electrical type"},
    {"SetDcPathEdgeCollector", "registry per device kind"},
    {"SetDotCommandHandler", "registry of dot commands"},
    {"SetElementHandler", "registry of element letters"},
    {"SetCircuitSectionHandler", "registry of circuit file sections"},
    {"SetSettingsSectionHandler", "registry of settings file sections"},
    {"handler", "rows of the section and statement registries"},
    {"faultCheck", "an argument the sparse matrix keeps from its creation"},
    {"publishParts", "set by each publication of a compiled circuit, for that circuit alone"},
    {"senseCurrent", "set by each publication of a compiled circuit, for that circuit alone"},
    {"deviceValue", "set by each publication of a compiled circuit, for that circuit alone"},
    {"nodeInScope", "set by each publication of a compiled circuit, for that circuit alone"},
    {"overwrite", "a call parameter of MakeMacro: its questions"},
    {"choosePinName", "a call parameter of MakeMacro: its questions"},
    {"titleMeasure", "a call parameter of MakeMacro: the text measure of its title"},
    {"installed", "the inventory's own test"},
    {"connected", "the settings inventory's own test"},
    {"setUpRoutine", "a column of the MOSFET frame's constant routine table"},
    {"loadRoutine", "a column of the MOSFET frame's constant routine table"},
    {"acLoadRoutine", "a column of the MOSFET frame's constant routine table"},
    {"isOpen", "fields of the message destinations, rows by destination"},
    {"write", "fields of the message destinations (rows of their own) and of the shape library file's test seam"},
    {"stopRequested", "call parameters of one optimizer search (PowellControl, LineSearch)"},
    {"stopRequested_", "call parameters of one optimizer search (PowellControl, LineSearch)"},
    {"progress", "a call parameter of one optimizer search (PowellControl)"},
    {"targetsMet", "a call parameter of one optimizer search (PowellControl)"},
    {"stepWhatItems", "what one Stepping dialog is given of its circuit (SteppingChoices)"},
    {"parameterItems", "what one Stepping dialog is given of its circuit (SteppingChoices)"},
    {"nominalOf", "what one Stepping dialog is given of its circuit (SteppingChoices)"},
    {"runWindowProgram", "the window module's entry table, filled by the module when it is loaded"},
    {"startSessionIfDisplay", "the window module's entry table, filled by the module when it is loaded"},
    {"endSession", "the window module's entry table, filled by the module when it is loaded"},
    {"prefix", "a call parameter of the part-name index: how it reads one circuit's scopes"},
    {"isMember_", "the scoped part-name table's alphabet, given when the table is made"},
    {"refreshView", "set by each schematic window on the document it shows, for that document alone"},
};

// Looks for the name as a whole word within a row's name, so "write" is not found in
// "writeStartupLog". The name goes into the pattern unescaped, which works because CollectHooks
// captures word characters alone. The settings inventory is not searched here.
bool InInventory(const std::string& name) {
  const std::regex word("(^|[^A-Za-z0-9_])" + name + "($|[^A-Za-z0-9_])");
  for (const HookRow& row : EngineHooks())
    if (std::regex_search(row.name, word)) return true;
  return false;
}

TEST(HookInventory, EveryHookTheSourcesDeclareIsInTheInventory) {
  const fs::path root = SourceRoot();
  const std::vector<std::string> folders = {"core",   "devices", "expr",    "circuit", "sweep", "analysis",
                                            "solver", "models",  "netlist", "plot",    "editor", "app"};
  std::vector<std::pair<std::string, std::string>> headers;  // path, text without comments
  std::set<std::string> aliases;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
      // Relative and with forward slashes on every platform, so the "/ui/" test holds and the
      // failure message reads the same.
      const std::string path = fs::relative(e.path(), root).generic_string();
      if (!e.is_regular_file() || e.path().extension() != ".h" || path.find("/ui/") != std::string::npos) continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      headers.emplace_back(path, WithoutComments(text.str()));
      CollectAliases(headers.back().second, aliases);
    }
  }
  std::vector<Declared> declared;
  // A second pass, after the aliases of every header are known: a member may use an alias declared
  // in a header that was read later.
  for (const auto& [path, text] : headers) CollectHooks(path, text, aliases, declared);
  // Guards against an empty success: with a wrong root or a pattern that no longer fits, nothing
  // would be declared and nothing missing.
  ASSERT_GT(declared.size(), 100u) << "the scan finds the hooks";
  std::string missing;
  // The exemption goes by name alone, so an entry of kNotHooks excuses that name in every header
  // scanned.
  for (const Declared& d : declared)
    if (!kNotHooks.count(d.name) && !InInventory(d.name)) missing += "\n  " + d.name + " (" + d.where + ")";
  EXPECT_TRUE(missing.empty()) << "hooks missing from app/hook_inventory.cpp:" << missing;
}

// What a waiting row waits for is not built: no program file sets the hook or the setting
// (a window that sets it is the feature, and the row must become an installed one).
TEST(HookInventory, NoProgramFileSetsWhatIsListedAsWaiting) {
  const fs::path root = SourceRoot();
  std::vector<std::pair<std::string, std::string>> waiting;  // the field, the row
  const auto collect = [&](std::span<const WaitingHooks> rows) {
    for (const WaitingHooks& w : rows)
      for (const char* row : w.hooks) {
        const std::string name = row;
        // Takes what follows the last '.', ':' or '>', so
        // "ProgramCompileSettings().batchRunActive" becomes "batchRunActive". A name without any
        // of them is used whole.
        const std::size_t last = name.find_last_of(".:>");
        waiting.emplace_back(last == std::string::npos ? name : name.substr(last + 1), name);
      }
  };
  collect(HooksWaitingForFeatures());
  collect(SettingsWaitingForFeatures());
  // Nothing waits today; the scan still proves it reads the program by the hook it finds.
  // A member set: "Table().field = ..." or "record->field = ..." (not its declaration).
  const auto setting = [](const std::string& field) { return std::regex("(\\.|->)\\s*" + field + "\\s*=[^=]"); };
  // The patterns are built once here because each of them is tried on hundreds of files.
  struct Assignment {
    std::string field;
    std::regex pattern;
    std::string row;  // empty: the installed hook the scan must find
  };
  std::vector<Assignment> assignments;
  for (const auto& [field, row] : waiting) assignments.push_back({field, setting(field), row});
  // A control entry: a hook known to be set in program code, which shows that the pattern and the
  // file walk can find an assignment at all.
  assignments.push_back({"writeStartupLog", setting("writeStartupLog"), ""});
  bool installedFound = false;
  std::string set;
  int scanned = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator(root)) {
    const std::string top = folder.path().filename().string();
    // Tests set hooks and settings for their own ends, as one above does with batchRunActive, so
    // their folder must not count as program code. Folders named ui are scanned here, unlike in
    // the header scan, since a window may be what sets the hook.
    if (!folder.is_directory() || top == "tests" || top == "bench" || top == "fuzz" || top.starts_with("build") ||
        top.starts_with("."))
      continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder.path())) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string path = fs::relative(e.path(), root).generic_string();
      // The inventory holds the rows themselves, so its own use of the fields is not taken for a
      // feature setting them.
      if (path == "app/hook_inventory.cpp") continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string code = WithoutComments(text.str());
      ++scanned;
      for (const Assignment& a : assignments) {
        // The plain text search comes first because it is far cheaper than the regular expression,
        // which then runs just on files that contain the field's name.
        if (code.find(a.field) == std::string::npos || !std::regex_search(code, a.pattern)) continue;
        if (a.row.empty()) installedFound = true;
        else set += "\n  " + a.row + " (" + path + ")";
      }
    }
  }
  ASSERT_GT(scanned, 500) << "the scan reads the program";
  EXPECT_TRUE(installedFound) << "the scan finds LibraryFileHooks().writeStartupLog set at start-up";
  EXPECT_TRUE(set.empty()) << "rows listed as waiting that program code sets:" << set;
}

// Every field of the compiler's settings record is a row of the settings inventory, and
// every row of the record names one of its fields.
TEST(HookInventory, EveryCompileSettingIsInTheInventory) {
  // If the header cannot be opened the text is empty, the struct is not found and the assertion
  // below stops the test.
  std::ifstream in(SourceRoot() / "netlist" / "reader" / "compile_settings.h");
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = WithoutComments(text.str());
  const std::size_t open = header.find("struct CompileSettings {");
  ASSERT_NE(open, std::string::npos);
  // The body ends at the first "};" after the struct's opening, so that sequence must not occur
  // earlier inside the record.
  const std::string body = header.substr(open, header.find("};", open) - open);
  // Captures the word before the semicolon, or before ")()" for a pointer to a function without
  // parameters: "bool (*batchRunActive)();" gives batchRunActive.
  static const std::regex member(R"((\w+)\s*(?:\)\s*\(\s*\))?\s*;)");
  std::set<std::string> fields;
  for (std::sregex_iterator it(body.begin(), body.end(), member), end; it != end; ++it)
    fields.insert("ProgramCompileSettings()." + (*it)[1].str());
  // Without a minimum, a pattern that stopped fitting would leave no fields and the first loop
  // below would pass without checking anything.
  ASSERT_GE(fields.size(), 10u) << "the scan finds the fields";
  std::set<std::string> rows;
  for (const CompileSettingRow& row : CompileSettingRows()) rows.insert(row.name);
  for (const std::string& field : fields) {
    EXPECT_TRUE(rows.count(field)) << field << " is missing from app/hook_inventory.cpp";
  }
  // The reverse direction catches a row left behind when a field is renamed or removed. Rows with
  // another prefix are passed over, as they do not name a field of this record.
  for (const std::string& row : rows) {
    if (row.starts_with("ProgramCompileSettings().")) {
      EXPECT_TRUE(fields.count(row)) << row << " is no field of CompileSettings";
    }
  }
}

}  // namespace
}  // namespace qv
