// Circuit files in the line format of 4.00 and 5.0x: a circuit saved for an older program
// (5.03) reads back to the same circuit and analysis set-up and is written again byte for
// byte; Save As Old Version leaves the document as it was; 4.00 files are converted; bad
// header lines and truncated or garbled files give their message ids, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "circuit/load_circuit.h"
#include "circuit/old_circuit_format.h"
#include "circuit/shape_library.h"
#include "core/document_list.h"
#include "core/state_registry.h"
#include "devices/model_type_table.h"
#include "expr/symbol_table.h"
#include "plot/cir_sections_analysis.h"
#include "plot/cir_sections_limits.h"
#include "plot/cir_sections_stepping.h"
#include "plot/g2d_doc.h"
#include "plot/old_circuit_file.h"
#include "tests/circuit/library_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

CDoc* MakeOldAnalysis(CCTDoc& circuit) {
  CG2DDoc* analysis = CreateAnalysisDocument();
  analysis->circuit = &circuit;
  return analysis;
}

class OldCircuitFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    std::vector<ComponentDefinition> shortPart;
    shortPart.push_back(test::MakeLibraryDefinition(14, "Short", {{0, 0}, {6, 0}}));
    test::InstallTestLibrary(std::move(shortPart));
    SetAnalysisDocumentFactory(MakeOldAnalysis);
    InstallSteppingSections();
    InstallLimitsSections();
    InstallAnalysisWindowSections();
    InstallOldCircuitFormat();
  }
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    ComponentLibraries().g_componentLibraries.clear();
    ShapeLibraries().g_shapeLibraries.clear();
    for (const char* name : {"Stepping", "Monte Carlo Options", "Limits", "WaveForm", "Transient", "AC", "DC",
                             "Distortion", "Analysis", "Printer", "DSP", "TF", "AObject"})
      SetCircuitSectionHandler(name, nullptr);
    SetOldCircuitFormatReader(nullptr);
    SetAnalysisDocumentFactory(nullptr);
    CircuitAnalysisHooks() = {};
    ResetAllState();
  }

  CCirDoc* Load(const fs::path& path, unsigned flags, MessageId& error) {
    return LoadCircuitFile(path.string(), kDocKindSchematic, flags, error);
  }
  static CG2DDoc& Analysis(CCirDoc& doc) { return *dynamic_cast<CG2DDoc*>(doc.analysisDocument); }

  // The full schematic fixture with an analysis set-up of the kinds the old format keeps.
  CCirDoc* LoadWithAnalysis() {
    MessageId error = 0;
    CCirDoc* doc = Load(test::TestDataDir() / "circuit" / "full.cir", 0, error);
    EXPECT_EQ(error, 0);
    if (!doc) return nullptr;
    CG2DDoc& a = Analysis(*doc);
    a.limits.kinds[0].fields[kTranTimeRange] = "5u";
    a.limits.kinds[0].fields[kTranMaxTimeStep] = "1n";
    a.limits.kinds[1].fields[0] = "1MEG,1k";
    a.limits.kinds[kLimitsDc].fields[kDcName1] = "V1";
    a.limits.kinds[0].runOption = 1;       // Save
    a.limits.kinds[0].stateVariables = 2;  // Leave
    a.limits.acSweepMethod = 2;
    EXPECT_EQ(a.limits.SetLimitsRowCount(0, 2), 0);
    LimitsRow& r0 = a.limits.kinds[0].rows[0];
    r0.xExpression = "T";
    r0.yExpression = "v(1)-v(2)";
    r0.xRange = "5u,0";
    r0.yRange = "Auto";
    r0.plotGroup = '1';
    r0.options = kRowLinearX | kRowLinearY | kRowNumericOutput;
    r0.style.curveStyle = 3;
    LimitsRow& r1 = a.limits.kinds[0].rows[1];
    r1.xExpression = "T";
    r1.yExpression = "I(R1)";
    r1.xRange = "TMAX,TMIN";
    r1.yRange = "1m,-1m";
    r1.plotGroup = '2';
    a.monteCarloRuns[1] = "25";
    a.monteCarloOptions[1] = 0x1002;
    a.kindSettings[0].fft.rangeEnd = "4u";
    a.kindSettings[0].fft.pointsText = "2048";
    SteppingEntry& step = a.stepping.entries[0][0];
    step.name = "RES RMOD";  // a model: its type is written with it
    step.parameter = "Value";
    step.fromText = "1k";
    step.toText = "3k";
    step.stepText = "1k";
    PlotObject tag;
    tag.type = kPlotObjectText;
    tag.text = "peak";
    tag.anchors[0] = 1e-6;
    tag.anchors[1] = 0.5;
    tag.panel = 0;
    tag.style.colour = 3;
    tag.font = {12, 0, 4, 2};
    a.kindSettings[0].objects.push_back(tag);
    return doc;
  }

  test::TempHome home;
  test::RecordingUi ui;
};

