// The analysis side of the circuit file: limits, curve rows, watch expressions and
// breakpoints read into the circuit's analysis document and are written back byte for
// byte; sections this program does not read are kept and written back in their place.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "circuit/transfer_function_block.h"
#include "core/document_list.h"
#include "core/state_registry.h"
#include "plot/cir_sections_analysis.h"
#include "plot/cir_sections_derived.h"
#include "plot/cir_sections_limits.h"
#include "plot/cir_sections_stepping.h"
#include "plot/cir_sections_watch.h"
#include "plot/g2d_doc.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

// The text without its "Window Placement=" lines: a file before 8.00 forgets its window
// placements when read (they belong to the screen it was saved on).
std::string WithoutPlacements(const std::string& text) {
  std::string kept;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find("\r\n", from);
    const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end + 2 - from);
    if (line.rfind("Window Placement=", 0) != 0) kept += line;
    if (end == std::string::npos) break;
    from = end + 2;
  }
  return kept;
}

CDoc* MakeAnalysis(CCTDoc& circuit) {
  CG2DDoc* analysis = CreateAnalysisDocument();
  analysis->circuit = &circuit;
  return analysis;
}

class AnalysisSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    SetAnalysisDocumentFactory(MakeAnalysis);
    InstallSteppingSections();
    InstallLimitsSections();
    InstallWatchSections();
    InstallAnalysisWindowSections();
  }
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    for (const char* name : {"Stepping", "Monte Carlo Options", "Limits", "WaveForm", "Watch", "Breakpoint",
                             "Transient", "AC", "DC", "Distortion", "Analysis", "Printer", "DSP", "TF", "SENS", "AObject"})
      SetCircuitSectionHandler(name, nullptr);
    SetAnalysisDocumentFactory(nullptr);
    CircuitAnalysisHooks() = {};
    ResetAllState();
  }

  fs::path Fixture(const char* name) { return test::TestDataDir() / "plot" / name; }

  CCirDoc* Load(const fs::path& path) {
    MessageId error = 0;
    CCirDoc* doc = LoadCircuitFile(path.string(), kDocKindSchematic, 0, error);
    EXPECT_EQ(error, 0);
    return doc;
  }

  static CG2DDoc& Analysis(CCirDoc& doc) { return *dynamic_cast<CG2DDoc*>(doc.analysisDocument); }

  // A section written from 6.00 once its settings were used: a 5.20 save has none, and
  // neither has a save after `unuse`.
  void ExpectOnlyWhenUsed(CCirDoc& doc, const std::string& section, const std::function<void()>& unuse) {
    const std::string header = "[" + section + "]";
    const fs::path old = home.path() / (section + "_old.cir");
    ASSERT_EQ(SaveCircuitFile(doc, old.string(), 0x50014), 0);
    EXPECT_EQ(ReadBytes(old).find(header), std::string::npos);
    unuse();
    const fs::path unused = home.path() / (section + "_unused.cir");
    ASSERT_EQ(SaveCircuitFileCurrent(doc, unused.string()), 0);
    EXPECT_EQ(ReadBytes(unused).find(header), std::string::npos);
  }

  // Saves the document in a version, reads that file and saves what was read again in
  // the same version: both texts and the document read (null when a step failed).
  struct TwoSaves {
    std::string first, second;
    CCirDoc* back = nullptr;
  };
  TwoSaves SaveReadSave(CCirDoc& doc, std::int32_t version, const std::string& tag) {
    TwoSaves saves;
    const fs::path first = home.path() / (tag + "1_" + std::to_string(version) + ".cir");
    const fs::path second = home.path() / (tag + "2_" + std::to_string(version) + ".cir");
    if (SaveCircuitFile(doc, first.string(), version) != 0) return saves;
    CCirDoc* back = Load(first);
    if (!back || SaveCircuitFile(*back, second.string(), version) != 0) return saves;
    saves.first = ReadBytes(first);
    saves.second = ReadBytes(second);
    saves.back = back;
    return saves;
  }

  test::TempHome home;
  test::RecordingUi ui;
};

