// The engine's layers: every include of the source tree points at the same folder or one
// below it, in the order docs/design.md states ("Folders:" and "Rooms of netlist:" lines);
// engine code never includes window code; every source folder has its place in the order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() {
  if (const char* data = std::getenv("QV_TEST_DATA")) return fs::path(data).parent_path().parent_path();
  return fs::current_path();
}

// The backquoted names of the first line of design.md that starts with the label.
std::vector<std::string> OrderLine(const std::string& design, const std::string& label) {
  std::istringstream lines(design);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(label, 0) != 0) continue;
    std::vector<std::string> names;
    static const std::regex quoted("`([^`]+)`");
    for (std::sregex_iterator it(line.begin(), line.end(), quoted), end; it != end; ++it)
      names.push_back((*it)[1]);
    return names;
  }
  return {};
}

// Folders that are not engine layers: tests, tools, data and the window layer.
const std::set<std::string> kOutsideLayers = {"tests", "bench", "tools", "examples", "data",
                                              "docs", "cmake", "platform", "fuzz"};

struct Layers {
  std::vector<std::string> folders;
  std::vector<std::string> netlistRooms;

  // Rank of a path (a source file or an include text): folder index, then for netlist/
  // the room index (files in netlist/ itself stand above every room). Empty for paths
  // outside the layers.
  std::optional<std::pair<int, int>> Rank(const std::string& path) const {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string top = path.substr(0, slash);
    const auto it = std::find(folders.begin(), folders.end(), top);
    if (it == folders.end()) return std::nullopt;
    int room = 0;
    if (top == "netlist") {
      const std::string rest = path.substr(slash + 1);
      const auto next = rest.find('/');
      room = static_cast<int>(netlistRooms.size());
      if (next != std::string::npos) {
        const auto r = std::find(netlistRooms.begin(), netlistRooms.end(), rest.substr(0, next));
        if (r != netlistRooms.end()) room = static_cast<int>(r - netlistRooms.begin());
      }
    }
    return std::make_pair(static_cast<int>(it - folders.begin()), room);
  }
};

Layers ReadLayers(const fs::path& root) {
  std::ifstream in(root / "docs" / "design.md");
  std::stringstream text;
  text << in.rdbuf();
  return {OrderLine(text.str(), "Folders:"), OrderLine(text.str(), "Rooms of netlist:")};
}

bool IsSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".cpp" || e == ".inc";
}

bool InUiFolder(const std::string& relative) {
  return relative.rfind("ui/", 0) == 0 || relative.find("/ui/") != std::string::npos;
}

// Every source file of the tree outside the non-engine folders, as a path relative to the
// root with '/' separators.
std::vector<std::string> EngineSources(const fs::path& root) {
  std::vector<std::string> files;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name.empty() || name[0] == '.' || name.rfind("build", 0) == 0 ||
        kOutsideLayers.count(name))
      continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path()))
      if (e.is_regular_file() && IsSource(e.path()))
        files.push_back(fs::relative(e.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class LayeringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = SourceRoot();
    layers = ReadLayers(root);
    ASSERT_FALSE(layers.folders.empty()) << "docs/design.md has no \"Folders:\" line";
    ASSERT_FALSE(layers.netlistRooms.empty()) << "docs/design.md has no \"Rooms of netlist:\" line";
    files = EngineSources(root);
    ASSERT_FALSE(files.empty());
  }
  fs::path root;
  Layers layers;
  std::vector<std::string> files;
};

TEST_F(LayeringTest, EverySourceFolderHasItsPlaceInTheOrder) {
  std::set<std::string> missing;
  for (const std::string& f : files)
    if (!layers.Rank(f)) missing.insert(f.substr(0, f.find('/')));
  EXPECT_TRUE(missing.empty()) << "folders missing from the order: " << *missing.begin();
  for (const std::string& room : layers.netlistRooms)
    EXPECT_TRUE(fs::is_directory(root / "netlist" / room)) << "room netlist/" << room << " does not exist";
}

TEST_F(LayeringTest, NoIncludeReachesUpwardsOrIntoWindowCode) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> faults;
  for (const std::string& f : files) {
    const auto rank = layers.Rank(f);
    if (!rank) continue;
    const bool windowCode = InUiFolder(f);
    std::ifstream in(root / f);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNumber;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      const std::string where = f + ":" + std::to_string(lineNumber) + " includes " + target;
      if (!windowCode && InUiFolder(target)) faults.push_back(where + " (window code)");
      if (!windowCode && target.rfind("platform/", 0) == 0 && f.rfind("app/", 0) != 0)
        faults.push_back(where + " (the window layer)");
      const auto to = layers.Rank(target);
      if (to && *to > *rank) faults.push_back(where + " (a higher layer)");
    }
  }
  std::string list;
  for (const std::string& fault : faults) list += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << faults.size() << " includes break the layers:" << list;
}

// The check itself: ranks follow the stated order, rooms stand below netlist/ itself.
TEST(LayerRanks, FollowTheStatedOrder) {
  const Layers layers{{"core", "devices", "netlist", "app"}, {"reader", "builders"}};
  struct Case {
    const char* lower;
    const char* higher;
  };
  const Case cases[] = {
      {"core/a.h", "devices/b.h"},
      {"devices/a.h", "app/b.cpp"},
      {"netlist/reader/a.h", "netlist/builders/b.h"},
      {"netlist/builders/a.h", "netlist/pipeline.h"},
      {"devices/a.h", "netlist/reader/b.h"},
  };
  for (const Case& c : cases) EXPECT_LT(*layers.Rank(c.lower), *layers.Rank(c.higher)) << c.lower;
  EXPECT_FALSE(layers.Rank("gtest/gtest.h"));
  EXPECT_FALSE(layers.Rank("platform/window.h"));
  EXPECT_EQ(*layers.Rank("netlist/reader/x/y.h"), *layers.Rank("netlist/reader/z.h"));
}

}  // namespace