struct ElementSummary {
  int kind, x1, y1, x2, y2, rotation, page, objectType, colour;
  std::string component;
  std::vector<std::string> attributes;  // "key=value/flags/offsets/font"
  bool operator==(const ElementSummary&) const = default;
};

std::vector<ElementSummary> Summarize(const CCirDoc& doc) {
  std::vector<ElementSummary> out;
  for (const CircuitElement& e : doc.circuit.elements) {
    // Objects keep only the low four bits of a colour above 15 (their own test checks them).
    const int colour = e.kind == kElementGraphic ? -1 : e.style.colour;
    ElementSummary s{e.kind, e.x1, e.y1, e.x2, e.y2, e.rotation, e.page, e.objectType, colour,
                     e.definition ? e.definition->name : std::string(), {}};
    for (const AttributeRecord& a : e.attributes) {
      const char* key = GetAttributeKeyName(a);
      // A part read from a file gets an empty PACKAGE where it has none (to be filled from
      // its like parts); the fixture's parts are made without one.
      if (key && std::string(key) == "PACKAGE" && a.value.empty()) continue;
      s.attributes.push_back(std::string(key ? key : "") + "=" + a.value + "/" + std::to_string(a.displayFlags) +
                             "/" + std::to_string(a.offsetX) + "," + std::to_string(a.offsetY) + "/" +
                             std::to_string(a.font.height) + "," + std::to_string(a.font.style) + "," +
                             std::to_string(a.font.colour));
    }
    out.push_back(std::move(s));
  }
  return out;
}