TEST_F(AnalysisSectionsTest, CircuitFileRoundTripsByteForByte) {
  CCirDoc* doc = Load(Fixture("analysis_sections.cir"));
  ASSERT_NE(doc, nullptr);
  const fs::path saved = home.path() / "saved.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, saved.string()), 0);
  EXPECT_EQ(ReadBytes(saved), ReadBytes(Fixture("analysis_sections.cir")));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AnalysisSectionsTest, LimitsAndRowsReadIntoTheAnalysisDocument) {
  CCirDoc* doc = Load(Fixture("analysis_sections.cir"));
  ASSERT_NE(doc, nullptr);
  CG2DDoc& a = Analysis(*doc);
  const AnalysisKindLimits& tran = a.limits.kinds[kLimitsTransient];
  EXPECT_TRUE(tran.present);
  EXPECT_EQ(tran.fields[kTranTimeRange], "5m");
  EXPECT_EQ(tran.fields[kTranMaxTimeStep], "1u");
  EXPECT_EQ(tran.stateVariables, 1);  // Read
  EXPECT_EQ(tran.runOption, 1);       // Save
  ASSERT_EQ(tran.rows.size(), 2u);
  EXPECT_EQ(tran.rows[0].xExpression, "T");
  EXPECT_EQ(tran.rows[0].yExpression, "v(2)");
  EXPECT_EQ(tran.rows[0].plotGroup, '1');
  EXPECT_EQ(tran.rows[0].style.lineColor, 12);
  EXPECT_EQ(tran.rows[1].plotGroup, '2');
  EXPECT_EQ(tran.rows[1].options, kRowNumericOutput | kRowLinearX | kRowLinearY);
  EXPECT_EQ(tran.rows[1].style.linePattern, 2);  // Dot
  const AnalysisKindLimits& ac = a.limits.kinds[kLimitsAc];
  EXPECT_TRUE(ac.present);
  EXPECT_EQ(a.limits.acSweepMethod, 2);  // Log
  ASSERT_EQ(ac.rows.size(), 1u);
  EXPECT_EQ(ac.rows[0].chartType, 2);
  EXPECT_EQ(ac.rows[0].smithScaleFactor, "2");
  EXPECT_EQ(ac.rows[0].selection.title, "saved curve");
  EXPECT_EQ(ac.rows[0].selection.temperatureCase, -66);
  EXPECT_FALSE(a.limits.kinds[kLimitsDc].present);
  EXPECT_EQ(a.limits.dynamicAcFirstValue, 1448);
  EXPECT_EQ(a.limits.dynamicTextGrid[0][0], 12);
  EXPECT_EQ(a.limits.dynamicTextGrid[1][0], -1);
  // Watch and breakpoints.
  ASSERT_EQ(tran.watchExpressions.size(), 2u);
  EXPECT_EQ(tran.watchExpressions[1], "i(r1)");
  EXPECT_EQ(tran.watch.exprPercentWidth, 60);
  ASSERT_EQ(tran.breakpoints.size(), 2u);
  EXPECT_EQ(tran.breakpoints[0], "");
  EXPECT_EQ(tran.breakpoints[1], "t>1m");
  EXPECT_EQ(tran.breakpointEnabled[1], 1);
  // The window sections: the numeric output switches and the data point reduction.
  EXPECT_EQ(a.kindSettings[kLimitsTransient].titleTemplate, "RC step");
  EXPECT_EQ(a.kindSettings[kLimitsTransient].autoTitle, 0);
  EXPECT_EQ(a.numericOutput[kLimitsTransient].write, 1);
  EXPECT_EQ(a.toolBar.position, 1);  // [Tools] after [Transient]: the analysis window's
  // Plot objects: a line and a polygon tied to the plot's edges on the transient window,
  // a text on the AC window.
  ASSERT_EQ(a.kindSettings[kLimitsTransient].objects.size(), 2u);
  const PlotObject& poly = a.kindSettings[kLimitsTransient].objects[1];
  EXPECT_EQ(poly.type, kPlotObjectPoly);
  ASSERT_EQ(poly.points.size(), 3u);
  EXPECT_EQ(poly.points[0].xMode, 1);  // MIN
  EXPECT_EQ(poly.points[1].yMode, 2);  // MAX
  EXPECT_EQ(poly.points[2].x, 0.002);
  ASSERT_EQ(a.kindSettings[kLimitsAc].objects.size(), 1u);
  EXPECT_EQ(a.kindSettings[kLimitsAc].objects[0].text, "corner");
  // The transfer function block.
  const TransferFunctionBlock& tf = doc->transferFunction;
  EXPECT_EQ(tf.used, 1);
  EXPECT_EQ(tf.outputs.texts[0], "v(2)");
  EXPECT_EQ(tf.inputSource, "V1");
  EXPECT_EQ(tf.placeText, 0);
  EXPECT_EQ(tf.textGridX, -1);
  // Sections without a handler here are kept.
  ASSERT_FALSE(doc->keptSections.empty());
}

