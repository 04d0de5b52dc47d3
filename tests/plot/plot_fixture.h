#pragma once
// A 2D analysis document over a small circuit built by hand with the real linear device
// models (what the compiler and the run entry would prepare), in a fresh user folder,
// with the node names the plot expressions resolve against.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <initializer_list>
#include <sstream>
#include <string>

#include "analysis/numeric_output.h"
#include "circuit/cct_doc.h"
#include "expr/run_data.h"
#include "plot/g2d_doc.h"
#include "solver/solver_options.h"
#include "solver/stamping.h"
#include "tests/models/model_fixture.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv::test {

// One limits row as a test writes it.
struct RowSpec {
  const char* x;
  const char* y;
  char group;             // '1'..'9', or ' ' for a row that is not plotted
  bool numericOutput = false;
  const char* xRange = "Auto";
  const char* yRange = "Auto";
};

class PlotRunFixture : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    Options().RELTOL = 1e-6;
    Options().VNTOL = 1e-9;
    Options().ABSTOL = 1e-15;
    nodes.nodeNames = {"0", "1", "2"};
    RunData().circuit = &nodes;
    circuitDoc.SetPathName((home.path() / "rc.cir").string());
    doc.circuit = &circuitDoc;
  }
  void TearDown() override {
    RunData().circuit = nullptr;
    FreeSecondaryMatrices();
    ModelFixture::TearDown();
  }

  // Replaces the rows of the kind.
  void SetRows(int kind, std::initializer_list<RowSpec> rows) {
    ASSERT_EQ(doc.limits.SetLimitsRowCount(kind, 0), 0);
    ASSERT_EQ(doc.limits.SetLimitsRowCount(kind, static_cast<int>(rows.size())), 0);
    int i = 0;
    for (const RowSpec& spec : rows) {
      LimitsRow& row = doc.limits.kinds[static_cast<std::size_t>(kind)].rows[static_cast<std::size_t>(i++)];
      row.xExpression = spec.x;
      row.yExpression = spec.y;
      row.plotGroup = spec.group;
      row.xRange = spec.xRange;
      row.yRange = spec.yRange;
      if (spec.numericOutput) row.options |= kRowNumericOutput;
      // Linear axes, as the document's default rows have them (AC: logarithmic frequency).
      row.options |= kRowLinearY;
      if (kind != kLimitsAc) row.options |= kRowLinearX;
    }
  }
  std::string& Field(int kind, int field) {
    return doc.limits.kinds[static_cast<std::size_t>(kind)].fields[static_cast<std::size_t>(field)];
  }

  // The numeric output file of the kind, with its CR LF line ends read as "\n".
  std::string NumericOutputText(int kind) {
    std::ifstream in(NumericOutputFileName(doc.CircuitPath(), kind), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str(), out;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    // Without the run-time line that ends it (the seconds the run took, by the clock) and
    // the run's message text after it (its log entries, each indented by four blanks).
    static const std::regex runTime("\n(Transient|AC|DC|Distortion) Analysis [0-9.e+-]+\n(    [^\n]*\n(\n)?)*$");
    std::smatch match;
    if (std::regex_search(out, match, runTime)) out.erase(static_cast<std::size_t>(match.position(0)));
    return out;
  }

  bool Reported(int id) const {
    for (const MessageRecord& m : ui.messages)
      if (m.messageId == id) return true;
    return false;
  }

  TempHome home;
  RecordingUi ui;
  ExprCircuit nodes;
  CCTDoc circuitDoc;
  CG2DDoc doc;
};

}  // namespace qv::test