TEST_F(OldCircuitFileTest, AVersion5FileReadsBackToTheSameCircuitAndIsWrittenAgainByteForByte) {
  CCirDoc* doc = LoadWithAnalysis();
  ASSERT_NE(doc, nullptr);
  const fs::path first = home.path() / "old1.cir", second = home.path() / "old2.cir";
  const std::size_t pagesBefore = doc->circuit.pages.size();
  ASSERT_EQ(SaveCircuitAsOldVersion(*doc, first.string(), kSaveAsQv5Version1), 0);
  EXPECT_EQ(doc->circuit.pages.size(), pagesBefore);  // the document is as it was
  const std::string text = ReadBytes(first);
  EXPECT_EQ(text.rfind("5.03\r\nQuasivolt V\r\nBrisvane Software\r\n\r\n:**** fonts ****\r\n", 0), 0u) << text;

  MessageId error = 0;
  CCirDoc* back = Load(first, 0, error);
  ASSERT_EQ(error, 0) << text;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->fileVersion, 0x50003);
  // Curly brackets have no old type; every element of the fixture has one.
  EXPECT_EQ(Summarize(*back), Summarize(*doc));
  const CircuitElement* rect = nullptr;
  for (const CircuitElement& e : back->circuit.elements)
    if (e.kind == kElementGraphic && e.objectType == 3) rect = &e;
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->style.weight, 2);
  EXPECT_EQ(rect->style.fillColour, 5);
  EXPECT_EQ(rect->style.colour, 3);
  ASSERT_EQ(back->circuit.gridTexts.size(), doc->circuit.gridTexts.size());
  EXPECT_EQ(back->circuit.gridTexts.front().text, "IN");
  EXPECT_EQ(back->circuit.gridTexts.front().font.height, 14);
  // The text pages arrive as one page "Text".
  const int textPage = back->FindTextPage();
  ASSERT_GE(textPage, 0);
  const std::string pageText = back->PageText(textPage)->Text();
  EXPECT_NE(pageText.find("* SPICE text page"), std::string::npos) << pageText;
  EXPECT_NE(pageText.find("[NotASection]"), std::string::npos) << pageText;

  CG2DDoc& a = Analysis(*back);
  EXPECT_EQ(a.limits.kinds[0].fields[kTranTimeRange], "5u");
  EXPECT_EQ(a.limits.kinds[0].fields[kTranMaxTimeStep], "1n");
  EXPECT_EQ(a.limits.kinds[1].fields[0], "1MEG,1k");
  EXPECT_EQ(a.limits.kinds[kLimitsDc].fields[kDcName1], "V1");
  EXPECT_EQ(a.limits.kinds[0].runOption, 1);
  EXPECT_EQ(a.limits.kinds[0].stateVariables, 2);
  EXPECT_EQ(a.limits.acSweepMethod, 2);
  ASSERT_EQ(a.limits.kinds[0].rows.size(), 2u);
  const LimitsRow& r0 = a.limits.kinds[0].rows[0];
  EXPECT_EQ(r0.yExpression, "v(1)-v(2)");
  EXPECT_EQ(r0.xRange, "5u,0");
  EXPECT_EQ(r0.plotGroup, '1');
  EXPECT_EQ(r0.options & (kRowLinearX | kRowLinearY | kRowNumericOutput), kRowLinearX | kRowLinearY | kRowNumericOutput);
  // Files before 5.20 number their curve styles by row and keep one value format.
  EXPECT_EQ(r0.style.curveStyle, 0);
  EXPECT_EQ(a.limits.kinds[0].rows[1].style.curveStyle, 1);
  EXPECT_STREQ(r0.formats.valueX.specifier, r0.formats.valueY.specifier);
  EXPECT_STREQ(r0.formats.scaleX.specifier, "2");
  EXPECT_TRUE(a.limits.kinds[kLimitsAc].optionFlags & 0x40);
  EXPECT_EQ(back->circuit.pages.front().name, "Page 1");
  EXPECT_EQ(a.limits.kinds[0].rows[1].yRange, "1m,-1m");
  EXPECT_EQ(a.limits.kinds[0].rows[1].xRange, "5u");  // the time range stands for TMAX,TMIN
  EXPECT_EQ(a.limits.kinds[0].rows[1].plotGroup, '2');
  EXPECT_EQ(a.monteCarloRuns[1], "25");
  EXPECT_EQ(a.monteCarloOptions[1], 0x1002);
  EXPECT_EQ(a.kindSettings[0].fft.rangeEnd, "4u");
  EXPECT_EQ(a.kindSettings[0].fft.pointsText, "2048");
  const SteppingEntry& step = a.stepping.entries[0][0];
  EXPECT_EQ(step.name, "RES RMOD");
  EXPECT_EQ(step.modelTypeFromName, FindModelType("RES"));
  EXPECT_GE(step.modelTypeFromName, 0);
  EXPECT_EQ(step.fromText, "1k");
  EXPECT_EQ(step.stepText, "1k");
  ASSERT_EQ(a.kindSettings[0].objects.size(), 1u);
  EXPECT_EQ(a.kindSettings[0].objects[0].type, kPlotObjectText);
  EXPECT_EQ(a.kindSettings[0].objects[0].text, "peak");
  EXPECT_EQ(a.kindSettings[0].objects[0].font.height, 12);
  EXPECT_DOUBLE_EQ(a.kindSettings[0].objects[0].anchors[0], 1e-6);

  // What was read is written again, and that file reads back to the same file.
  ASSERT_EQ(SaveCircuitAsOldVersion(*back, second.string(), kSaveAsQv5Version1), 0);
  CCirDoc* again = Load(second, 0, error);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Summarize(*again), Summarize(*doc));
  const fs::path third = home.path() / "old3.cir";
  ASSERT_EQ(SaveCircuitAsOldVersion(*again, third.string(), kSaveAsQv5Version1), 0);
  EXPECT_EQ(ReadBytes(third), ReadBytes(second));
}

