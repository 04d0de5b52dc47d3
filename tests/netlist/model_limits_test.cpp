// Model parameter limits: the limits files (default.san, user.san), the warnings of a
// .MODEL outside its limits, the file written back, and the library check report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/analysis_kind.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "devices/model_type_table.h"
#include "netlist/library_check.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_library_doc.h"
#include "netlist/models/model_limits.h"
#include "netlist/models/model_statement.h"
#include "netlist/statements/library_index.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const ParameterLimit& Limit(int type, const char* name) {
  return ModelLimitsTable()[type][static_cast<std::size_t>(FindModelParameter(type, name))];
}

class ModelLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    fs::create_directories(home.path() / "program");
    SetProgramDirectory((home.path() / "program").string());
    ForgetLibraryIndexes();
  }
  void TearDown() override {
    ForgetLibraryIndexes();
    ResetAllState();
  }
  void WriteDefault(const std::string& text) { std::ofstream(home.path() / "program" / "default.san") << text; }
  void WriteUser(const std::string& text) { std::ofstream(home.path() / "user.san") << text; }
  // A .MODEL parsed and built into an instance with the limits check installed.
  std::vector<ModelWarning> Warnings(const std::string& statement) {
    ModelDocument models;
    models.hooks.checkModelLimits = CheckModelLimits;
    Models().g_modelWarnings.clear();
    EXPECT_EQ(ParseModelStatement(models, statement, ModelSourceLocation{}, 0, ""), kMsgOk);
    CurrentAnalysis().g_analysisKind = 0;  // values are checked for a run
    EXPECT_NE(GetModelInstance(models, -1, 0), nullptr);
    CurrentAnalysis().g_analysisKind = -1;
    return Models().g_modelWarnings;
  }
  test::TempHome home;
  test::RecordingUi ui;
};

// A present user.san replaces every limit, also those of default.san.
TEST_F(ModelLimitsTest, UserFileReplacesTheDefaults) {
  WriteDefault("[Main]\nFileType=SAN\n[DIODE]\nRS=0,1K\n[NPN]\nBF=1,1000\n");
  EXPECT_FALSE(Limit(kModelNpn, "BF").minNone);  // default.san alone
  ResetAllState();
  SetProgramDirectory((home.path() / "program").string());
  WriteUser("[Main]\r\nFileType=SAN\r\n[Diode]\r\nIS=1e-20,1E-10\r\n");
  EXPECT_TRUE(Limit(kModelNpn, "BF").minNone);
  EXPECT_TRUE(Limit(kModelDiode, "RS").maxNone);
  EXPECT_DOUBLE_EQ(Limit(kModelDiode, "IS").min, 1e-20);
  EXPECT_DOUBLE_EQ(Limit(kModelDiode, "IS").max, 1e-10);
  EXPECT_TRUE(ui.messages.empty());
}

// Bounds of "None", numbers with suffixes; a line without its comma or with a bound that
// is no number is reported (once for the file, each line named) and sets nothing.
TEST_F(ModelLimitsTest, LinesThatCannotBeReadAreReportedNotReadAsZero) {
  WriteUser("[DIODE]\nRS=None,100\nN=10\nCJO=abc,1p\nBV=1,2MEG\nUNKNOWN=1,2\n[NOSUCH]\nX=1,2\n");
  EXPECT_TRUE(Limit(kModelDiode, "RS").minNone);
  EXPECT_DOUBLE_EQ(Limit(kModelDiode, "RS").max, 100.0);
  EXPECT_TRUE(Limit(kModelDiode, "N").minNone);
  EXPECT_TRUE(Limit(kModelDiode, "N").maxNone);
  EXPECT_TRUE(Limit(kModelDiode, "CJO").maxNone);
  EXPECT_DOUBLE_EQ(Limit(kModelDiode, "BV").max, 2e6);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgLimitLinesNotRead);
  const std::string& text = ui.messages[0].text;
  EXPECT_NE(text.find("line 3: N=10 (no comma between minimum and maximum)"), std::string::npos) << text;
  EXPECT_NE(text.find("line 4: CJO=abc,1p (not a number)"), std::string::npos) << text;
}

