// What the circuit builder puts into a schematic: the stages, sources, supplies or
// terminations, labels, texts and models of a design, the parts a stage leaves out gone
// with their wiring, and the macro component of a design saved as a macro, with the
// refusals of names that cannot become one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "analysis/limits_data.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/load_circuit.h"
#include "circuit/pin_geometry.h"
#include "core/text_buffer.h"
#include "editor/element_geometry.h"
#include "editor/text_placement.h"
#include "filter/design_entry.h"
#include "filter/filter_build_state.h"
#include "filter/filter_messages.h"
#include "netlist/statements/text_node.h"
#include "plot/g2d_doc.h"
#include "tests/filter/filter_circuit_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kBattery = 1, kResistor = 2, kInductor = 3, kCapacitor = 4, kPulse = 13, kGround = 18, kOpamp = 19,
              kMacro = 22, kSpdtSwitch = 138;

std::vector<const CircuitElement*> PartsOfType(const CCirDoc& c, int type) {
  std::vector<const CircuitElement*> parts;
  for (const CircuitElement& e : c.circuit.elements)
    if (e.kind == kElementPart && e.ElectricalType() == type) parts.push_back(&e);
  return parts;
}

const CircuitElement* PartNamed(const CCirDoc& c, const std::string& name) {
  for (const CircuitElement& e : c.circuit.elements)
    if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == name) return &e;
  return nullptr;
}

const GridTextRecord* TextAt(const CCirDoc& c, const std::string& text) {
  for (const GridTextRecord& t : c.circuit.gridTexts)
    if (t.text == text) return &t;
  return nullptr;
}

// The describing text blocks begin below every part: the texts stay clear of the test
// sources and their grounds under the switch.
void ExpectDescriptionBelowTheParts(const CCirDoc& c) {
  const GridTextRecord* note = nullptr;
  for (const GridTextRecord& t : c.circuit.gridTexts)
    if (t.text.rfind("LP = ", 0) == 0) note = &t;
  ASSERT_NE(note, nullptr);
  for (const CircuitElement& e : c.circuit.elements)
    if (e.kind == kElementPart) {
      EXPECT_LT(std::max(e.y1, e.y2), note->y) << GetAttributeValue(&e, kAttrPart);
    }
}

// Every shown text of the generated parts stands clear of the symbols, of the labels and
// describing texts, and of each other (as the builder measures texts: from the font height).
void ExpectTextsClearOfSymbolsAndTexts(CCirDoc& c) {
  const TextMeasure measure = EstimatedTextMeasure();
  std::vector<GridRect> bodies, labels;
  struct Shown {
    std::string what;
    GridRect rect;
  };
  std::vector<Shown> texts;
  for (CircuitElement& e : c.circuit.elements) {
    if (e.kind != kElementPart || e.page != 0) continue;
    bodies.push_back(ComputeElementBounds(e));
    for (const AttributeRecord& a : e.attributes) {
      if (!(a.displayFlags & (kAttrShowName | kAttrShowValue))) continue;
      Shown s{GetAttributeValue(&e, kAttrPart) + " ", {}};
      std::string text;
      s.rect = MeasureAttributeText(e, a, measure, &text);
      s.what += text;
      if (!text.empty()) texts.push_back(s);
    }
  }
  const auto overlap = [](const GridRect& a, const GridRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  for (const GridTextRecord& t : c.circuit.gridTexts) {
    if (t.page != 0 || t.text.empty()) continue;
    labels.push_back(GridTextRect(t, measure));
    // Node labels (the supplies' VP and VM, In, Out) stand clear of every symbol too.
    if (t.flags & kGridTextNodeName) {
      for (const GridRect& b : bodies) EXPECT_FALSE(overlap(labels.back(), b)) << "label " << t.text << " over a symbol";
    }
  }
  ASSERT_GT(texts.size(), 10u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (const GridRect& b : bodies) EXPECT_FALSE(overlap(texts[i].rect, b)) << texts[i].what << " over a symbol";
    for (const GridRect& l : labels) EXPECT_FALSE(overlap(texts[i].rect, l)) << texts[i].what << " over a label";
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(overlap(texts[i].rect, texts[j].rect)) << texts[i].what << " over " << texts[j].what;
  }
}

// The names, models and state shown beside the two test sources and their switch keep
// apart (measured with a font of five text units per character, ten per line).
void ExpectSourceTextsApart(const CCirDoc& c) {
  const TextMeasure measure = [](const FontSpec&, std::string_view text) {
    return TextExtent{5 * static_cast<int>(text.size()), 10};
  };
  struct Shown {
    std::string part, text;
    GridRect rect;
  };
  std::vector<Shown> shown;
  for (const CircuitElement& e : c.circuit.elements) {
    if (e.kind != kElementPart || (e.ElectricalType() != kPulse && e.ElectricalType() != kSpdtSwitch)) continue;
    for (const AttributeRecord& a : e.attributes) {
      if (!(a.displayFlags & (kAttrShowName | kAttrShowValue))) continue;
      Shown s{GetAttributeValue(&e, kAttrPart), {}, {}};
      s.rect = MeasureAttributeText(e, a, measure, &s.text);
      if (!s.text.empty()) shown.push_back(s);
    }
  }
  ASSERT_GE(shown.size(), 5u);
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i].part == shown[j].part) continue;
      const GridRect& a = shown[i].rect;
      const GridRect& b = shown[j].rect;
      const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
      EXPECT_TRUE(apart) << shown[i].text << " of " << shown[i].part << " over " << shown[j].text << " of "
                         << shown[j].part;
    }
}