TEST_F(OldCircuitFileTest, SaveAsOldVersionWritesEachOfferedVersion) {
  CCirDoc* doc = LoadWithAnalysis();
  ASSERT_NE(doc, nullptr);
  struct Case {
    int choice;
    const char* start;
  };
  const Case cases[] = {{kSaveAsQv5Version1, "5.03\r\n"},
                        {kSaveAsQv5Version2, "[Main]\r\nFileType=CIR\r\nVersion=5.20\r\n"},
                        {kSaveAsQv6, "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\n"},
                        {kSaveAsQv7, "[Main]\r\nFileType=CIR\r\nVersion=7.00\r\n"}};
  EXPECT_EQ(LastOldVersionChoice(), kSaveAsQv5Version1);  // what the dialog offers first
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    const fs::path path = home.path() / ("v" + std::to_string(c.choice) + ".cir");
    ASSERT_EQ(SaveCircuitAsOldVersion(*doc, path.string(), c.choice), 0);
    EXPECT_EQ(LastOldVersionChoice(), c.choice);  // and next time: the last one
    EXPECT_EQ(ReadBytes(path).rfind(c.start, 0), 0u);
    MessageId error = 0;
    CCirDoc* back = Load(path, kLoadSilent, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(Summarize(*back).size(), Summarize(*doc).size());
    // Every version keeps the joined text of the text pages.
    EXPECT_NE(back->PageText(back->FindTextPage())->Text().find(".PARAM X=1"), std::string::npos);
  }
}

TEST_F(OldCircuitFileTest, TheWriterAloneTakesTheSchematicPagesAndTheTextPage) {
  CCirDoc* doc = LoadWithAnalysis();
  ASSERT_NE(doc, nullptr);
  doc->AddPage(kPageSchematic, "Second");  // after the text, models and info pages
  const std::size_t pages = doc->circuit.pages.size();
  const fs::path path = home.path() / "direct.cir";
  ASSERT_EQ(SaveCircuitFileOldFormat(*doc, path.string()), 0);
  EXPECT_EQ(doc->circuit.pages.size(), pages);  // writing adds no page
  MessageId error = 0;
  CCirDoc* back = Load(path, kLoadSilent, error);
  ASSERT_EQ(error, 0);
  std::vector<std::string> names;
  for (const CircuitPage& p : back->circuit.pages) names.push_back(p.name + (p.type == kPageSchematic ? "" : "*"));
  EXPECT_EQ(names, (std::vector<std::string>{"Page 1", "Page 2", "Text*", "Models*", "Info*"}));
  EXPECT_EQ(back->PageText(back->FindTextPage())->Text(), doc->PageText(doc->FindTextPage())->Text());
}