TEST_F(AnalysisSectionsTest, UnknownSectionsAndUnreadSectionsAreNeverLost) {
  // A section no row names, a known one without a handler here, and the [Tools] and
  // [AObject] sections that belong to it, between the element sections.
  const std::string text =
      "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n"
      "[Future Thing]\r\nAlpha=1\r\n;a comment\r\nBeta=two words\r\n\r\n"
      "[Graph 3D]\r\nAnalysis=AC\r\nXRot=30\r\n\r\n[Tools]\r\nPos=Top\r\n\r\n[AObject]\r\nObject=Line\r\nPos=1,2,3,4\r\n\r\n"
      "[Later Thing]\r\nGamma\r\n";
  const fs::path in = home.path() / "in.cir";
  WriteBytes(in, text);
  CCirDoc* doc = Load(in);
  ASSERT_NE(doc, nullptr);
  const fs::path out = home.path() / "out.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, out.string()), 0);
  const std::string saved = ReadBytes(out);
  const std::size_t future = saved.find("[Future Thing]\r\nAlpha=1\r\n;a comment\r\nBeta=two words\r\n");
  const std::size_t transient =
      saved.find("[Graph 3D]\r\nAnalysis=AC\r\nXRot=30\r\n\r\n[Tools]\r\nPos=Top\r\n\r\n[AObject]\r\nObject=Line\r\nPos=1,2,3,4\r\n");
  const std::size_t later = saved.find("[Later Thing]\r\nGamma\r\n");
  ASSERT_NE(future, std::string::npos) << saved;
  ASSERT_NE(transient, std::string::npos) << saved;
  ASSERT_NE(later, std::string::npos) << saved;
  // The unknown section stays right after [Main]; the rest keeps its order.
  EXPECT_LT(future, saved.find("[Circuit]"));
  EXPECT_LT(transient, later);
  // Saving the loaded copy again changes nothing.
  CCirDoc* again = Load(out);
  ASSERT_NE(again, nullptr);
  const fs::path out2 = home.path() / "out2.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*again, out2.string()), 0);
  EXPECT_EQ(ReadBytes(out2), saved);
}