// Every text page of the circuit, one after the other.
std::string PageTexts(const CCirDoc& c) {
  std::string all;
  for (const CircuitPage& page : c.circuit.pages)
    if (page.text) all += page.text->Text();
  return all;
}

bool OnSegment(const CircuitElement& wire, GridPoint p) {
  const int xl = std::min(wire.x1, wire.x2), xh = std::max(wire.x1, wire.x2);
  const int yl = std::min(wire.y1, wire.y2), yh = std::max(wire.y1, wire.y2);
  const long cross = static_cast<long>(wire.x2 - wire.x1) * (p.y - wire.y1) -
                     static_cast<long>(wire.y2 - wire.y1) * (p.x - wire.x1);
  return cross == 0 && p.x >= xl && p.x <= xh && p.y >= yl && p.y <= yh;
}

// What touches the point besides `self`: part pins, node labels, points of other wires.
int Touching(const CCirDoc& c, const CircuitElement* self, GridPoint p) {
  int count = 0;
  for (const GridTextRecord& t : c.circuit.gridTexts) count += t.x == p.x && t.y == p.y;
  for (const CircuitElement& e : c.circuit.elements) {
    if (&e == self) continue;
    if (e.kind == kElementWire) {
      count += OnSegment(e, p);
    } else if (e.kind == kElementPart) {
      for (int pin = 0; pin < e.PinCount(); ++pin) {
        const GridPoint at = GetPinPosition(&e, pin);
        count += at.x == p.x && at.y == p.y;
      }
    }
  }
  return count;
}

// No wire end and no ground left open.
void ExpectNothingDangles(const CCirDoc& c) {
  for (const CircuitElement& e : c.circuit.elements) {
    if (e.kind == kElementWire) {
      EXPECT_GT(Touching(c, &e, GridPoint{e.x1, e.y1}), 0) << "wire end at " << e.x1 << "," << e.y1;
      EXPECT_GT(Touching(c, &e, GridPoint{e.x2, e.y2}), 0) << "wire end at " << e.x2 << "," << e.y2;
    } else if (e.kind == kElementPart && e.ElectricalType() == kGround) {
      const GridPoint at = GetPinPosition(&e, 0);
      EXPECT_GT(Touching(c, &e, at), 0) << "ground at " << at.x << "," << at.y;
    }
  }
}

class CircuitBuilderTest : public test::FilterCircuitTest {
 protected:
  // A design saved as a macro into a new main circuit; the result of the design.
  MessageId BuildMacro(CFilterDesigner& d, const std::string& macroName) {
    d.showCircuit = 0;
    d.saveAs = 2;
    d.saveTo = 1;
    d.autoMacroName = 0;
    d.macroName = macroName;
    return WriteFilterText(d, true);
  }
  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (const MessageRecord& m : ui.messages) ids.push_back(m.messageId);
    return ids;
  }
};