// (The version, product and maker lines are checked by the circuit file's format detection
// test; these are the header lines after them.)
TEST_F(OldCircuitFileTest, TheFontsBlockEndsTheHeader) {
  const std::string lines = "5.03\r\nQuasivolt V\r\nBrisvane Software\r\n\r\n";
  struct Case {
    std::string rest;
    MessageId id;
  };
  const Case cases[] = {
      {":**** FONTS ****\r\n0\r\n", kMsgBadFileFormat},          // markers compare exactly
      {":**** fonts ****\r\n-1\r\n", kMsgBadFileFormat},         // no count is negative
      {":**** fonts ****\r\n100000\r\nArial\r\n", kMsgBadFileFormat},  // nor that large
      {":**** fonts ****\r\n2\r\nArial\r\n", kMsgErrorLoadingFile},  // a face name missing
      {":**** fonts ****\r\n0\r\n:**** parts ****\r\n", kMsgBadFileFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    const fs::path path = home.path() / "header.cir";
    WriteBytes(path, lines + c.rest);
    MessageId error = 0;
    EXPECT_EQ(Load(path, kLoadSilent, error), nullptr);
    EXPECT_EQ(error, c.id);
  }
}

TEST_F(OldCircuitFileTest, TruncatedAndGarbledFilesAreRefusedWithAMessage) {
  CCirDoc* doc = LoadWithAnalysis();
  ASSERT_NE(doc, nullptr);
  const fs::path good = home.path() / "good.cir", bad = home.path() / "bad.cir";
  ASSERT_EQ(SaveCircuitAsOldVersion(*doc, good.string(), kSaveAsQv5Version1), 0);
  const std::string text = ReadBytes(good);
  // Every cut loses data the format still expects (the file ends with the text page's
  // bytes), so every one is refused.
  for (std::size_t cut = 0; cut < text.size(); cut += 13) {
    SCOPED_TRACE(cut);
    WriteBytes(bad, text.substr(0, cut));
    MessageId error = 0;
    EXPECT_EQ(Load(bad, kLoadSilent, error), nullptr);
    EXPECT_NE(error, 0);
  }
  // Counts that no file holds, and a wrong marker, are refused as a bad format.
  const std::string components = ":**** components ****\r\n";
  const std::size_t at = text.find(components);
  ASSERT_NE(at, std::string::npos);
  const std::size_t countStart = at + components.size();
  const std::size_t countEnd = text.find("\r\n", countStart);
  for (const char* count : {"-5", "99999999", "x"}) {
    SCOPED_TRACE(count);
    std::string garbled = text;
    garbled.replace(countStart, countEnd - countStart, count);
    WriteBytes(bad, garbled);
    MessageId error = 0;
    EXPECT_EQ(Load(bad, kLoadSilent, error), nullptr);
    EXPECT_NE(error, 0);
  }
  std::string wrongMarker = text;
  const std::size_t quads = wrongMarker.find(":**** quads ****");
  ASSERT_NE(quads, std::string::npos);
  wrongMarker.replace(quads, 16, ":**** QUADS ****");
  WriteBytes(bad, wrongMarker);
  MessageId error = 0;
  EXPECT_EQ(Load(bad, kLoadSilent, error), nullptr);
  EXPECT_EQ(error, kMsgBadFileFormat);
}

TEST_F(OldCircuitFileTest, AVersion4FileLoadsWithItsWarningAndIsConverted) {
  // Resistors whose value texts name the value (one with a temperature coefficient and a
  // tolerance), a Short that becomes a wire, grid texts (".pin2", two definitions, one
  // used) and a first limits count of -1 that ends the file.
  const fs::path path = test::TestDataDir() / "circuit" / "parts_v400.cir";
  MessageId error = 0;
  CCirDoc* doc = Load(path, 0, error);
  ASSERT_EQ(error, 0);
  ASSERT_NE(doc, nullptr);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages[0].messageId, kMsgOldNodeWarning);
  std::vector<std::string> names, values;
  int wires = 0;
  for (const CircuitElement& e : doc->circuit.elements) {
    if (e.kind == kElementWire) {
      ++wires;
      EXPECT_EQ(e.x1, 30);
      EXPECT_EQ(e.x2, 36);
      continue;
    }
    names.push_back(GetAttributeValue(&e, kAttrPart));
    values.push_back(GetAttributeValue(&e, ElectricalTypeTable[2].defaultAttributes[0]));
  }
  EXPECT_EQ(wires, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"R1", "R2", "R3"}));
  // The third resistor's temperature coefficients and tolerance become a model of its own.
  EXPECT_EQ(values, (std::vector<std::string>{"2k", "4.7k", "1k"}));
  const CircuitElement& third = *std::next(doc->circuit.elements.begin(), 3);
  EXPECT_EQ(GetAttributeValue(&third, kAttrModel), "R1");
  const CircuitPage* models = nullptr;
  for (const CircuitPage& p : doc->circuit.pages)
    if (p.name == "Models") models = &p;
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(models->text->Text(), "\r\n.MODEL R1 RES (TC1=1m TC2=2u R=1.0 LOT=5%)");
  ASSERT_EQ(doc->circuit.gridTexts.size(), 4u);
  auto text = doc->circuit.gridTexts.begin();
  EXPECT_EQ(text->text, "PinB");
  EXPECT_EQ(text->font.height, -12);
  EXPECT_EQ(text->font.style, 0x04 | 0x02);  // bold, italic
  // A definition no statement uses becomes a comment; one that is used stays.
  EXPECT_EQ((++text)->text, "*DEFINE UNUSED 5");
  EXPECT_TRUE(text->style.IsSelected());
  EXPECT_EQ((++text)->text, ".DEFINE USED 2");

  // The same file loaded as a macro is refused: its message is shown even in a silent load.
  while (g_documentList.head) delete g_documentList.head;
  error = 0;
  ui.messages.clear();
  EXPECT_EQ(Load(path, kLoadAsMacro | kLoadSilent, error), nullptr);
  EXPECT_EQ(error, kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgOldMacro);
}