TEST_F(AnalysisSectionsTest, OlderVersionsWriteTheirOwnForms) {
  CCirDoc* doc = Load(Fixture("analysis_sections.cir"));
  ASSERT_NE(doc, nullptr);
  const fs::path old = home.path() / "old.cir";
  ASSERT_EQ(SaveCircuitFile(*doc, old.string(), 0x70000), 0);
  const std::string text = ReadBytes(old);
  // 7.00: the option word packs the state variables (0x400 Read) and the run option
  // (0x100 Save); AC packs its sweep type (0x2000 Log); DC limits are always written.
  EXPECT_NE(text.find("[Limits]\r\nAnalysis=Transient\r\nTRange=5m\r\nTStep=1u\r\nNPts=51\r\nTemp=27\r\nOPT=1344\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Analysis=AC\r\n"), std::string::npos);
  EXPECT_NE(text.find("OPT=8256\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Analysis=DC\r\n"), std::string::npos);
  EXPECT_EQ(text.find("RetraceRuns"), std::string::npos);
  EXPECT_EQ(text.find("DynamicAC"), std::string::npos);
  EXPECT_EQ(text.find("StateVar"), std::string::npos);
  // Watch: one section with the format, then kinds 0 to 2.
  EXPECT_NE(text.find("[Watch]\r\nFormat=3\r\n\r\n[Watch]\r\nAnalysis=Transient\r\nExpr[0]=v(1)\r\n"), std::string::npos)
      << text;
  // The window sections of 7.00: a short per-kind section, the combined [Analysis] with
  // the older key names, [Printer] and [DSP]; no [Distortion].
  EXPECT_NE(text.find("[Transient]\r\nTitle=RC step\r\nAutoTitle=No\r\nGrid Weight=1\r\nGrid Pattern=Dot\r\n"
                      "Static Grids=False\r\n"),
            std::string::npos)
      << text;
  for (const char* line : {"[Analysis]\r\n", "Analysis Grid Color=0\r\n", "Analysis Text=", "ScaleColor=On\r\n",
                           "T.Reduce_Save=1\r\n", "[Printer]\r\nT.AutoTile=No\r\n", "[DSP]\r\nT.Status=On\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("[Distortion]"), std::string::npos);
  // The font of new plot objects, from the circuit's default object font, after the text font.
  EXPECT_NE(text.find("\r\nObject Default=Height=10,FStyle=0,Color=0,Name=\r\nAnalysis Window Background="),
            std::string::npos)
      << text;
  // Read back, the 7.00 file gives the same limits.
  CCirDoc* back = Load(old);
  ASSERT_NE(back, nullptr);
  const AnalysisKindLimits& tran = Analysis(*back).limits.kinds[kLimitsTransient];
  EXPECT_EQ(tran.stateVariables, 1);
  EXPECT_EQ(tran.runOption, 1);
  EXPECT_EQ(Analysis(*back).limits.acSweepMethod, 2);
  ASSERT_EQ(tran.rows.size(), 2u);
  EXPECT_EQ(tran.rows[1].style.linePattern, 2);
  // [Analysis] gave the transient window's title to the kind without a section of its own
  // (distortion); AC kept the title of its own section.
  EXPECT_EQ(Analysis(*back).kindSettings[kLimitsDistortion].titleTemplate, "RC step");
  EXPECT_EQ(Analysis(*back).kindSettings[kLimitsAc].titleTemplate, "RC response");
}

TEST_F(AnalysisSectionsTest, EveryWrittenVersionRoundTripsByteForByte) {
  CCirDoc* doc = Load(Fixture("analysis_sections.cir"));
  ASSERT_NE(doc, nullptr);
  for (std::int32_t version : {0x50014, 0x60000, 0x70000, 0x80001}) {
    const TwoSaves saves = SaveReadSave(*doc, version, "first");
    ASSERT_NE(saves.back, nullptr) << version;
    CCirDoc* back = saves.back;
    // The analysis side, from the first section after the schematic's; a file before 8.00
    // forgets its window placements when read (they belong to the screen it was saved on).
    const auto analysisPart = [version](const std::string& text) {
      const std::size_t at = text.find("\r\n[Printer]\r\n");
      std::string part = at == std::string::npos ? text.substr(text.find("\r\n[Transient]\r\n")) : text.substr(at);
      return version >= 0x80000 ? part : WithoutPlacements(part);
    };
    EXPECT_EQ(analysisPart(saves.second), analysisPart(saves.first)) << std::hex << version;
    if (version == 0x80001) {
      EXPECT_EQ(saves.second, saves.first);
    }
    if (version == 0x50014) {
      EXPECT_EQ(saves.first.find("Object=Poly"), std::string::npos);  // 5.20 has no polygons
    } else {
      EXPECT_NE(saves.first.find("Pos=MIN,0.5\r\n"), std::string::npos) << std::hex << version;
    }
    // The limits survive every version.
    EXPECT_EQ(Analysis(*back).limits.kinds[kLimitsTransient].fields[kTranTimeRange], "5m") << version;
    EXPECT_EQ(Analysis(*back).limits.kinds[kLimitsTransient].rows.size(), 2u) << version;
  }
}

TEST_F(AnalysisSectionsTest, OlderFilesAreUpgradedAfterReading) {
  // 6.00: a linear row's range grid from its range and grid count; an alias id is given.
  const std::string six =
      "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\n\r\n"
      "[Transient]\r\nAutoTitle=Yes\r\n\r\n"
      "[Limits]\r\nAnalysis=Transient\r\nTRange=10m\r\n\r\n"
      "[WaveForm]\r\nAnalysis=Transient\r\nPlt=1\r\nXExp=T\r\nYExp=V(1)\r\nXRng=10m,0\r\nYRng=Auto\r\n"
      "Options=LINEARX,LINEARY\r\n\r\n"
      "[Stepping]\r\nAnalysis=Transient\r\nIndex=1\r\nName=R1\r\n";
  const fs::path path6 = home.path() / "six.cir";
  WriteBytes(path6, six);
  CCirDoc* doc6 = Load(path6);
  ASSERT_NE(doc6, nullptr);
  CG2DDoc& a6 = Analysis(*doc6);
  ASSERT_EQ(a6.limits.kinds[0].rows.size(), 1u);
  const LimitsRow& row = a6.limits.kinds[0].rows[0];
  EXPECT_EQ(a6.kindSettings[0].plotFlags.xDivisions, 2);
  EXPECT_EQ(row.xGrid, "0.005");  // 10m apart over two grids
  EXPECT_EQ(row.yGrid, "");        // "Auto" gives none
  EXPECT_GT(row.aliasId, 0);
  // Before 8.00: a distortion row is added; 6.00 stepping stays with its kind.
  ASSERT_EQ(a6.limits.kinds[kLimitsDistortion].rows.size(), 1u);
  EXPECT_EQ(a6.limits.kinds[kLimitsDistortion].rows[0].plotGroup, '1');
  EXPECT_EQ(a6.stepping.entries[1][0].name, "");

  // 5.20: the transient kind's stepping is copied to AC, DC and distortion.
  std::string five = six;
  five.replace(five.find("6.00"), 4, "5.20");
  const fs::path path5 = home.path() / "five.cir";
  WriteBytes(path5, five);
  CCirDoc* doc5 = Load(path5);
  ASSERT_NE(doc5, nullptr);
  for (int kind = 1; kind <= 3; ++kind) EXPECT_EQ(Analysis(*doc5).stepping.entries[static_cast<std::size_t>(kind)][0].name, "R1");

  // 8.01: nothing of the above.
  std::string current = six;
  current.replace(current.find("6.00"), 4, "8.01");
  const fs::path path8 = home.path() / "eight.cir";
  WriteBytes(path8, current);
  CCirDoc* doc8 = Load(path8);
  ASSERT_NE(doc8, nullptr);
  EXPECT_EQ(Analysis(*doc8).limits.kinds[0].rows[0].xGrid, "");
  EXPECT_EQ(Analysis(*doc8).limits.kinds[0].rows[0].aliasId, -1);
}

TEST_F(AnalysisSectionsTest, DamagedIndexedKeysAndOddValuesAreHarmless) {
  const std::string text =
      "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n"
      "[Watch]\r\nExpr[0]=ignored before a kind\r\nAnalysis=Transient\r\nExpr[2000000000]=huge\r\n"
      "Expr[-1]=negative\r\nExprPercentWidth=150\r\nExpr[1]=v(3)\r\n\r\n"
      "[Breakpoint]\r\nAnalysis=Bogus\r\nBP[0]=ignored\r\nAnalysis=DC\r\nCheck[2]=True\r\n\r\n"
      "[WaveForm]\r\nPlt=3\r\nAnalysis=DynamicAC\r\nXExp=no rows in dynamic kinds\r\n\r\n"
      "[WaveForm]\r\nAnalysis=DC\r\nPlt=25\r\nColor=12\r\nAnalysis=AC\r\n";
  const fs::path in = home.path() / "odd.cir";
  WriteBytes(in, text);
  CCirDoc* doc = Load(in);
  ASSERT_NE(doc, nullptr);
  const AnalysisLimitsData& l = Analysis(*doc).limits;
  ASSERT_EQ(l.kinds[0].watchExpressions.size(), 2u);
  EXPECT_EQ(l.kinds[0].watchExpressions[1], "v(3)");
  EXPECT_EQ(l.kinds[0].watch.exprPercentWidth, 80);
  ASSERT_EQ(l.kinds[2].breakpoints.size(), 3u);
  EXPECT_EQ(l.kinds[2].breakpointEnabled[2], 1);
  ASSERT_EQ(l.kinds[2].rows.size(), 1u);
  EXPECT_EQ(l.kinds[2].rows[0].plotGroup, '2');
  EXPECT_EQ(l.kinds[2].rows[0].style.lineColor, 12);
  EXPECT_EQ(l.kinds[2].rows[0].style.textColor, 12);
  // AC read no row (the second "Analysis" line of a [WaveForm] is ignored): it has its
  // default rows.
  EXPECT_EQ(l.kinds[1].rows.size(), 3u);
}

TEST_F(AnalysisSectionsTest, OlderFilesGiveTheFontOfNewPlotObjects) {
  const fs::path in = home.path() / "objectfont.cir";
  WriteBytes(in, "[Main]\r\nFileType=CIR\r\nVersion=7.00\r\n\r\n"
                 "[Analysis]\r\nObject Default=Height=12,FStyle=1,Color=3,Name=\r\n");
  CCirDoc* doc = Load(in);
  ASSERT_NE(doc, nullptr);
  const FontSpec& font = Analysis(*doc).kindSettings[kLimitsTransient].objectFont;
  EXPECT_EQ(font.height, 12);
  EXPECT_EQ(font.style, 1);
  EXPECT_EQ(font.colour, 3);
}

TEST_F(AnalysisSectionsTest, TransferFunctionSectionKeepsItsOutputsSourceAndPlace) {
  std::string text = "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n[TF]\r\n";
  for (int i = 0; i < 12; ++i) text += "Output=v(" + std::to_string(i) + ")\r\n";
  text += "Input Source=" + std::string(60, 'S') + "\r\nPlace Text=True\r\nTextGrid=12,34\r\n";
  const fs::path in = home.path() / "tf.cir";
  WriteBytes(in, text);
  CCirDoc* doc = Load(in);
  ASSERT_NE(doc, nullptr);
  const TransferFunctionBlock& tf = doc->transferFunction;
  ASSERT_EQ(tf.outputs.count, kTransferOutputHistory);  // the two beyond the list are ignored
  EXPECT_EQ(tf.outputs.texts[9], "v(9)");
  EXPECT_EQ(tf.inputSource, std::string(60, 'S'));  // kept whole: a cut name finds another source
  EXPECT_EQ(tf.placeText, 1);
  EXPECT_EQ(tf.textGridX, 12);
  EXPECT_EQ(tf.textGridY, 34);
  const fs::path out = home.path() / "tf_saved.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, out.string()), 0);
  const std::string saved = ReadBytes(out);
  EXPECT_NE(saved.find("[TF]\r\nOutput=v(0)\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Output=v(9)\r\nInput Source=" + std::string(60, 'S') + "\r\nPlace Text=True\r\nTextGrid=12,34\r\n"),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("Output=v(10)"), std::string::npos);
  ExpectOnlyWhenUsed(*doc, "TF", [doc] { doc->transferFunction.used = 0; });
}

TEST_F(AnalysisSectionsTest, SensitivitySectionKeepsItsOutputsModeAndParameterKind) {
  // Twelve outputs (the last two find no slot), an empty one, and the kinds in any case.
  std::string text = "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n[SENS]\r\n";
  for (int i = 0; i < 12; ++i) text += "Output=v(" + std::to_string(i) + ")\r\n";
  text += "Multiple=True\r\nParameter Type=model\r\n";
  const fs::path in = home.path() / "sens.cir";
  WriteBytes(in, text);
  CCirDoc* doc = Load(in);
  ASSERT_NE(doc, nullptr);
  const SensitivityBlock& sens = doc->sensitivity;
  EXPECT_EQ(sens.present, 1);
  EXPECT_EQ(sens.outputs[0], "v(0)");
  EXPECT_EQ(sens.outputs[9], "v(9)");
  EXPECT_TRUE(sens.multiple);
  EXPECT_EQ(sens.parameterType, 0x04u);
  const fs::path out = home.path() / "sens_saved.cir";
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, out.string()), 0);
  const std::string saved = ReadBytes(out);
  EXPECT_NE(saved.find("[SENS]\r\nOutput=v(0)\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Output=v(9)\r\nMultiple=True\r\nParameter Type=Model\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Output=v(10)"), std::string::npos);
  // Empty outputs are left out and the other kinds are written by name; an unknown kind
  // keeps the circuit's.
  doc->sensitivity.outputs = {"", "I(R1)"};
  doc->sensitivity.multiple = false;
  doc->sensitivity.parameterType = 0x20;
  ASSERT_EQ(SaveCircuitFileCurrent(*doc, out.string()), 0);
  EXPECT_NE(ReadBytes(out).find("[SENS]\r\nOutput=I(R1)\r\nMultiple=False\r\nParameter Type=Symbolic\r\n"),
            std::string::npos)
      << ReadBytes(out);
  const fs::path sideways = home.path() / "sideways.cir";
  WriteBytes(sideways, "[Main]\r\nFileType=CIR\r\nVersion=8.01\r\n\r\n[SENS]\r\nParameter Type=Sideways\r\n");
  CCirDoc* other = Load(sideways);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->sensitivity.parameterType, 0x08u);
  EXPECT_EQ(other->sensitivity.present, 1);
  ExpectOnlyWhenUsed(*doc, "SENS", [doc] { doc->sensitivity.present = 0; });
}