TEST_F(CircuitBuilderTest, FourthOrderSallenKeyLowPassAsANewCircuit) {
  ActiveFilterDesigner d;
  d.spec.specMode[kFilterLowPass] = 2;
  d.spec.lowHighMode2 = LowHighMode2Block{0, 1000, 1, 4, 1.5};
  // The texts of the design (a build frees them once placed).
  ActiveFilterDesigner texts;
  texts.spec = d.spec;
  texts.showCircuit = 0;
  ASSERT_EQ(WriteFilterText(texts, false), kMsgOk);
  CCirDoc* c = Build(d);
  ASSERT_NE(c, nullptr);
  // Two unity-gain stages: their gain resistor to ground left out, the feedback one a wire.
  EXPECT_EQ(PartsOfType(*c, kOpamp).size(), 2u);
  EXPECT_EQ(PartsOfType(*c, kResistor).size(), 4u);
  EXPECT_EQ(PartsOfType(*c, kCapacitor).size(), 4u);
  EXPECT_TRUE(PartsOfType(*c, kInductor).empty());
  for (const CircuitElement* u : PartsOfType(*c, kOpamp)) EXPECT_EQ(GetAttributeValue(u, kAttrModel), "$IDEAL");
  for (const CircuitElement* r : PartsOfType(*c, kResistor)) EXPECT_EQ(GetAttributeValue(r, kAttrModel), "RM1");
  for (const CircuitElement* k : PartsOfType(*c, kCapacitor)) EXPECT_EQ(GetAttributeValue(k, kAttrModel), "CM1");
  // Supplies and test sources.
  ASSERT_EQ(PartsOfType(*c, kBattery).size(), 2u);
  for (const char* name : {"V3", "V4"}) {
    const CircuitElement* v = PartNamed(*c, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->ElectricalType(), kBattery);
    EXPECT_EQ(GetAttributeValue(v, kAttrValue), "15");
  }
  const std::map<std::string, std::string> sources = {{"V1", "Step"}, {"V2", "Impulse"}};
  for (const auto& [name, model] : sources) {
    const CircuitElement* v = PartNamed(*c, name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->ElectricalType(), kPulse);
    EXPECT_EQ(GetAttributeValue(v, kAttrModel), model);
  }
  ASSERT_EQ(PartsOfType(*c, kSpdtSwitch).size(), 1u);
  EXPECT_EQ(GetAttributeValue(PartsOfType(*c, kSpdtSwitch)[0], kAttrState), "DOWN");
  for (const char* label : {"VP", "VM", "In", "Out"}) EXPECT_NE(TextAt(*c, label), nullptr) << label;
  // The title and the describing texts.
  bool title = false;
  for (const GridTextRecord& t : c->circuit.gridTexts)
    title = title || t.text.find("Gain=0dB Cutoff Frequency=1000Hz Ripple=1dB Order=4") != std::string::npos;
  EXPECT_TRUE(title);
  // (A low-pass has no band product; the design's texts end in line breaks, which the
  // placed blocks leave off.)
  EXPECT_TRUE(texts.bandProductText.empty());
  for (std::string block : {std::string("LP = Ideal low-pass response based upon choice of filter type and response. "),
                            texts.unitDefineText, texts.lowPassProductText}) {
    while (block.size() >= 2 && block.compare(block.size() - 2, 2, "\r\n") == 0) block.resize(block.size() - 2);
    ASSERT_GT(block.size(), 3u);
    EXPECT_NE(TextAt(*c, block), nullptr) << block;
  }
  // Models: the sources', the opamp's (no library holds "$IDEAL") and the tolerances.
  const std::string models = PageTexts(*c);
  for (const char* line : {".MODEL Step PUL (vzero=0 vone=1 p1=0 p2=1p p3=.1 p4=.11 p5=1)\r\n",
                           ".MODEL Impulse PUL (vzero=0 vone=1e9 p1=0 p2=.001n p3=1n p4=1.001n p5=1)\r\n",
                           ".MODEL $IDEAL OPA (Level=1 A=1E8 RoutAC=.5m RoutDC=1m)\r\n", ".MODEL RM1 RES (R=1 LOT=",
                           ".MODEL CM1 CAP (C=1 LOT="})
    EXPECT_NE(models.find(line), std::string::npos) << line;
  EXPECT_EQ(models.find("IM1"), std::string::npos);
  ExpectNothingDangles(*c);
  ExpectDescriptionBelowTheParts(*c);
  ExpectSourceTextsApart(*c);
  ExpectTextsClearOfSymbolsAndTexts(*c);
}