TEST_F(OldCircuitFileTest, Version4PartNamesBecomeUniqueAndFollowIntoMutualTexts) {
  // Two parts named RX and one named like an argument of the circuit's parameters.
  const std::string text =
      "4.00\r\nQuasivolt IV\r\nBrisvane Software\r\n\r\n3\r\n"
      "Resistor\r\n10,10,0\r\n0\r\n-\r\nRX\r\n"
      "Resistor\r\n20,10,0\r\n0\r\n-\r\nRX\r\n"
      "Resistor\r\n30,10,0\r\n0\r\n-\r\nRY\r\n0\r\n"
      "2\r\n5,5,0,0\r\n8\r\n.MUTUAL RX LB 0.5\r\n5,7,0,0\r\n8\r\n.PARAMETERS(RY=1)\r\n-1\r\n";
  const fs::path path = home.path() / "names_v400.cir";
  WriteBytes(path, text);
  MessageId error = 0;
  CCirDoc* doc = Load(path, kLoadSilent, error);
  ASSERT_EQ(error, 0);
  std::vector<std::string> names;
  for (const CircuitElement& e : doc->circuit.elements) names.push_back(GetAttributeValue(&e, kAttrPart));
  EXPECT_EQ(names, (std::vector<std::string>{"RX", "R1", "R2"}));
  EXPECT_EQ(doc->circuit.gridTexts.front().text, ".MUTUAL R1  LB 0.5");
}