TEST_F(ModelLimitsTest, GivenValuesOutsideTheLimitsAddWarnings) {
  WriteUser("[DIODE]\nIS=1e-20,1e-10\n[NMOS LEVEL 8]\nTOX=1n,100n\n");
  struct Case {
    const char* model;
    int kind;  // 0: no warning
  };
  for (const Case& c : {Case{".MODEL D1 D (IS=1)", kWarningLimitHigh}, Case{".MODEL D1 D (IS=1e-30)", kWarningLimitLow},
                        Case{".MODEL D1 D (RS=5)", 0}, Case{".MODEL D1 D (IS=1e-14)", 0},
                        Case{".MODEL M1 NMOS (LEVEL=8 TOX=1u)", kWarningLimitHigh}}) {
    SCOPED_TRACE(c.model);
    const std::vector<ModelWarning> warnings = Warnings(c.model);
    if (c.kind == 0) {
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].kind, c.kind);
  }
  EXPECT_EQ(LimitViolationText(kModelDiode, FindModelParameter(kModelDiode, "IS"), 1.0, true, "D1"),
            "Parameter IS=1 is too big(max=100p) in model D1.");
}

// Written back: every numeric parameter, a line without limits commented out; reading the
// file gives the same table.
TEST_F(ModelLimitsTest, TheTableIsWrittenAndReadBack) {
  WriteUser("[DIODE]\nIS=1e-20,1e-10\nRS=None,100\n");
  ASSERT_EQ(WriteUserLimitsFile(), kMsgOk);
  std::ifstream in(home.path() / "user.san", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  EXPECT_EQ(text.rfind("[Main]\r\nFileType=SAN\r\nVersion=2.00\r\nProgram=Quasivolt\r\n", 0), 0u);
  EXPECT_NE(text.find("[DIODE]\r\n;LEVEL=None,None\r\nIS=0.00001f,100p\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nRS=None,100\r\n"), std::string::npos);
  EXPECT_NE(text.find("[NMOS LEVEL 14 (BSIM 4)]\r\n"), std::string::npos);
  ResetAllState();
  SetProgramDirectory((home.path() / "program").string());
  ModelLimitsTable();
  EXPECT_EQ(LimitsFileText(), text);
}

// The library check: models at the top of a text library and every binary library model,
// but not a .MODEL inside a subcircuit; a binary model without a name is named.
TEST_F(ModelLimitsTest, LibraryCheckReportsEveryModelOutsideItsLimits) {
  WriteUser("[DIODE]\nIS=1e-20,1e-10\n[NPN]\nBF=10,500\n");
  std::ofstream(home.path() / "vendor.lib") << "* vendor\n.MODEL DHOT D (IS=1)\n.SUBCKT S A\n.MODEL DIN D (IS=2)\n.ENDS\n"
                                               ".MODEL QLOW NPN (BF=2)\n.MODEL QOK NPN (BF=100)\n";
  CLBRDoc binary;
  LibraryModel* q = binary.AddModel(kModelNpn);
  q->name = "QHIGH";
  for (double& v : q->values) v = NotGivenValue;
  q->values[FindModelParameter(kModelNpn, "BF")] = 900;
  binary.AddModel(kModelDiode);
  const std::string lbr = (home.path() / "parts.lbr").string();
  ASSERT_EQ(binary.WriteLibraryFile(lbr), kMsgOk);
  std::string report;
  CheckLibraryParameterLimits((home.path() / "vendor.lib").string(), report);
  CheckLibraryParameterLimits(lbr, report);
  CheckLibraryParameterLimits((home.path() / "missing.lib").string(), report);
  EXPECT_EQ(report, "File:" + (home.path() / "vendor.lib").string() +
                        "\n"
                        "\tParameter IS=1 is too big(max=100p) in model DHOT.\n"
                        "\tParameter BF=2 is too small(min=10) in model QLOW.\n"
                        "File:" + lbr +
                        "\n"
                        "\tParameter BF=900 is too big(max=500) in model QHIGH.\n"
                        "\tMissing model name for D\n"
                        "File:" + (home.path() / "missing.lib").string() + "\n\tError opening file " +
                        (home.path() / "missing.lib").string() + "\n");
}

}  // namespace
}  // namespace qv
