// The SPICE model that the IBIS translation writes for a buffer, run by the program's own
// simulator while it drives 50 ohm, against the same buffer simulated by ngspice with
// coefficients solved independently from the IBIS waveforms
// (tests/data/translate/ibis_spice/make_reference.py); and its high level on loads from
// 10 ohm to 1 kohm against the load line of the pull-up table.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/paths.h"
#include "tests/app/text_document_fixture.h"
#include "translate/ibis_spice_translation.h"

namespace qv {
namespace {

std::vector<std::vector<double>> ReadRows(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<double>> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

class IbisBufferReferenceTest : public test::TextDocumentTest {
 protected:
  // The standard model file of buffer.ibs with a 50 ohm load on the typical buffer's pin.
  std::string LoadedModelText(const std::string& load = "50") {
    FreeProgramDirectories();
    InitDefaultPaths(true);
    const std::filesystem::path ibs = home.path() / "buffer.ibs";
    std::filesystem::copy_file(test::TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs", ibs);
    std::string output = (home.path() / "buffer.lib").string();
    EXPECT_EQ(ibis::TranslateIbisFile(ibs.string(), output, 0, false), kMsgOk) << Messages();
    std::ifstream in(output, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string lib = text.str();
    const std::size_t at = lib.find(".TEMP 27\n");
    EXPECT_NE(at, std::string::npos);
    lib.insert(at, "RLOAD BUF_1_TYPVCC 0 " + load + "\n");
    return lib;
  }
};

TEST_F(IbisBufferReferenceTest, BufferDriving50OhmMatchesNgspice) {
  doc->PageText(0)->SetText(LoadedModelText());
  ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << Messages();
  ASSERT_EQ(Analysis().ExecuteRun(0), kMsgOk) << Messages();
  // Panels: V(IN0), then the typical buffer's output.
  const std::vector<double> t = Points(1, 0), v = Points(1, 1);
  ASSERT_GT(t.size(), 100u);
  auto at = [&](double time) {
    for (std::size_t i = 1; i < t.size(); ++i)
      if (t[i] >= time) return v[i - 1] + (v[i] - v[i - 1]) * (time - t[i - 1]) / (t[i] - t[i - 1]);
    return v.back();
  };
  const auto reference = ReadRows(test::TestDataDir() / "translate" / "ibis_spice" / "buffer_50ohm.ref");
  ASSERT_GT(reference.size(), 700u);
  double worst = 0, worstAt = 0;
  for (const auto& row : reference) {
    if (row[0] < 0.3e-9) continue;  // before the first edge: below
    const double d = std::fabs(at(row[0]) - row[1]);
    if (d > worst) worst = d, worstAt = row[0];
  }
  // The coefficients are sampled every 10 ps and an edge starts at the first time step
  // after the input crossed its threshold: while the output slews (up to 3.5 V/ns) that is
  // tens of millivolts; between the edges the two agree to the millivolt.
  EXPECT_LT(worst, 0.05) << "at " << worstAt;
  for (const auto& row : reference)
    if ((row[0] > 2e-9 && row[0] < 4.2e-9) || row[0] > 6.5e-9) {
      EXPECT_NEAR(at(row[0]), row[1], 1e-3) << row[0];
    }
}

// After the rising edge the pull-up alone drives the pin: on each load the output sits on
// the pull-up table's load line.
TEST_F(IbisBufferReferenceTest, HighLevelLiesOnThePullupLoadLine) {
  const auto dc = ReadRows(test::TestDataDir() / "translate" / "ibis_spice" / "buffer_dc.ref");
  ASSERT_EQ(dc.size(), 5u);
  const std::string base = LoadedModelText("RL_VALUE");
  const std::size_t at = base.find("RL_VALUE");
  for (const auto& row : dc) {
    std::ostringstream load;
    load << row[0];
    doc->PageText(0)->SetText(std::string(base).replace(at, 8, load.str()));
    ASSERT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << Messages();
    ASSERT_EQ(Analysis().ExecuteRun(0), kMsgOk) << Messages();
    const std::vector<double> t = Points(1, 0), v = Points(1, 1);
    std::size_t i = 0;
    while (i + 1 < t.size() && t[i] < 4e-9) ++i;
    EXPECT_NEAR(v[i], row[1], 1e-3) << row[0] << " ohm";
    EndAnalysis(*doc, false);
  }
}

}  // namespace
}  // namespace qv