TEST_F(CircuitBuilderTest, FifthOrderLowPassEndsWithItsOddStage) {
  struct Case {
    int oddStage;
    std::size_t opamps;
  };
  // Each odd stage choice has one opamp of its own (their responses: stage_template_test).
  for (const Case& k : {Case{0, 3}, Case{1, 3}, Case{2, 3}}) {
    SCOPED_TRACE(k.oddStage);
    ActiveFilterDesigner d;
    d.spec.specMode[kFilterLowPass] = 2;
    d.spec.lowHighMode2 = LowHighMode2Block{0, 1000, 1, 5, 1.5};
    d.spec.oddLowPassStage = k.oddStage;
    CCirDoc* c = Build(d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PartsOfType(*c, kOpamp).size(), k.opamps);
    EXPECT_EQ(PartsOfType(*c, kCapacitor).size(), 5u);
    ExpectNothingDangles(*c);
    CloseFilterDocumentsOfTest();
  }
}

TEST_F(CircuitBuilderTest, ThirdOrderPassiveStandardLowPass) {
  PassiveFilterDesigner d;
  d.spec.specMode[kFilterLowPass] = 2;
  d.spec.lowHighMode2 = LowHighMode2Block{0, 1000, 1, 3, 1.5};
  CCirDoc* c = Build(d);
  ASSERT_NE(c, nullptr);
  // C - L - C: the ladder section and its odd end.
  EXPECT_EQ(PartsOfType(*c, kCapacitor).size(), 2u);
  EXPECT_EQ(PartsOfType(*c, kInductor).size(), 1u);
  EXPECT_TRUE(PartsOfType(*c, kOpamp).empty());
  EXPECT_TRUE(PartsOfType(*c, kBattery).empty());
  const CircuitElement* rs = PartNamed(*c, "RS");
  const CircuitElement* rl = PartNamed(*c, "RL");
  ASSERT_NE(rs, nullptr);
  ASSERT_NE(rl, nullptr);
  EXPECT_EQ(GetAttributeValue(rs, kAttrValue), "50");
  EXPECT_EQ(GetAttributeValue(rl, kAttrValue), "50");
  for (const CircuitElement* l : PartsOfType(*c, kInductor)) EXPECT_EQ(GetAttributeValue(l, kAttrModel), "IM1");
  const std::string models = PageTexts(*c);
  for (const char* line : {".MODEL RM1 RES (R=1 LOT=", ".MODEL CM1 CAP (C=1 LOT=", ".MODEL IM1 IND (L=1 LOT="})
    EXPECT_NE(models.find(line), std::string::npos) << line;
  EXPECT_EQ(models.find(" OPA "), std::string::npos);
  for (const char* label : {"In", "Out"}) EXPECT_NE(TextAt(*c, label), nullptr) << label;
  EXPECT_EQ(TextAt(*c, "VP"), nullptr);
  ExpectNothingDangles(*c);
  ExpectTextsClearOfSymbolsAndTexts(*c);
}

