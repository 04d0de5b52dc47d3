// The design notes name only what exists: every file path and every code name that a page
// of docs/ (the map, the user guide), the README or a folder's README.md writes in
// backticks is found in the tree, and so is every relative link target.
// The rule (docs/design.md, "Design notes"):
// - a path contains '/' or ends in a source or document extension, and holds only letters,
//   digits and "_.-/"; it exists relative to the root or the note's folder (with or
//   without .h/.cpp), or, without '/', as a file of that name anywhere; a name ending in
//   '/' may also be a folder of that name anywhere. Names starting with '/', '~', '$' or
//   "build" (the build's own folders) and bare extensions (".cpp") are not checked.
// - a code name is an identifier, optionally qualified with "::", either followed by '('
//   or written as a CamelCase word, a g_ global or a k constant; its last part must be a
//   word of the tree's sources (.h, .cpp, .inc; the tests' too, whose names notes cite).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace design_note_check {

namespace fs = std::filesystem;

fs::path TreeRoot() {
  if (const char* data = std::getenv("QV_TEST_DATA")) return fs::path(data).parent_path().parent_path();
  return fs::current_path();
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const char* const kPathExtensions[] = {".h", ".cpp", ".inc", ".md", ".sh", ".txt", ".cmake", ".cir", ".ckt", ".lib"};

bool HasPathExtension(const std::string& name) {
  for (const char* e : kPathExtensions)
    if (EndsWith(name, e)) return true;
  return false;
}

// What the tree holds: every file and folder (relative, '/'-separated), the file and
// folder names alone, and the words of the sources.
struct Tree {
  std::set<std::string> paths;
  std::set<std::string> names;
  std::set<std::string> folderNames;
  std::set<std::string> words;
  std::vector<std::string> notes;
};

bool SkippedTop(const std::string& top) { return top == ".git" || top.rfind("build", 0) == 0; }

bool IsSource(const std::string& relative) {
  return EndsWith(relative, ".h") || EndsWith(relative, ".cpp") || EndsWith(relative, ".inc");
}

void AddWords(const fs::path& file, std::set<std::string>& words) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  static const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
  const std::string s = text.str();
  for (std::sregex_iterator it(s.begin(), s.end(), word), end; it != end; ++it) words.insert(it->str());
}

Tree ReadTree(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), root).generic_string();
    const std::string name = it->path().filename().string();
    if (it.depth() == 0 && SkippedTop(name)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    tree.paths.insert(relative);
    tree.names.insert(name);
    if (it->is_directory()) {
      tree.folderNames.insert(name);
      continue;
    }
    if (IsSource(relative)) AddWords(it->path(), tree.words);
    const bool inDocs = relative.rfind("docs/", 0) == 0 && relative.find('/', 5) == std::string::npos;
    const bool note = (inDocs && EndsWith(name, ".md")) ||
                      (name == "README.md" && relative.find("/.") == std::string::npos && relative[0] != '.');
    if (note) tree.notes.push_back(relative);
  }
  return tree;
}

std::string Normal(const fs::path& p) { return p.lexically_normal().generic_string(); }

bool PathExists(const Tree& tree, const std::string& noteFolder, std::string name) {
  const bool folder = EndsWith(name, "/");
  while (EndsWith(name, "/")) name.pop_back();
  if (name.empty()) return true;
  for (const std::string& base : {std::string(), noteFolder}) {
    const std::string candidate = Normal(fs::path(base) / name);
    if (tree.paths.count(candidate) || tree.paths.count(candidate + ".h") || tree.paths.count(candidate + ".cpp"))
      return true;
  }
  if (name.find('/') == std::string::npos) return folder ? tree.folderNames.count(name) > 0 : tree.names.count(name) > 0;
  return false;
}

bool IsCheckedPath(const std::string& name) {
  static const std::regex pathChars("[A-Za-z0-9_./-]+");
  if (!std::regex_match(name, pathChars)) return false;
  if (name[0] == '/' || name.rfind("build", 0) == 0) return false;
  if (name[0] == '.' && name.find('/') == std::string::npos) return false;  // an extension
  return name.find('/') != std::string::npos || HasPathExtension(name);
}

// The last part of a code name, or empty when the text is no code name.
std::string CodeName(const std::string& text) {
  static const std::regex called(R"(((?:[A-Za-z_]\w*::)*)([A-Za-z_]\w*)\(.*\))");
  static const std::regex word(R"(((?:[A-Za-z_]\w*::)*)([A-Z][a-z0-9]+[A-Z]\w*|g_\w+|k[A-Z]\w+))");
  std::smatch m;
  if (std::regex_match(text, m, called) || std::regex_match(text, m, word)) return m[2];
  return {};
}

// The relative target of a markdown link "[text](target)" without its anchor; empty for a
// web address, a mail address or an anchor of the page itself.
std::string LinkTarget(const std::string& target) {
  static const std::regex scheme("[A-Za-z][A-Za-z0-9+.-]*:.*");
  if (target.empty() || target[0] == '#' || std::regex_match(target, scheme)) return {};
  return target.substr(0, target.find('#'));
}