// The derived windows' sections: 3D, performance (with its curves), Monte Carlo and FFT
// windows, each with its tool bar and objects.
class DerivedSectionsTest : public AnalysisSectionsTest {
 protected:
  void SetUp() override {
    AnalysisSectionsTest::SetUp();
    InstallDerivedWindowSections();
  }
  void TearDown() override {
    for (const char* name : {"Graph 3D", "Performance", "Monte Carlo", "FFT", "Performance WaveForm", "FFT WaveForm"})
      SetCircuitSectionHandler(name, nullptr);
    AnalysisSectionsTest::TearDown();
  }
  CCirDoc* LoadText(const std::string& version, const std::string& sections) {
    const fs::path in = home.path() / ("derived" + version + ".cir");
    WriteBytes(in, "[Main]\r\nFileType=CIR\r\nVersion=" + version + "\r\n\r\n" + sections);
    return Load(in);
  }
};

const char* const kDerivedSections =
    "[Graph 3D]\r\nAnalysis=AC\r\nXRot=30\r\nPatches X=12\r\nIsolines=On\r\nPMExpression=Peak_Y(v(2),1,1)\r\nXData=1\r\n\r\n"
    "[Tools]\r\nPos=Top\r\n\r\n"
    "[AObject]\r\nObject=Line\r\nPos=1,2,3,4\r\n\r\n"
    "[Performance]\r\nAnalysis=Transient\r\nOptions=3\r\n\r\n"
    "[Performance WaveForm]\r\nPMExpression=Rise_Time(v(2),1,1,0.1,0.9)\r\nRange Max Y=2\r\n\r\n"
    "[Performance WaveForm]\r\nPMExpression=High_Y(v(2),1)\r\nEnable=0\r\n\r\n"
    "[Monte Carlo]\r\nAnalysis=DC\r\nGridSpacing=\"0.1\"\r\nRangeLow=\"0\"\r\nRangeHigh=\"1\"\r\nAuto=False\r\n"
    "PMExpression=High_Y(v(1),1)\r\n\r\n"
    "[FFT]\r\nAnalysis=Transient\r\n\r\n"
    "[FFT WaveForm]\r\nExpression=HARM(v(2))\r\nWhat=Phase\r\n\r\n"
    "[AObject]\r\nObject=Text\r\nPos=5,6\r\nText=on the FFT window\r\n\r\n";