// The file of an older program stored node numbers in the grid text records: a circuit
// whose numbering is out of date is numbered before it is written. The wire's own node is
// not a field of the format: it is left unknown and renumbered when next needed.
TEST_F(OldCircuitFileTest, TheWriterNumbersNodesFirstAndClearsTheWiresNode) {
  // The 5.03 fixture with a resistor whose first pin ends its wire, and its text "IN"
  // marked as a node name.
  std::string text = ReadBytes(test::TestDataDir() / "circuit" / "rc_v503.cir");
  const std::string components = ":**** components ****\r\n2\r\n";
  const std::string label = "10,10,-1,0,14,0,0,0,0,0\r\nIN\r\n";
  ASSERT_NE(text.find(components), std::string::npos);
  ASSERT_NE(text.find(label), std::string::npos);
  text.replace(text.find(components), components.size(),
               ":**** components ****\r\n3\r\nResistor\r\n0,20,10,1,0,0,0\r\n0\r\n");
  text.replace(text.find(label), label.size(), "10,10,-1,0,14,0,0,0,0,2\r\nIN\r\n");
  const fs::path source = home.path() / "short_v503.cir";
  WriteBytes(source, text);
  MessageId error = 0;
  CCirDoc* doc = Load(source, kLoadSilent | kLoadNoRenumber, error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(doc->circuit.elements.size(), 3u);
  ASSERT_EQ(doc->circuit.gridTexts.front().nodeNumber, -1);  // as the file has it
  doc->circuit.hasView = true;  // a document on screen: its numbering is kept up to date
  doc->circuit.renumberNeeded = true;
  const fs::path path = home.path() / "renumbered.cir";
  ASSERT_EQ(SaveCircuitFileOldFormat(*doc, path.string()), 0);
  const CircuitElement& part = doc->circuit.elements.front();
  ASSERT_EQ(part.pinNodes.size(), 2u);
  const int node = part.pinNodes[0];  // the wire and "IN" are on the pin's node
  EXPECT_GT(node, 0);
  const std::string written = ReadBytes(path);
  EXPECT_NE(written.find("\r\n10,10," + std::to_string(node) + ",0,14,0,0,0,0,2\r\nIN\r\n"), std::string::npos)
      << written;
  // A wire has no node field in this format: written 0, and the wire's own number is left
  // unknown until the next numbering.
  EXPECT_NE(written.find("\r\n1,10,10,20,10,10,0,0,0\r\n"), std::string::npos) << written;
  const CircuitElement& wire = *std::next(doc->circuit.elements.begin());
  ASSERT_EQ(wire.kind, kElementWire);
  EXPECT_EQ(wire.wireNode, -1);
  EXPECT_TRUE(doc->circuit.renumberNeeded);
  // Without a view nothing is numbered: the text keeps the number it has.
  doc->circuit.hasView = false;
  doc->circuit.gridTexts.front().nodeNumber = 7;
  ASSERT_EQ(SaveCircuitFileOldFormat(*doc, path.string()), 0);
  EXPECT_NE(ReadBytes(path).find("\r\n10,10,7,0,14,0,0,0,0,2\r\n"), std::string::npos);
}

TEST(OldCircuitConversions, CouplingStatementFields) {
  struct Case {
    const char* text;
    CouplingFields fields;
  };
  const Case cases[] = {
      {"L1 L2 0.5", {"L1 L2 ", "0.5", ""}},
      {" l1,Lb  {K*2} KMOD", {"l1 Lb ", "{K*2}", "KMOD"}},
      {"L1 L2 L3 (0.9) CORE extra", {"L1 L2 L3 ", "(0.9)", "CORE"}},
      {"LA ({0.5})", {"LA ", "({0.5})", ""}},
      {"L1 {0.5", {"L1 ", "{0.5", ""}},  // an unclosed group runs to the end
      {"0.7", {"", "0.7", ""}},
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) {
    const CouplingFields f = SplitCouplingFields(c.text);
    EXPECT_EQ(f.inductors, c.fields.inductors) << c.text;
    EXPECT_EQ(f.coupling, c.fields.coupling) << c.text;
    EXPECT_EQ(f.model, c.fields.model) << c.text;
  }
}

TEST(OldCircuitConversions, MutualTextsBecomeNumberedCouplingParts) {
  ResetAllState();
  CCirDoc doc;
  for (const char* text : {".MUTUAL L1 L2 @KC", ".model CORE IND", "  .mutual L3 L4 0.2 CORE", ".MUTUAL L5 L6 BAD",
                           ".MUTUALX L7 L8 1"})
    doc.circuit.NewGridText()->text = text;
  const ComponentDefinition k = test::MakeLibraryDefinition(FindElectricalTypeByName("K"), "K", {});
  // The expansion stands in for the compiler's: KC is 0.9, and "BAD" cannot be expanded.
  const TextExpansion expand = [](std::string_view text, std::string& out) {
    out = std::string(text);
    if (out.find("BAD") != std::string::npos) return false;
    if (const std::size_t at = out.find("KC"); at != std::string::npos) out.replace(at, 2, "0.9");
    return true;
  };
  ASSERT_EQ(ConvertMutualTextsToCouplings(doc, k, expand), kMsgOk);
  std::vector<std::string> parts;
  for (const CircuitElement& e : doc.circuit.elements)
    parts.push_back(GetAttributeValue(&e, kAttrPart) + "@" + std::to_string(e.x1) + "," + std::to_string(e.y1) + ":" +
                    GetAttributeValue(&e, "INDUCTORS") + "|" + GetAttributeValue(&e, "COUPLING") + "|" +
                    GetAttributeValue(&e, kAttrModel));
  EXPECT_EQ(parts, (std::vector<std::string>{"K1@5,5:L1 L2|0.9|", "K2@15,5:L3 L4|0.2|CORE"}));
  std::vector<std::string> texts;
  std::vector<bool> selected;
  for (const GridTextRecord& t : doc.circuit.gridTexts) {
    texts.push_back(t.text);
    selected.push_back(t.style.IsSelected());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"*MUTUAL L1 L2 @KC", ".model CORE IND", "  *mutual L3 L4 0.2 CORE",
                                             ".MUTUAL L5 L6 BAD", ".MUTUALX L7 L8 1"}));
  EXPECT_EQ(selected, (std::vector<bool>{true, true, true, false, false}));
}