// What a note names that the tree does not hold, one line each.
std::vector<std::string> MissingNames(const Tree& tree, const fs::path& root, const std::string& note) {
  std::vector<std::string> missing;
  const std::string folder = fs::path(note).parent_path().generic_string();
  std::ifstream in(root / note);
  static const std::regex quoted("`([^`]+)`");
  static const std::regex link(R"(\]\(([^)\s]+)\))");
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    for (std::sregex_iterator it(line.begin(), line.end(), quoted), end; it != end; ++it) {
      const std::string name = (*it)[1];
      const std::string where = note + ":" + std::to_string(lineNumber) + ": ";
      if (IsCheckedPath(name) && !PathExists(tree, folder, name)) missing.push_back(where + "no file " + name);
      const std::string code = CodeName(name);
      if (!code.empty() && !tree.words.count(code)) missing.push_back(where + "no code name " + name);
    }
    // Links outside code spans (a link written in backticks is an example).
    const std::string prose = std::regex_replace(line, quoted, "");
    for (std::sregex_iterator it(prose.begin(), prose.end(), link), end; it != end; ++it) {
      const std::string target = LinkTarget((*it)[1]);
      if (target.empty()) continue;
      std::string path = Normal(fs::path(folder) / target);
      while (path.size() > 1 && path.back() == '/') path.pop_back();
      if (!tree.paths.count(path) && path != ".")
        missing.push_back(note + ":" + std::to_string(lineNumber) + ": no link target " + target);
    }
  }
  return missing;
}

TEST(DesignNotes, NameOnlyFilesAndCodeThatExist) {
  const fs::path root = TreeRoot();
  const Tree tree = ReadTree(root);
  ASSERT_TRUE(tree.paths.count("docs/design.md")) << "no docs/design.md under " << root;
  ASSERT_GT(tree.notes.size(), 10u) << "the folders' README.md notes were not found";
  for (const char* page : {"README.md", "docs/user-guide.md", "docs/sparse_matrix.md", "tests/data/models/README.md"})
    EXPECT_NE(std::find(tree.notes.begin(), tree.notes.end(), page), tree.notes.end()) << page << " is not checked";
  std::string list;
  int count = 0;
  for (const std::string& note : tree.notes)
    for (const std::string& line : MissingNames(tree, root, note)) {
      list += "\n  " + line;
      ++count;
    }
  EXPECT_EQ(count, 0) << count << " names in the design notes name nothing in the tree:" << list;
}

// The rule itself, on a small tree of its own.
TEST(DesignNoteRule, TellsPathsAndCodeNamesApart) {
  EXPECT_TRUE(IsCheckedPath("core/paths.h"));
  EXPECT_TRUE(IsCheckedPath("engine_startup.cpp"));
  EXPECT_TRUE(IsCheckedPath("ui/"));
  EXPECT_FALSE(IsCheckedPath(".cpp"));
  EXPECT_FALSE(IsCheckedPath("build/share"));
  EXPECT_FALSE(IsCheckedPath("~/.local/share/quasivolt"));
  EXPECT_FALSE(IsCheckedPath("<name>.lock"));
  EXPECT_FALSE(IsCheckedPath("RELTOL"));
  EXPECT_EQ(CodeName("InstallEngine()"), "InstallEngine");
  EXPECT_EQ(CodeName("WindowSession::StartIfDisplay"), "StartIfDisplay");
  EXPECT_EQ(CodeName("Hooks().showHelp"), "");
  EXPECT_EQ(CodeName("g_analysisKind"), "g_analysisKind");
  EXPECT_EQ(CodeName("kSpinTime"), "kSpinTime");
  EXPECT_EQ(CodeName("NOM.LIB"), "");
  EXPECT_EQ(CodeName("CCTDoc"), "");  // not CamelCase by the rule: a type name checked nowhere

  Tree tree;
  tree.paths = {"core", "core/paths.h", "app", "app/ui", "app/engine_startup.cpp"};
  tree.names = {"core", "paths.h", "app", "ui", "engine_startup.cpp"};
  tree.folderNames = {"core", "app", "ui"};
  EXPECT_TRUE(PathExists(tree, "", "core/paths.h"));
  EXPECT_TRUE(PathExists(tree, "", "core/paths"));
  EXPECT_TRUE(PathExists(tree, "app", "engine_startup.cpp"));
  EXPECT_TRUE(PathExists(tree, "core", "engine_startup.cpp"));  // a file name found anywhere
  EXPECT_TRUE(PathExists(tree, "core", "ui/"));
  EXPECT_FALSE(PathExists(tree, "", "core/gone.h"));
  EXPECT_FALSE(PathExists(tree, "", "gone.cpp"));

  EXPECT_EQ(LinkTarget("../core/README.md"), "../core/README.md");
  EXPECT_EQ(LinkTarget("user-guide.md#running"), "user-guide.md");
  EXPECT_EQ(LinkTarget("#layers"), "");
  EXPECT_EQ(LinkTarget("https://example.org/x"), "");
}

}  // namespace design_note_check
