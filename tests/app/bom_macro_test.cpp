// The bill of materials with Expand Macros/SUBCKTs: the parts inside two instances of one
// macro are listed under their scoped names in place of the macro parts, and the rows and
// totals equal a count made by hand from the two circuit files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/macro_schematic_fixture.h"
#include "translate/bom_report.h"
#include "translate/bom_settings.h"

namespace qv {
namespace {

class BomMacroTest : public test::MacroSchematicTest {
 protected:
  void SetUp() override {
    MacroSchematicTest::SetUp();
    // DIV.MAC: two 2K resistors from IN over OUT to ground.
    WriteMacro("DIV.MAC", [&](test::SchematicWriter& w) {
      w.Part(*resistor, "R1", 0, 0, "2K");
      w.Part(*resistor, "R2", 4, 0, "2K");
      w.Part(*ground, "G1", 8, 0);
      w.Text("IN", 0, 0);
      w.Text("OUT", 4, 0);
    });
    test::SchematicWriter w(top);
    PlaceCall(w, *twoPin, "X1", "DIV");
    w.Part(*twoPin, "X2", 4, 0, "DIV");
    w.Part(*ground, "G7", 8, 0);
  }
  // The rows of the report, each split at blanks.
  std::vector<std::vector<std::string>> Rows(bool expand) {
    BomSettings settings = LoadBomSettings(top);
    settings.expand = expand ? 1 : 0;
    settings.columns[kBomParts].width = 60;  // the parts of a line on one line
    const std::string path = (home.path() / "top.bom").string();
    bool written = false;
    EXPECT_EQ(WriteBomReportFile(top, settings, BomHeader{"top.cir", "", "", ""}, path, &written), kMsgOk) << Messages();
    EXPECT_TRUE(written);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> row;
      for (std::string word; words >> word;) row.push_back(word);
      if (!row.empty() && (std::isdigit(static_cast<unsigned char>(row[0][0])) || row[0] == "Total")) rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(BomMacroTest, ExpandListsThePartsInsideEachMacroInstance) {
  // Counted by hand from the two files: V1 (VSpice), R9 (the load), and R1, R2 of DIV.MAC
  // in X1 and in X2, grouped by type and value; the macro parts themselves are not listed.
  // A row ends in its quantity, four power and cost cells and its parts.
  const auto quantities = [](const std::vector<std::vector<std::string>>& rows) {
    std::map<std::string, std::string> byParts;
    for (const auto& row : rows) {
      if (row[0] == "Total") byParts["Total"] = row[1];
      else if (row.size() >= 7) byParts[row.back()] = row[row.size() - 6];
    }
    return byParts;
  };
  EXPECT_EQ(quantities(Rows(true)), (std::map<std::string, std::string>{
                                        {"V1", "1"}, {"R9", "1"}, {"X1.R1,X1.R2,X2.R1,X2.R2", "4"}, {"Total", "6"}}));
  // Without Expand the macro parts are listed (the compile of the expanded report left
  // nothing behind in the circuit).
  EXPECT_EQ(quantities(Rows(false)),
            (std::map<std::string, std::string>{{"V1", "1"}, {"R9", "1"}, {"X1,X2", "2"}, {"Total", "4"}}));
}

}  // namespace
}  // namespace qv