TEST_F(DerivedSectionsTest, DerivedWindowsReadTheirKeysCurvesToolsAndObjects) {
  CCirDoc* doc = LoadText("8.01", kDerivedSections);
  ASSERT_NE(doc, nullptr);
  const DerivedWindows& d = Analysis(*doc).derived;
  ASSERT_EQ(d.graphs3d[kLimitsAc].size(), 1u);
  const Graph3DWindow& g = d.graphs3d[kLimitsAc][0];
  EXPECT_EQ(g.xRot, 30);
  EXPECT_EQ(g.patchesX, 12);
  EXPECT_EQ(g.isolines, 1);
  EXPECT_EQ(g.spec.expression, "Peak_Y(v(2),1,1)");
  EXPECT_EQ(g.spec.xData, 1);
  EXPECT_EQ(g.toolBar.position, 1);  // [Tools] after [Graph 3D]: the 3D window's
  ASSERT_EQ(g.objects.size(), 1u);
  EXPECT_TRUE(Analysis(*doc).kindSettings[kLimitsAc].objects.empty());  // not the 2D window's
  ASSERT_EQ(d.performance[kLimitsTransient].size(), 1u);
  const CurveWindow& p = d.performance[kLimitsTransient][0];
  EXPECT_EQ(p.options, 3);
  ASSERT_EQ(p.curves.size(), 2u);
  EXPECT_EQ(p.curves[0].spec.expression, "Rise_Time(v(2),1,1,0.1,0.9)");
  EXPECT_EQ(p.curves[0].rangeMax[1], 2);
  EXPECT_EQ(p.curves[1].enable, 0);
  ASSERT_EQ(d.monteCarlo[kLimitsDc].size(), 1u);
  EXPECT_EQ(d.monteCarlo[kLimitsDc][0].autoRange, 0);
  EXPECT_EQ(d.monteCarlo[kLimitsDc][0].rangeHigh, "1");
  ASSERT_EQ(d.fft.size(), 1u);
  ASSERT_EQ(d.fft[0].curves.size(), 1u);
  EXPECT_EQ(d.fft[0].curves[0].spec.expression, "HARM(v(2))");
  EXPECT_EQ(d.fft[0].curves[0].spec.what, 1658);  // Phase
  ASSERT_EQ(d.fft[0].objects.size(), 1u);
  EXPECT_EQ(d.fft[0].objects[0].text, "on the FFT window");
  EXPECT_TRUE(doc->keptSections.empty());
}