TEST(OldCircuitConversions, Version4ExpressionsAndDelayFunctionNames) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case expressions[] = {{"a", "v(a)"},          {"a-b", "v(a)-v(b)"},   {"a+b", "v(a)+v(b)"},
                              {"db(a)", "db(v(a))"},  {"db(a-b)", "db(v(a,b))"}, {"db(a+b)", "db(v(a)+v(b))"},
                              {"T", "T"},             {"2*a", "2*a"},          {" out ", "v(out)"}};
  auto reserved = [](const std::string& upper) { return IsReservedSymbol(upper.c_str(), true); };
  for (const Case& c : expressions) EXPECT_EQ(ConvertVersion4Expression(c.in, reserved), c.out) << c.in;
  const Case delays[] = {{"d(v(1))", "del(v(1))"}, {"D (x)+dd(y)", "Del (x)+dd(y)"}, {"id(x)", "id(x)"}, {"sd", "sd"}};
  for (const Case& c : delays) EXPECT_EQ(InsertDelFunctionName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

int g_refreshedKinds = 0;
void RecordRefresh(KindPlotSettings& k) {
  k.cursorColorPrimary = 13;
  ++g_refreshedKinds;
}

TEST_F(OldCircuitFileTest, AFileOfANewerProgramTakesTheCurrentColours) {
  const std::string text = ReadBytes(test::TestDataDir() / "circuit" / "full.cir");
  SetPreferenceColoursHook(RecordRefresh);
  struct Case {
    const char* version;
    bool refreshed;
  };
  for (const Case c : {Case{"9.00", true}, Case{"8.01", false}}) {
    SCOPED_TRACE(c.version);
    std::string file = text;
    file.replace(file.find("Version=8.01"), 12, std::string("Version=") + c.version);
    const fs::path path = home.path() / (std::string("v") + c.version + ".cir");
    WriteBytes(path, file);
    g_refreshedKinds = 0;
    MessageId error = 0;
    CCirDoc* doc = Load(path, kLoadSilent, error);
    ASSERT_NE(doc, nullptr);
    // The fixture's component colour 9 is not the preferences' colour.
    EXPECT_EQ(doc->styles == SchematicStyleDefaults(), c.refreshed);
    EXPECT_EQ(g_refreshedKinds, c.refreshed ? kLimitsKindCount : 0);
    EXPECT_EQ(Analysis(*doc).kindSettings[2].cursorColorPrimary == 13, c.refreshed);
  }
  SetPreferenceColoursHook(nullptr);
}

}  // namespace
}  // namespace qv