TEST_F(CircuitBuilderTest, AMacroGoesIntoFilterComponentsAndANewMainCircuit) {
  ActiveFilterDesigner d;
  d.spec.specMode[kFilterLowPass] = 2;
  const fs::path macro = home.path() / "lowpass.mac";
  ASSERT_EQ(BuildMacro(d, macro.string()), kMsgOk);
  ASSERT_NE(d.mainCircuit, nullptr);
  ASSERT_TRUE(fs::exists(macro));
  // The main circuit: the part between the labels the sources feed and "Out".
  const std::vector<const CircuitElement*> macros = PartsOfType(*d.mainCircuit, kMacro);
  ASSERT_EQ(macros.size(), 1u);
  EXPECT_EQ(GetAttributeValue(macros[0], kAttrFile), macro.string());
  const GridTextRecord* in = TextAt(*d.mainCircuit, "In");
  const GridTextRecord* out = TextAt(*d.mainCircuit, "Out");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::make_pair(in->x, in->y), std::make_pair(15, 14));
  EXPECT_EQ(std::make_pair(out->x, out->y), std::make_pair(35, 14));
  EXPECT_EQ(PartsOfType(*d.mainCircuit, kPulse).size(), 2u);
  EXPECT_TRUE(PartsOfType(*d.mainCircuit, kOpamp).empty());
  ExpectDescriptionBelowTheParts(*d.mainCircuit);
  ExpectSourceTextsApart(*d.mainCircuit);
  // The component, as the library file holds it.
  const fs::path library = home.path() / "Filter.cmp";
  ASSERT_TRUE(fs::exists(library));
  ComponentLibraryFile read;
  ASSERT_EQ(ReadComponentLibrary(read, library.string(), false), kMsgOk);
  const ComponentDefinition* component = nullptr;
  for (const ComponentDefinition& c : read.definitions)
    if (c.name == "lowpass") component = &c;
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->type, kMacro);
  ASSERT_EQ(component->PinCount(), 2);
  EXPECT_EQ(component->pins[0].name, "IN");
  EXPECT_EQ(std::make_pair(int{component->pins[0].x}, int{component->pins[0].y}), std::make_pair(0, 4));
  EXPECT_EQ(component->pins[1].name, "OUT");
  EXPECT_EQ(std::make_pair(int{component->pins[1].x}, int{component->pins[1].y}), std::make_pair(20, 4));
  // The macro file holds the stages.
  MessageId error = kMsgOk;
  CCirDoc* stages = LoadCircuitFile(macro.string(), kDocKindSchematic, 0, error);
  ASSERT_NE(stages, nullptr) << error;
  EXPECT_FALSE(PartsOfType(*stages, kOpamp).empty());
  // A second build of the same name reuses the component and leaves the library file alone.
  const auto written = fs::last_write_time(library);
  const std::size_t count = read.definitions.size();
  CloseFilterDocumentsOfTest();
  ASSERT_EQ(BuildMacro(d, macro.string()), kMsgOk);
  EXPECT_EQ(fs::last_write_time(library), written);
  ComponentLibraryFile again;
  ASSERT_EQ(ReadComponentLibrary(again, library.string(), false), kMsgOk);
  EXPECT_EQ(again.definitions.size(), count);
}

TEST_F(CircuitBuilderTest, MacroNamesThatCannotBeUsedAreRefused) {
  // Components that take the names away: a three-pin macro and a macro of other pins.
  ComponentLibraryFile& loaded = ComponentLibraries().g_componentLibraries.front();
  auto addMacro = [&](const char* name, std::vector<const char*> pins) {
    ComponentDefinition c;
    c.type = kMacro;
    c.name = name;
    for (const char* p : pins) {
      ComponentPin pin;
      pin.kind = 'a';
      pin.name = p;
      c.pins.push_back(pin);
    }
    loaded.definitions.push_back(std::move(c));
  };
  addMacro("THREEPIN", {"IN", "OUT", "GND"});
  addMacro("OTHERPINS", {"A", "B"});
  addMacro("SWAPPED", {"OUT", "IN"});
  struct Case {
    const char* name;
    MessageId shown;  // 0: built
  };
  const Case cases[] = {
      {"Resistor.mac", kMsgMacroNameUsed},
      {"THREEPIN.mac", kMsgMacroPinCount},
      {"OTHERPINS.mac", kMsgMacroPinLabels},
      {".mac", kMsgMacroNameMissing},
      {"lowpass.txt", kMsgMacroExtension},
      {"SWAPPED.mac", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    ActiveFilterDesigner d;
    d.spec.specMode[kFilterLowPass] = 2;
    const MessageId result = BuildMacro(d, (home.path() / c.name).string());
    if (c.shown == 0) {
      EXPECT_EQ(result, kMsgOk);
      EXPECT_TRUE(ui.messages.empty());
    } else {
      EXPECT_NE(result, kMsgOk);
      EXPECT_EQ(MessageIds(), std::vector<int>{c.shown});
    }
    CloseFilterDocumentsOfTest();
  }
  // None of the refused names made a component or a library file.
  EXPECT_FALSE(fs::exists(home.path() / "Filter.cmp"));
}

TEST_F(CircuitBuilderTest, AMissingStageLibraryIsReported) {
  const fs::path empty = home.path() / "program";
  fs::create_directories(empty);
  SetProgramDirectory(empty.string());
  ActiveFilterDesigner d;
  d.showCircuit = 0;
  d.saveAs = 1;
  EXPECT_NE(WriteFilterText(d, true), kMsgOk);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].messageId, kMsgStageLibraryMissing);
  EXPECT_NE(ui.messages[0].text.find((empty / "FILTER.BIN").string()), std::string::npos) << ui.messages[0].text;
}