TEST_F(DerivedSectionsTest, CurvesWithoutStyleKeysTakeTheirWindowKindsDefaultStyles) {
  const LimitsRowDefaults saved = LimitsDefaults();
  for (int i = 0; i < kDefaultCurveStyles; ++i) {
    const std::size_t n = static_cast<std::size_t>(i);
    LimitsDefaults().performanceCurveStyles[n] = CurveStyle{0, 20 + i, 2, 0, 3, 1, 3, 0};
    LimitsDefaults().fftCurveStyles[n] = CurveStyle{0, 40 + i, 1, 0, 0, 0, 3, 0};
  }
  CCirDoc* doc = LoadText("8.01", kDerivedSections);
  LimitsDefaults() = saved;
  ASSERT_NE(doc, nullptr);
  const DerivedWindows& d = Analysis(*doc).derived;
  ASSERT_EQ(d.performance[kLimitsTransient].size(), 1u);
  const auto& curves = d.performance[kLimitsTransient][0].curves;
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].style.lineColor, 20);  // curve n takes style n
  EXPECT_EQ(curves[1].style.lineColor, 21);
  EXPECT_EQ(curves[1].style.linePattern, 3);
  EXPECT_EQ(curves[1].style.rainbow, 0);     // derived curves never take the rainbow
  ASSERT_EQ(d.fft.size(), 1u);
  EXPECT_EQ(d.fft[0].curves[0].style.lineColor, 40);
}

