/*
 * Parses each .MODEL line of a sample library, builds an instance from it, writes the working
 * values back as text and parses that text into a second document. The two instances are then
 * compared slot by slot, using the parameter names of their shared type. Line width and warnings
 * sit in shared state, so it is reset at both ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/state_registry.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_parameter_text.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

std::vector<std::string> ReadStatements(const std::string& name) {
  std::ifstream file(test::TestDataDir() / "netlist" / "models" / name);
  std::vector<std::string> statements;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Continuation lines starting with + are dropped here, so a statement counts only as far as
    // its first line.
    if (line.rfind(".MODEL", 0) == 0) statements.push_back(line);
  }
  return statements;
}

// Every statement of the sample library reads without a message, and writing its values
// back as .MODEL text and reading that again gives the same values and texts.
TEST(ModelLibraryRoundTrip, WrittenStatementsReadBackToTheSameValues) {
  ResetAllState();
  test::RecordingUi ui;
  const std::vector<std::string> statements = ReadStatements("sample_models.lib");
  // A file that cannot be opened gives an empty list, and the loop below would then pass without
  // checking anything.
  ASSERT_EQ(statements.size(), 15u);
  for (const std::string& statement : statements) {
    ModelDocument doc;
    ModelSourceLocation source;
    ASSERT_EQ(ParseModelStatement(doc, statement, source, 0, ""), 0) << statement;
    ModelInstance* m = GetModelInstance(doc, -1, 0);
    ASSERT_NE(m, nullptr) << statement;
    const ModelTypeEntry& row = ModelTypeTable[m->type];
    Models().optionWidth = 60;
    std::string written = WriteModelStatement(m->type, kWriteContinuationLines, m->working, row.namedCount,
                                              doc.modelTable[0].name, nullptr, nullptr);
    std::string joined;
    for (std::size_t i = 0; i < written.size(); ++i) {
      // The four characters of a continuation break become one space; i += 3 and the loop's own
      // step skip them together.
      if (written.compare(i, 4, "\r\n+ ") == 0) {
        joined += ' ';
        i += 3;
      } else {
        joined += written[i];
      }
    }
    if (statement.find("QGP") != std::string::npos) {
      EXPECT_NE(written.find("\r\n+ "), std::string::npos);
      EXPECT_NE(written.find("BF=255.9"), std::string::npos) << written;
      EXPECT_NE(written.find("TF=411.1p"), std::string::npos) << written;
    }
    ModelDocument again;
    ASSERT_EQ(ParseModelStatement(again, joined, source, 0, ""), 0) << joined;
    ModelInstance* back = GetModelInstance(again, -1, 0);
    ASSERT_NE(back, nullptr) << joined;
    ASSERT_EQ(back->type, m->type) << joined;
    for (int i = 0; i < row.namedCount; ++i) {
      std::size_t k = static_cast<std::size_t>(i);
      double a = m->working.values[k], b = back->working.values[k];
      // The not-given marker is tested by itself, since closeness means nothing for it.
      if (IsNotGiven(a)) {
        EXPECT_TRUE(IsNotGiven(b)) << statement << " " << row.parameters[i].name;
      } else {
        // The tolerance is relative: 255.9 may differ by about 0.0026, while zero must come back
        // as exactly zero.
        EXPECT_NEAR(b, a, 1e-5 * std::fabs(a)) << statement << " " << row.parameters[i].name;
      }
      if (!m->working.texts.empty()) {
        EXPECT_EQ(back->working.texts[k], m->working.texts[k]);
      }
    }
  }
  EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
  EXPECT_TRUE(Models().g_modelWarnings.empty());
  ResetAllState();
}

}  // namespace
}  // namespace qv
