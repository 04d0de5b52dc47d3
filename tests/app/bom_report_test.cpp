// The bill of materials of stored schematics: its rows, groups and totals against an
// independent count of the circuit files (tests/data/translate/bom/count_parts.py and its
// stored output part_counts.csv), and the grouping and sorting rules on small circuits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "circuit/cir_doc.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/support/file_bytes.h"
#include "translate/bom_report.h"
#include "translate/bom_settings.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Checks the bill of materials by writing reports to disk and reading them back as text. A test
// loads a stored circuit, adjusts a settings object and has the fixture write the report and
// return its lines, which are then cut at fixed column positions and compared with counts from a
// CSV table or with literal values. Loaded documents stay on a global list that the fixture
// empties after each test, so the tests never delete them. The last test covers the settings
// themselves, which go into the document, out to a file and back.
std::vector<std::string> SplitCsv(const std::string& line) {
  // Starting with one empty field keeps fields.back() valid from the first character; an empty
  // line gives one empty field.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    // Quotes switch the state and are dropped, so a parts list keeps its commas: x,"R1,R2",3 gives
    // the three fields x / R1,R2 / 3.
    if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A cell of blanks alone, or an empty one, has no first character to cut from and becomes "".
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One report row cut at the default column widths: Item, Type, Value, Qty., Unit Power,
// Total Power, Unit Cost, Total Cost, Parts.
std::vector<std::string> DefaultColumns(const std::string& line) {
  // With one separating blank after each column, the cells start at 0, 6, 22, 38, 49, 60, 72, 83
  // and 94. These widths have to follow the defaults of BomSettings.
  static const int kWidths[] = {5, 15, 15, 10, 10, 11, 10, 10, 20};
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (int w : kWidths) {
    // A line may end before its last columns; the test on its size gives "" there, where substr
    // would throw for a start beyond the end.
    cells.push_back(at < line.size() ? Trim(line.substr(at, static_cast<std::size_t>(w))) : "");
    at += static_cast<std::size_t>(w) + 1;
  }
  return cells;
}

class BomReportTest : public test::EngineFixture {
 protected:
  // The loop ends only because deleting a document takes it off the list and moves the head on. It
  // runs before the base class's teardown.
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    EngineFixture::TearDown();
  }
  // A failed load is recorded here but still returns null, so callers assert on the pointer before
  // they use it.
  CCirDoc* Load(const fs::path& path) {
    MessageId error = kMsgOk;
    CCirDoc* doc = LoadCircuitFile(path.string(), kDocKindSchematic, 0, error);
    EXPECT_TRUE(doc) << path << " " << Messages();
    return doc;
  }
  // An empty result means that no report was written. The status must be kMsgOk even then, since
  // having nothing to list is not an error.
  std::vector<std::string> ReportLines(CCirDoc& doc, const BomSettings& settings) {
    const fs::path out = home.path() / "report.bom";
    bool written = false;
    EXPECT_EQ(WriteBomReportFile(doc, settings, BomHeader{"x.cir", "", "", ""}, out.string(), &written), kMsgOk);
    std::vector<std::string> lines;
    if (!written) return lines;
    std::istringstream in(test::ReadBytes(out));
    // The report is a text file of the program: its lines end in CR LF.
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(BomReportTest, RowsGroupsAndTotalsEqualAnIndependentCount) {
  // Keyed by the circuit's file name, the first CSV field. The other eight fields share their
  // indices with DefaultColumns, from type at 1 to parts at 8, and the last row of a circuit holds
  // its totals.
  std::map<std::string, std::vector<std::vector<std::string>>> expected;
  std::istringstream csv(test::ReadBytes(test::TestDataDir() / "translate" / "bom" / "part_counts.csv"));
  for (std::string line; std::getline(csv, line);) {
    std::vector<std::string> row = SplitCsv(line);
    ASSERT_EQ(row.size(), 9u) << line;
    expected[row[0]].push_back(row);
  }
  const std::vector<fs::path> circuits = {test::TestDataDir() / ".." / ".." / "examples" / "rc_schematic.cir",
                                          test::TestDataDir() / "translate" / "bom" / "costed_parts.cir"};
  for (const fs::path& circuit : circuits) {
    SCOPED_TRACE(circuit.string());
    // operator[] adds an empty entry for a circuit missing from the table; the assertion below
    // catches that before rows.end() - 1 is formed on an empty vector.
    const std::vector<std::vector<std::string>>& rows = expected[circuit.filename().string()];
    ASSERT_FALSE(rows.empty());
    CCirDoc* doc = Load(circuit);
    ASSERT_TRUE(doc);
    const std::vector<std::string> lines = ReportLines(*doc, BomSettings());
    // Header, file line, blank line, titles, one line per group, blank line, totals.
    ASSERT_EQ(lines.size(), 4 + (rows.size() - 1) + 2);
    EXPECT_EQ(lines[0], "Bill of Materials");
    const std::vector<std::string> titles = DefaultColumns(lines[3]);
    EXPECT_EQ(titles, (std::vector<std::string>{"Item", "Type", "Value", "Qty.", "Unit Power", "Total Power",
                                                "Unit Cost", "Total Cost", "Parts"}));
    std::vector<std::vector<std::string>> unmatched(rows.begin(), rows.end() - 1);
    // Group lines run from index 4 up to the blank line and the totals, so index 4 must carry item
    // number 1.
    for (std::size_t i = 4; i + 2 < lines.size(); ++i) {
      const std::vector<std::string> cells = DefaultColumns(lines[i]);
      EXPECT_EQ(cells[0], std::to_string(i - 3));
      bool found = false;
      for (auto it = unmatched.begin(); it != unmatched.end(); ++it) {
        const std::vector<std::string>& row = *it;
        // Type and parts alone identify a row, so a wrong value or quantity is reported as that
        // mismatch and not as a missing group. The order of the groups is not compared.
        if (row[1] != cells[1] || row[8] != cells[8]) continue;
        EXPECT_EQ(row[2], cells[2]);
        EXPECT_EQ(row[3], cells[3]);
        for (int k = 4; k <= 7; ++k) EXPECT_NEAR(std::atof(row[static_cast<std::size_t>(k)].c_str()),
                                                 std::atof(cells[static_cast<std::size_t>(k)].c_str()), 1e-9);
        // Erasing lets an expected row match only once and leaves duplicates visible. It
        // invalidates the iterator and the row reference, so the loop must break right after.
        unmatched.erase(it);
        found = true;
        break;
      }
      EXPECT_TRUE(found) << lines[i];
    }
    EXPECT_TRUE(unmatched.empty());
    const std::vector<std::string>& total = rows.back();
    const std::vector<std::string> cells = DefaultColumns(lines.back());
    EXPECT_EQ(cells[0], "Total");
    EXPECT_EQ(cells[3], total[3]);
    EXPECT_NEAR(std::atof(cells[5].c_str()), std::atof(total[5].c_str()), 1e-9);
    EXPECT_NEAR(std::atof(cells[7].c_str()), std::atof(total[7].c_str()), 1e-9);
    // The Total line has blanks under every shown column but the three totals.
    EXPECT_EQ(cells[1] + cells[2] + cells[4] + cells[6] + cells[8], "");
  }
}

TEST_F(BomReportTest, HiddenColumnsWidenTheGroups) {
  CCirDoc* doc = Load(test::TestDataDir() / "translate" / "bom" / "costed_parts.cir");
  ASSERT_TRUE(doc);
  BomSettings settings;
  // R2 and R4 have a cost that R1, R3 and R5 lack. With the unit cost hidden this no longer
  // separates them, and the five 1k resistors form one group.
  settings.columns[kBomUnitCost].show = 0;
  settings.columns[kBomUnitPower].show = 0;
  settings.order[0] = kBomQty;  // Qty. first, Type second
  settings.order[2] = kBomType;
  settings.sortColumn = kBomSortBase + kBomQty;
  const std::vector<std::string> lines = ReportLines(*doc, settings);
  // 1k x5, 10n x2, 100n, 2.2k, 5: five groups, sorted by increasing size.
  ASSERT_EQ(lines.size(), 4u + 5u + 2u);
  std::vector<int> sizes;
  // Item takes 5 characters and a blank, so Qty., now the first movable column, fills the 10
  // characters from position 6.
  for (std::size_t i = 4; i < 9; ++i) sizes.push_back(std::atoi(lines[i].substr(6, 10).c_str()));
  EXPECT_EQ(sizes, (std::vector<int>{1, 1, 1, 2, 5}));
  EXPECT_NE(lines[8].find("R1,R2,R3,R4,R5"), std::string::npos) << lines[8];
  EXPECT_EQ(lines[3].substr(0, 17), " Item       Qty. ");
}

TEST_F(BomReportTest, UserColumnsGroupAndSortByTheirAttribute) {
  CCirDoc* doc = Load(test::TestDataDir() / "translate" / "bom" / "costed_parts.cir");
  ASSERT_TRUE(doc);
  BomSettings settings;
  // Item, Qty. and Parts remain beside the user column, so only the COST attribute can split the
  // parts into groups.
  for (int c : {kBomType, kBomValue, kBomUnitPower, kBomTotalPower, kBomUnitCost, kBomTotalCost})
    settings.columns[c].show = 0;
  settings.userNames[0] = "COST";
  settings.columns[kBomUser1].kind = kBomKindNumber;
  settings.columns[kBomUser1].digits = 2;
  settings.sortColumn = kBomSortBase + kBomUser1;
  const std::vector<std::string> lines = ReportLines(*doc, settings);
  // COST texts: none (R1,R3,R5,C3,V1), 0.1 (R2,R4), 0.05 (C1,C2), 0.02 (R6).
  ASSERT_EQ(lines.size(), 4u + 4u + 2u);
  std::vector<std::string> costs;
  // The user column follows Item (5 and a blank) and Qty. (10 and a blank), hence position 17.
  // Parts without a COST print as 0.00 with two digits and sort first.
  for (std::size_t i = 4; i < 8; ++i) costs.push_back(Trim(lines[i].substr(17, 31)));
  EXPECT_EQ(costs, (std::vector<std::string>{"0.00", "0.02", "0.05", "0.10"}));
}

TEST_F(BomReportTest, ACircuitWithoutListablePartsWritesNoReport) {
  const fs::path path = home.path() / "empty.cir";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(path, std::ios::binary) << "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n";
  CCirDoc* doc = Load(path);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(ReportLines(*doc, BomSettings()).empty());
  EXPECT_FALSE(fs::exists(home.path() / "report.bom"));
}

TEST_F(BomReportTest, SettingsTravelWithTheCircuitFile) {
  CCirDoc* doc = Load(test::TestDataDir() / "translate" / "bom" / "costed_parts.cir");
  ASSERT_TRUE(doc);
  const fs::path saved = home.path() / "saved.cir";
  // A circuit whose bill of materials was never used keeps no [BOM] section.
  ASSERT_EQ(doc->WriteToFile(saved.string()), kMsgOk) << Messages();
  EXPECT_EQ(test::ReadBytes(saved).find("[BOM]"), std::string::npos);
  BomSettings settings = LoadBomSettings(*doc);
  EXPECT_EQ(settings.inUse, 0);
  // The flag marks the settings as used; the changed values below differ from the defaults, such
  // as 33 against a parts width of 20, so a reload that fell back to defaults would fail.
  settings.inUse = 1;
  settings.sortColumn = kBomSortBase + kBomTotalCost;
  settings.userNames[2] = "COST";
  settings.columns[kBomParts].width = 33;
  // Storing changes only the document in memory, so it has to come before the second write, which
  // replaces the file saved above.
  StoreBomSettings(*doc, settings);
  ASSERT_EQ(doc->WriteToFile(saved.string()), kMsgOk) << Messages();
  const std::string text = test::ReadBytes(saved);
  EXPECT_NE(text.find("[BOM]"), std::string::npos);
  EXPECT_NE(text.find("Sort=TOTALCOST"), std::string::npos);
  CCirDoc* back = Load(saved);
  ASSERT_TRUE(back);
  const BomSettings read = LoadBomSettings(*back);
  EXPECT_EQ(read.inUse, 1);
  EXPECT_EQ(read.sortColumn, kBomSortBase + kBomTotalCost);
  // The name sits in the third slot with the first two left unset, so the check also shows that a
  // name keeps its position.
  EXPECT_EQ(read.userNames[2], "COST");
  EXPECT_EQ(read.columns[kBomParts].width, 33);
}

}  // namespace
}  // namespace qv