TEST_F(DerivedSectionsTest, EveryWrittenVersionRoundTripsTheDerivedWindowsByteForByte) {
  CCirDoc* doc = LoadText("8.01", kDerivedSections);
  ASSERT_NE(doc, nullptr);
  for (std::int32_t version : {0x50014, 0x60000, 0x70000, 0x80001}) {
    const TwoSaves saves = SaveReadSave(*doc, version, "derived");
    ASSERT_NE(saves.back, nullptr) << version;
    CCirDoc* back = saves.back;
    const std::string& text = saves.first;
    // The analysis side (placements are forgotten on reading files before 8.00).
    const auto withoutPlacements = [](const std::string& whole) {
      return WithoutPlacements(whole.substr(whole.find("[Monte Carlo]")));
    };
    EXPECT_EQ(withoutPlacements(saves.second), withoutPlacements(text)) << std::hex << version;
    EXPECT_NE(text.find("[Graph 3D]\r\nAnalysis=AC\r\n"), std::string::npos) << std::hex << version;
    EXPECT_NE(text.find("[Performance WaveForm]\r\n"), std::string::npos) << std::hex << version;
    EXPECT_NE(text.find("[Monte Carlo]\r\nAnalysis=DC\r\n"), std::string::npos) << std::hex << version;
    // FFT windows are written by 8.00 and later only; older files split the call.
    EXPECT_EQ(text.find("[FFT]") != std::string::npos, version >= 0x80000) << std::hex << version;
    if (version < 0x70000) {
      EXPECT_NE(text.find("Function=Rise_Time\r\nExpression=v(2)\r\nBoolean=1\r\nArg 0=1\r\nArg 1=0.1\r\nArg 2=0.9\r\n"),
                std::string::npos)
          << text;
      const CurveWindow& p = Analysis(*back).derived.performance[kLimitsTransient][0];
      EXPECT_EQ(p.curves[0].spec.expression, "Rise_Time(v(2),1,1,0.1,0.9)");
    } else {
      EXPECT_NE(text.find("PMExpression=Rise_Time(v(2),1,1,0.1,0.9)\r\n"), std::string::npos);
    }
  }
}

TEST_F(DerivedSectionsTest, FollowersOfAnotherSectionNeverReachAnEarlierWindow) {
  // A [Performance WaveForm] after [Limits] belongs to no window: it is kept as read; an
  // [AObject] after the AC window section is the 2D window's.
  CCirDoc* doc = LoadText("8.01",
                          "[Performance]\r\nAnalysis=AC\r\n\r\n"
                          "[Limits]\r\nAnalysis=AC\r\n\r\n"
                          "[Performance WaveForm]\r\nPMExpression=High_Y(v(2),1)\r\n\r\n"
                          "[AC]\r\nTitle=x\r\n\r\n"
                          "[AObject]\r\nObject=Line\r\nPos=1,2,3,4\r\n\r\n");
  ASSERT_NE(doc, nullptr);
  const CG2DDoc& a = Analysis(*doc);
  ASSERT_EQ(a.derived.performance[kLimitsAc].size(), 1u);
  EXPECT_TRUE(a.derived.performance[kLimitsAc][0].curves.empty());
  EXPECT_TRUE(a.derived.performance[kLimitsAc][0].objects.empty());
  EXPECT_EQ(a.kindSettings[kLimitsAc].objects.size(), 1u);
  ASSERT_EQ(doc->keptSections.size(), 1u);
  EXPECT_EQ(doc->keptSections[0].name, "Performance WaveForm");
}

}  // namespace
}  // namespace qv