// The AC rows of the generated circuit by the plot options; a passive design measures
// twice its output (behind the source and load divider).
TEST_F(CircuitBuilderTest, AnalysisRowsFollowThePlotOptions) {
  struct Case {
    const char* what;
    bool active;
    int gain, polynomial, phase, groupDelay, separate;
    std::vector<std::pair<std::string, char>> rows;  // Y expression, plot group
  };
  const Case cases[] = {
      {"gain and ideal response", true, 1, 1, 0, 0, 0, {{"DB(V(OUT))", '1'}, {"DB(LP)", '1'}}},
      {"passive gain", false, 1, 0, 0, 0, 0, {{"DB(2*V(OUT))", '1'}}},
      {"all in one plot", true, 1, 1, 1, 1, 0,
       {{"DB(V(OUT))", '1'}, {"DB(LP)", '1'}, {"PH(V(OUT))", '1'}, {"GD(V(OUT))", '1'}}},
      {"all in separate plots", false, 1, 1, 1, 1, 1,
       {{"DB(2*V(OUT))", '1'}, {"DB(LP)", '1'}, {"PH(2*V(OUT))", '2'}, {"GD(2*V(OUT))", '3'}}},
      {"phase and delay apart", true, 0, 1, 1, 1, 1, {{"PH(V(OUT))", '1'}, {"GD(V(OUT))", '2'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveFilterDesigner active;
    PassiveFilterDesigner passive;
    CFilterDesigner& d = c.active ? static_cast<CFilterDesigner&>(active) : passive;
    d.spec.specMode[kFilterLowPass] = 2;
    d.plotGain = c.gain;
    d.savePolynomialText = c.polynomial;
    d.plotPhase = c.phase;
    d.plotGroupDelay = c.groupDelay;
    d.separatePlots = c.separate;
    CCirDoc* circuit = Build(d);
    ASSERT_NE(circuit, nullptr);
    const AnalysisKindLimits& ac = FilterAnalysisDocument(*circuit)->limits.kinds[kLimitsAc];
    EXPECT_EQ(ac.fields[kAcFrequencyRange], "100000,100");
    EXPECT_EQ(ac.fields[kAcPointCount], "500");
    ASSERT_EQ(ac.rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(ac.rows[i].xExpression, "f");
      EXPECT_EQ(ac.rows[i].xRange, "100000,100");
      EXPECT_EQ(ac.rows[i].yExpression, c.rows[i].first);
      EXPECT_EQ(ac.rows[i].plotGroup, c.rows[i].second) << c.rows[i].first;
    }
    CloseFilterDocumentsOfTest();
  }
}

// The Mode 1 tolerance scheme of a low-pass on the gain plot: the passband band sits
// below the gain, or above it for an even-order Chebyshev (whose ripple starts at the top).
TEST_F(CircuitBuilderTest, TheLowPassMaskFollowsTheRippleBand) {
  constexpr int kLeft = 1, kRight = 2, kTop = 2;
  struct Case {
    double attenuation;
    int order;
    double top;  // the band's top edge: gain 6 dB, ripple 1 dB
  };
  for (const Case& k : {Case{20, 3, 6}, Case{30, 4, 7}}) {
    SCOPED_TRACE(k.order);
    ActiveFilterDesigner d;
    d.spec.response = kResponseChebyshev;
    d.spec.lowPassMode1 = EdgeMode1Block{6, 1, 1000, k.attenuation, 2000};
    CCirDoc* circuit = Build(d);
    ASSERT_NE(circuit, nullptr);
    EXPECT_EQ(d.designOrder, k.order);
    const auto& objects = FilterAnalysisDocument(*circuit)->kindSettings[kLimitsAc].objects;
    ASSERT_EQ(objects.size(), 1u);
    const double t = k.top, a = k.attenuation, b = k.top - 1;
    const std::vector<PlotObjectPoint> expected = {
        {0, kLeft, t, 0},  {2000, 0, t, 0}, {2000, 0, t - a, 0}, {0, kRight, t - a, 0}, {0, kRight, 0, kTop},
        {1000, 0, 0, kTop}, {1000, 0, b, 0}, {0, kLeft, b, 0},   {0, kLeft, t, 0}};
    ASSERT_EQ(objects[0].points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(objects[0].points[i].xMode, expected[i].xMode) << i;
      EXPECT_EQ(objects[0].points[i].yMode, expected[i].yMode) << i;
      if (expected[i].xMode == 0) {
        EXPECT_DOUBLE_EQ(objects[0].points[i].x, expected[i].x) << i;
      }
      if (expected[i].yMode == 0) {
        EXPECT_NEAR(objects[0].points[i].y, expected[i].y, 1e-12) << i;
      }
    }
    CloseFilterDocumentsOfTest();
  }
}

// Extreme but accepted requirements build circuits whose every value is a finite
// number (the refused ones: the requirement checks' tests).
TEST_F(CircuitBuilderTest, ExtremeRequirementsBuildWithFiniteValues) {
  struct Case {
    const char* what;
    bool active;
    void (*specify)(FilterRequirements&);
  };
  const Case cases[] = {
      {"a microhertz low-pass", true, [](FilterRequirements& s) { s.lowPassMode1 = EdgeMode1Block{0, 1, 1e-6, 20, 2e-6}; }},
      {"a 1e12 Hz high-pass", true,
       [](FilterRequirements& s) {
         s.filterType = kFilterHighPass;
         s.highPassMode1 = EdgeMode1Block{0, 1, 1e12, 20, 5e11};
       }},
      {"a tiny ripple Chebyshev", true,
       [](FilterRequirements& s) {
         s.response = kResponseChebyshev;
         s.lowPassMode1 = EdgeMode1Block{0, 1e-9, 1000, 20, 2000};
       }},
      {"a steep elliptic", true,
       [](FilterRequirements& s) {
         s.response = kResponseElliptic;
         s.lowPassMode1 = EdgeMode1Block{0, 0.1, 1000, 100, 1001};
       }},
      {"a very narrow bandpass", true,
       [](FilterRequirements& s) {
         s.filterType = kFilterBandpass;
         s.specMode[kFilterBandpass] = 2;
         s.bandNotchMode2 = BandNotchMode2Block{0, 1000, 1, 6, 1.5, 1e6};
       }},
      {"a wide notch", true,
       [](FilterRequirements& s) {
         s.filterType = kFilterNotch;
         s.specMode[kFilterNotch] = 2;
         s.bandNotchMode2 = BandNotchMode2Block{0, 1000, 1, 4, 1.5, 0.001};
       }},
      {"a high gain", true,
       [](FilterRequirements& s) {
         s.specMode[kFilterLowPass] = 2;
         s.lowHighMode2 = LowHighMode2Block{80, 1000, 1, 6, 1.5};
       }},
      {"a huge impedance scale", false,
       [](FilterRequirements& s) {
         s.specMode[kFilterLowPass] = 2;
         s.impedanceScale = 1e30;
       }},
      {"a long delay", true, [](FilterRequirements& s) { s.delayMode2 = DelayMode2Block{0, 10, 1e6, 1.5}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.messages.clear();
    ActiveFilterDesigner active;
    PassiveFilterDesigner passive;
    CFilterDesigner& d = c.active ? static_cast<CFilterDesigner&>(active) : passive;
    c.specify(d.spec);
    d.showCircuit = 0;
    d.saveAs = 1;
    const MessageId result = WriteFilterText(d, true);
    ASSERT_EQ(result, kMsgOk);
    for (const MessageRecord& m : ui.messages) ADD_FAILURE() << m.text;
    ASSERT_NE(d.mainCircuit, nullptr);
    int valued = 0;
    for (const CircuitElement& e : d.mainCircuit->circuit.elements) {
      const int type = e.kind == kElementPart ? e.ElectricalType() : -1;
      if (type != kResistor && type != kCapacitor && type != kInductor) continue;
      const std::string& value = GetAttributeValue(&e, kAttrValue);
      ++valued;
      std::string lower = value;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(lower.find("nan"), std::string::npos) << value;
      EXPECT_EQ(lower.find("inf"), std::string::npos) << value;
      char* end = nullptr;
      const double number = std::strtod(value.c_str(), &end);
      EXPECT_NE(end, value.c_str()) << value;
      EXPECT_TRUE(std::isfinite(number)) << value;
    }
    EXPECT_GT(valued, 0);
    CloseFilterDocumentsOfTest();
  }
}

// A second design added to the circuit of the first: the first one's definitions of the
// same names are commented out, the new parts stand below the old ones and every part
// keeps a name of its own.
TEST_F(CircuitBuilderTest, AddingToTheCurrentCircuitCommentsOutItsDefinitions) {
  ActiveFilterDesigner first;
  first.spec.specMode[kFilterLowPass] = 2;
  CCirDoc* c = Build(first);
  ASSERT_NE(c, nullptr);
  int lowest = 0;
  for (const CircuitElement& e : c->circuit.elements) lowest = std::max({lowest, e.y1, e.y2});
  std::vector<const CircuitElement*> old;
  for (const CircuitElement& e : c->circuit.elements) old.push_back(&e);

  ActiveFilterDesigner second;
  second.spec.specMode[kFilterLowPass] = 2;
  second.spec.lowHighMode2.order = 2;
  second.showCircuit = 0;
  second.saveTo = 2;
  second.saveAs = 1;
  second.currentCircuit = c;
  ASSERT_EQ(WriteFilterText(second, true), kMsgOk);
  for (const MessageRecord& m : ui.messages) ADD_FAILURE() << m.text;

  std::map<std::string, int> starts;
  for (const GridTextRecord& t : c->circuit.gridTexts)
    for (const char* prefix : {".define U ", "*define U ", ".define LP", "*define LP"})
      if (t.text.rfind(prefix, 0) == 0) ++starts[prefix];
  EXPECT_EQ(starts[".define U "], 1);
  EXPECT_EQ(starts["*define U "], 1);
  EXPECT_EQ(starts[".define LP"], 1);
  EXPECT_EQ(starts["*define LP"], 1);
  std::map<std::string, int> names;
  for (const CircuitElement& e : c->circuit.elements) {
    if (e.kind != kElementPart || e.ElectricalType() == kGround) continue;
    ++names[GetAttributeValue(&e, kAttrPart)];
    if (std::find(old.begin(), old.end(), &e) == old.end()) {
      EXPECT_GT(e.y1, lowest);
    }
  }
  for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << name;
  EXPECT_EQ(PartsOfType(*c, kOpamp).size(), 3u);
  // The new filter's input, output and supply labels take names of their own (the supply
  // labels stand at every opamp, all renamed alike).
  std::map<std::string, int> labels;
  for (const GridTextRecord& t : c->circuit.gridTexts) ++labels[t.text];
  EXPECT_EQ(labels["In"], 1);
  EXPECT_EQ(labels["In1"], 1);
  EXPECT_EQ(labels["Out"], 1);
  EXPECT_EQ(labels["Out1"], 1);
  EXPECT_GT(labels["VP1"], 0);
  EXPECT_GT(labels["VM1"], 0);
}

// A template whose leftmost part or wire stands at x 11 or less is moved right so that it
// starts at x 12; its "In" and "Out" move with it.
TEST_F(CircuitBuilderTest, TemplatesNearTheLeftEdgeMoveRight) {
  struct Case {
    int wireX, partX, shift;
  };
  const Case cases[] = {{4, 20, 8}, {11, 20, 1}, {12, 20, 0}, {30, 40, 0}, {20, 3, 9}};
  ActiveFilterDesigner d;
  FilterBuild build(d);
  build.resistor = FindComponentByType(kResistor);
  ASSERT_NE(build.resistor, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wireX) + " " + std::to_string(c.partX));
    std::vector<StageRecord> records(4);
    records[0].kind = -1;
    records[0].x = c.wireX;
    records[0].y = records[0].y2 = 10;
    records[0].x2 = 60;
    records[1].kind = kResistor;
    records[1].text = "R1";
    records[1].x = c.partX;
    records[1].y = 20;
    records[2].kind = records[3].kind = -2;
    records[2].text = "In";
    records[2].x = 14;
    records[3].text = "Out";
    records[3].x = 60;
    const StageGeometry g = MeasureStageTemplate(build, records);
    EXPECT_EQ(g.shiftX, c.shift);
    EXPECT_EQ(g.in.x, 14 + c.shift);
    EXPECT_EQ(g.out.x, 60 + c.shift);
  }
}

}  // namespace
}  // namespace qv
