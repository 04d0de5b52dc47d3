/*
 * Numbers the nodes of small schematics and compares the result with a second, separately written
 * reading of the connection rules. ConnectivityOracle gathers wires, pins, ties, names and ground
 * into sets of connected keys; ExpectNumberingAgreesWithOracle holds the numbered pins against it,
 * and the parameterized test adds a node count worked out by hand. Other tests look at what
 * numbering leaves in the model besides pin nodes: junctions, labels, interface entries and the
 * record of a hidden pin without a node. A further group covers RenumberNodesIfDirty, which
 * decides whether numbering runs at all. Each test starts and ends with the global state reset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "circuit/circuit_settings.h"
#include "circuit/node_numbering.h"
#include "circuit/pin_geometry.h"
#include "core/state_registry.h"
#include "tests/circuit/circuit_fixture.h"
#include "tests/support/recording_ui.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

using test::FixtureLibrary;
using test::Schematic;

// An independent reading of the connection rules: a union-find over connection points,
// pins, wires, names and ground, built straight from the schematic's geometry.
// A hidden pin: a macro's or subcircuit's pin stored with the name of the node it joins.
bool IsHiddenPin(const ComponentDefinition& definition, int pin) {
  // A name stored on a pin of another type has no effect here; such a pin is joined by its
  // position like the rest.
  return (definition.type == kTypeMacro || definition.type == kTypeSubckt) && definition.pins[pin].hasAttachedText;
}

// The constructor does the joining, and the queries then compare roots. Keys are text with a
// prefix for their sort: P for a point, N for a name, E for an element's pin or wire, and the word
// GROUND for node 0, so the sorts can't collide.
class ConnectivityOracle {
 public:
  explicit ConnectivityOracle(const CircuitModel& m) {
    const std::string ground = "GROUND";
    // The page is part of the key, so equal coordinates on two pages stay apart until a tie, a
    // name or ground joins them.
    auto pointKey = [](int page, int x, int y) {
      return "P" + std::to_string(page) + ":" + std::to_string(x) + "," + std::to_string(y);
    };
    std::set<std::string> usedPoints;
    std::map<std::string, std::vector<const CircuitElement*>> ties;
    for (const CircuitElement& e : m.elements) {
      if (e.kind == kElementWire) {
        const std::string a = pointKey(e.page, e.x1, e.y1), b = pointKey(e.page, e.x2, e.y2);
        Union(WireKey(e), a);
        // Wires join at their end points alone; nothing is done for a point along a wire, so two
        // that cross at (5, 5) remain separate.
        Union(a, b);
        usedPoints.insert(a);
        usedPoints.insert(b);
        continue;
      }
      if (e.kind != kElementPart || !e.definition) continue;
      for (int pin = 0; pin < e.definition->PinCount(); ++pin) {
        if (IsHiddenPin(*e.definition, pin)) continue;
        const ComponentPin& p = e.definition->pins[pin];
        // Orientation by hand: quarter turns counter to the screen's y, then a mirror.
        int x = p.x, y = p.y;
        // make_tuple copies both old values before either is overwritten; (4, 0) becomes (0, 4)
        // after one turn and (-4, 0) after two.
        for (int r = 0; r < (e.rotation & 3); ++r) std::tie(x, y) = std::make_tuple(-y, x);
        if (e.rotation & 4) y = -y;
        const std::string at = pointKey(e.page, e.x1 + x, e.y1 + y);
        usedPoints.insert(at);
        Union(PinKey(e, pin), at);
      }
      const int type = e.definition->type;
      if (type == kTypeGround) Union(PinKey(e, 0), ground);
      if (type == kTypeJumper) Union(PinKey(e, 0), PinKey(e, 1));
      if (type == kTypeTie) ties[Upper(GetAttributeValue(&e, kAttrPart))].push_back(&e);
    }
    for (auto& [name, list] : ties)
      for (const CircuitElement* t : list) Union(PinKey(*list.front(), 0), PinKey(*t, 0));
    for (const GridTextRecord& t : m.gridTexts) {
      if (!(t.flags & kGridTextNodeName)) continue;
      const std::string at = pointKey(t.page, t.x, t.y);
      // A name counts where a wire end or a visible pin lies under it. That needs usedPoints to be
      // complete, so the texts come after the elements.
      if (usedPoints.count(at)) {
        Union("N" + Upper(t.text), at);
        anchoredNames_.insert(Upper(t.text));
      }
    }
    for (const CircuitElement& e : m.elements) {
      if (e.kind != kElementPart || !e.definition) continue;
      for (int pin = 0; pin < e.definition->PinCount(); ++pin) {
        if (!IsHiddenPin(*e.definition, pin)) continue;
        const std::string name = Upper(e.definition->pins[pin].attachedText);
        // Hidden pins need a pass of their own after the texts, because anchoredNames_ must be
        // complete before a name can be judged missing. A name that lies on nothing leaves the pin
        // unjoined.
        if (anchoredNames_.count(name)) Union(PinKey(e, pin), "N" + name);
      }
    }
    // ".TIE type pin names": the pin of the listed parts of the type (Resistor pins here).
    for (const GridTextRecord& t : m.gridTexts) {
      std::istringstream words(Upper(t.text));
      std::string tie, type, pinName, part;
      words >> tie >> type >> pinName;
      if (tie != ".TIE" || type != "RESISTOR") continue;
      // An unknown pin name gives -1, and then the loop below joins nothing. An empty part list
      // stands for every resistor.
      const int pin = pinName == "PLUS" ? 0 : pinName == "MINUS" ? 1 : -1;
      std::set<std::string> listed;
      while (words >> part) listed.insert(part);
      std::string first;
      for (const CircuitElement& e : m.elements) {
        if (e.kind != kElementPart || !e.definition || e.definition->type != kTypeResistor ||
            pin < 0 || (!listed.empty() && !listed.count(Upper(GetAttributeValue(&e, kAttrPart)))))
          continue;
        if (first.empty()) first = PinKey(e, pin);
        Union(first, PinKey(e, pin));
      }
    }
    groundRoot_ = ground;
  }

  bool Connected(const std::string& a, const std::string& b) { return Find(a) == Find(b); }
  bool Grounded(const std::string& a) { return Find(a) == Find(groundRoot_); }
  bool NameAnchored(const std::string& name) { return anchoredNames_.count(Upper(name)) != 0; }

  static std::string PinKey(const CircuitElement& e, int pin) {
    // The key is the element's address, so the model's elements must stay where they are between
    // building the oracle and asking it.
    return "E" + std::to_string(reinterpret_cast<std::uintptr_t>(&e)) + "." + std::to_string(pin);
  }
  static std::string WireKey(const CircuitElement& e) { return PinKey(e, -1); }

 private:
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  // A key not seen before becomes its own root, so a lookup can add to parent_ and Connected and
  // Grounded can't be const. Each search also hangs the keys it passes directly on the root, which
  // keeps later searches short.
  std::string Find(const std::string& k) {
    auto it = parent_.find(k);
    if (it == parent_.end()) {
      parent_[k] = k;
      return k;
    }
    if (it->second == k) return k;
    const std::string root = Find(it->second);
    parent_[k] = root;
    return root;
  }
  void Union(const std::string& a, const std::string& b) { parent_[Find(a)] = Find(b); }

  std::map<std::string, std::string> parent_;
  std::set<std::string> anchoredNames_;
  std::string groundRoot_;
};

// Every numbered pin agrees with the oracle: same node exactly when connected, node 0
// exactly when grounded, and the numbers run 1..N without a gap.
void ExpectNumberingAgreesWithOracle(CircuitModel& m) {
  ConnectivityOracle oracle(m);
  struct Terminal {
    std::string key;
    int node;
  };
  std::vector<Terminal> terminals;
  for (const CircuitElement& e : m.elements) {
    if (e.kind != kElementPart || !TypeHasPinNodes(e.ElectricalType())) continue;
    ASSERT_EQ(e.PinCount(), e.definition->PinCount());
    for (int pin = 0; pin < e.PinCount(); ++pin) {
      if (IsHiddenPin(*e.definition, pin) &&
          !oracle.NameAnchored(e.definition->pins[pin].attachedText))
        continue;  // unresolved hidden pin: checked by its own test
      terminals.push_back({ConnectivityOracle::PinKey(e, pin), e.pinNodes[pin]});
    }
  }
  std::set<int> used;
  for (const Terminal& a : terminals) {
    EXPECT_EQ(a.node == 0, oracle.Grounded(a.key)) << a.key;
    if (a.node > 0) used.insert(a.node);
    for (const Terminal& b : terminals)
      EXPECT_EQ(a.node == b.node, oracle.Connected(a.key, b.key)) << a.key << " " << b.key;
  }
  int expected = 1;
  // The set runs in rising order without repeats, so the k-th number must be k; nodes 1, 2 and 4
  // would fail at 3.
  for (int node : used) EXPECT_EQ(node, expected++);
  // A wire is compared with the pins on its net; one that reaches no collected pin has nothing to
  // be compared with.
  for (const CircuitElement& w : m.elements) {
    if (w.kind != kElementWire) continue;
    for (const Terminal& t : terminals)
      if (oracle.Connected(ConnectivityOracle::WireKey(w), t.key)) {
        EXPECT_EQ(w.wireNode, t.node);
      }
  }
}

class NodeNumbering : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override { ResetAllState(); }
  test::RecordingUi ui;
  FixtureLibrary lib;
};

struct FixtureCase {
  const char* name;
  std::function<void(Schematic&, const FixtureLibrary&)> build;
  int expectedNodes;  // highest node number
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

// The expected counts leave out ground's node 0 and follow from the resistor's pins at (0, 0) and
// (4, 0) before turning.
const FixtureCase kFixtures[] = {
    {"CrossingWiresAreNotJoined",
     [](Schematic& s, const FixtureLibrary& l) {
       // Eight pins, of which each wire joins two: 2 nets and 4 free ends make 6. A joint at (5,
       // 5) would leave 5.
       s.Wire(0, 5, 10, 5);
       s.Wire(5, 0, 5, 10);
       s.Part(*l.resistor, "R1", -4, 5);   // pin 1 on the left end of the first wire
       s.Part(*l.resistor, "R2", 10, 5);   // pin 0 on its right end
       s.Part(*l.resistor, "R3", 5, -4, 1);  // turned: pins at (5,-4) and (5,0)
       s.Part(*l.resistor, "R4", 5, 10, 1);
     },
     6},
    {"TJunctionOfThreeWiresIsOneNode",
     [](Schematic& s, const FixtureLibrary& l) {
       s.Wire(0, 5, 5, 5);
       s.Wire(5, 5, 10, 5);
       s.Wire(5, 5, 5, 10);
       s.Part(*l.resistor, "R1", -4, 5);
       s.Part(*l.resistor, "R2", 10, 5);
       s.Part(*l.resistor, "R3", 5, 10, 1);
     },
     4},
    {"PinsOnWireEndsAndPinsTouchingPins",
     [](Schematic& s, const FixtureLibrary& l) {
       s.Part(*l.resistor, "R1", 0, 0);
       s.Part(*l.resistor, "R2", 4, 0);  // touches R1's pin 1 without a wire
       s.Wire(8, 0, 8, 6);
       s.Part(*l.resistor, "R3", 8, 6);
     },
     4},
    {"GroundMakesTheWholeNetZeroWithoutGaps",
     [](Schematic& s, const FixtureLibrary& l) {
       // Ground takes the net between R1 and R2 to 0; the free ends of R1 and R2 and both ends of
       // R3 then get 1 to 4.
       s.Part(*l.resistor, "R1", 0, 0);
       s.Wire(4, 0, 10, 0);
       s.Wire(10, 0, 10, 4);
       s.Part(*l.resistor, "R2", 10, 4);
       s.Part(*l.ground, "", 10, 4);  // on a net joined earlier by two wires
       s.Part(*l.resistor, "R3", 20, 20);
     },
     4},
    {"JumperJoinsItsPins",
     [](Schematic& s, const FixtureLibrary& l) {
       s.Part(*l.resistor, "R1", 0, 0);
       s.Part(*l.jumper, "", 4, 0);
       s.Part(*l.resistor, "R2", 6, 0);
     },
     3},
    {"TiesWithTheSameNameJoinAcrossPages",
     [](Schematic& s, const FixtureLibrary& l) {
       // The net of the two BUS ties holds pin 1 of R1 and of R2; with their two other pins that
       // makes 3. OTHER sits on pin 0 of R2 and adds no net.
       s.Part(*l.resistor, "R1", 0, 0);
       s.Part(*l.tie, "BUS", 4, 0);
       s.Part(*l.resistor, "R2", 0, 0, 0, 1);
       s.Part(*l.tie, "bus", 4, 0, 0, 1);
       s.Part(*l.tie, "OTHER", 0, 0, 0, 1);
     },
     3},
    {"NodeNamesJoinAcrossPagesButNotFromEmptySpace",
     [](Schematic& s, const FixtureLibrary& l) {
       // OUT joins the pins at (4, 0) of both pages, which gives 3 nets for R1 and R2; R3 and R4
       // keep 2 each, so 7.
       s.Part(*l.resistor, "R1", 0, 0);
       s.Text("OUT", 4, 0);
       s.Part(*l.resistor, "R2", 0, 0, 0, 1);
       s.Text("out", 4, 0, 1);
       s.Part(*l.resistor, "R3", 20, 0);
       s.Text("IN", 30, 30);  // lies on nothing
       s.Part(*l.resistor, "R4", 20, 10);
       s.Text("IN", 24, 10);
     },
     7},
    {"DotTieTextJoinsAPinOfTheListedParts",
     [](Schematic& s, const FixtureLibrary& l) {
       // Six pins, with pin 0 of R1 and R3 joined, make 5. The text acts through its words, so it
       // need not lie on a pin or wire.
       s.Part(*l.resistor, "R1", 0, 0);
       s.Part(*l.resistor, "R2", 0, 10);
       s.Part(*l.resistor, "R3", 0, 20);
       s.Text(".tie Resistor Plus R1 R3", 50, 50);
     },
     5},
    {"HiddenPinJoinsTheNamedNode",
     [](Schematic& s, const FixtureLibrary& l) {
       s.Part(*l.macro, "X1", 0, 0);
       s.Part(*l.resistor, "R1", 10, 0);
       s.Text("VDD", 14, 0);
       s.Wire(4, 0, 10, 0);
     },
     3},
    {"RotatedAndMirroredPins",
     [](Schematic& s, const FixtureLibrary& l) {
       // Rotation 5 is one quarter turn plus the mirror bit. The base, at (-2, 1) in the
       // definition, turns to (-1, -2), is mirrored to (-1, 2) and lands on (9, 12).
       s.Part(*l.npn, "Q1", 10, 10, 5);
       s.Part(*l.resistor, "R1", 10, 6, 1);   // R1 pin 1 on Q1's collector (10,10)
       s.Part(*l.resistor, "R2", 5, 12);      // R2 pin 1 on the base (9,12)
       s.Part(*l.ground, "", 8, 10);          // on the emitter
     },
     4},
};

class NodeNumberingFixtures : public NodeNumbering,
                              public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(NodeNumberingFixtures, AgreesWithUnionFind) {
  Schematic s;
  GetParam().build(s, lib);
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  ExpectNumberingAgreesWithOracle(s.model);
  int highest = 0;
  for (const CircuitElement& e : s.model.elements)
    for (int n : e.pinNodes) highest = std::max(highest, n);
  // The hand-counted number catches a mistake that the numbering and the oracle might share.
  EXPECT_EQ(highest, GetParam().expectedNodes);
  EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Rules, NodeNumberingFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeNumbering, MissingHiddenNodeGivesGroundAndIsRecorded) {
  Schematic s;
  CircuitElement& x1 = s.Part(*lib.macro, "X1", 0, 0);
  s.Text("VDD", 40, 40);  // names the node but lies on nothing
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  EXPECT_EQ(x1.pinNodes[2], 0);
  EXPECT_EQ(s.model.unresolvedHiddenPart, &x1);
  EXPECT_EQ(s.model.unresolvedHiddenName, "VDD");
  s.Text("VDD", 4, 0);
  // The second VDD lies on pin 1 of X1, so numbering again must replace the 0 and clear the record
  // of the failed search.
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  EXPECT_EQ(x1.pinNodes[2], x1.pinNodes[1]);
  EXPECT_EQ(s.model.unresolvedHiddenPart, nullptr);
}

TEST_F(NodeNumbering, WireEndOnTheMiddleOfAnotherWireIsNotAJoint) {
  // The editor's wire clean-up splits wires at such points; numbering joins ends only.
  Schematic s;
  s.Wire(0, 5, 10, 5);
  s.Wire(5, 5, 5, 10);
  CircuitElement& r1 = s.Part(*lib.resistor, "R1", -4, 5);
  CircuitElement& r2 = s.Part(*lib.resistor, "R2", 5, 10, 1);
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  // R1 hangs on the first wire's end (0, 5) and R2 on the second's (5, 10), so equal numbers would
  // mean a joint at (5, 5).
  EXPECT_NE(r1.pinNodes[1], r2.pinNodes[0]);
}

TEST_F(NodeNumbering, ElementsOfOtherOriginsAndTextPagesAreLeftOut) {
  Schematic s;
  s.model.pages[1].type = kPageText;
  CircuitElement& r1 = s.Part(*lib.resistor, "R1", 0, 0);
  // It touches R1's pin 1 and would share node 2 but for its origin.
  CircuitElement& inserted = s.Part(*lib.resistor, "R2", 4, 0);
  inserted.origin = 2;
  CircuitElement& onText = s.Part(*lib.resistor, "R3", 0, 0, 0, 1);
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  EXPECT_EQ(r1.pinNodes, (std::vector<int>{1, 2}));
  EXPECT_TRUE(inserted.pinNodes.empty());
  EXPECT_TRUE(onText.pinNodes.empty());
}

TEST_F(NodeNumbering, JunctionTableMarksDotsAndNames) {
  Schematic s;
  s.Wire(0, 0, 4, 0);
  s.Wire(4, 0, 8, 0);
  s.Wire(4, 0, 4, 4);
  s.Part(*lib.resistor, "R1", 8, 0);
  GridTextRecord& name = s.Text("A", 8, 0);
  GridTextRecord& loose = s.Text("B", 50, 50);
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  int dots = 0, names = 0;
  // Three wire ends meet at (4, 0), which earns the one dot; the loose text B yields no name entry
  // and gets node -1.
  for (const NodeJunctionEntry& j : s.model.junctions) {
    if (j.mark == kJunctionDot) {
      ++dots;
      EXPECT_EQ(GridPoint(j.x, j.y), GridPoint(4, 0));
    }
    if (j.mark == kJunctionNodeName) ++names;
  }
  EXPECT_EQ(dots, 1);
  EXPECT_EQ(names, 1);
  EXPECT_EQ(name.nodeNumber, 1);
  EXPECT_EQ(loose.nodeNumber, -1);
  EXPECT_EQ(s.model.nodeLabels[1].named, 1);
}

TEST_F(NodeNumbering, DigitalPinsOnAnAnalogNodeShareOneInterfaceEntry) {
  Schematic s;
  s.Part(*lib.resistor, "R1", 0, 0);
  s.Part(*lib.buffer, "U1", 4, 0);  // input pin on R1's node 2
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  const int node = 2;
  // Searched afresh at each call, because numbering again may rebuild nodeLabels and leave older
  // pointers dangling.
  auto interfaces = [&] {
    std::vector<const NodeLabelEntry*> found;
    for (const NodeLabelEntry& e : s.model.nodeLabels)
      if (e.interface != kInterfaceNone && e.node == node) found.push_back(&e);
    return found;
  };
  ASSERT_EQ(interfaces().size(), 1u);
  std::string text = "2";
  AppendInterfaceSuffix(text, interfaces()[0]->interface);
  EXPECT_EQ(text, "2$ATOD");
  EXPECT_EQ(s.model.nodeLabels[node].kind, kNodeLabelAnalog);

  s.Part(*lib.buffer, "U2", 1, 0);  // its output pin (4,0) drives the same node
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  // One entry still serves both buffers, and the driving output sets its direction: the suffix
  // turns from ATOD to DTOA.
  ASSERT_EQ(interfaces().size(), 1u);
  text = "2";
  AppendInterfaceSuffix(text, interfaces()[0]->interface);
  EXPECT_EQ(text, "2$DTOA");
}

TEST_F(NodeNumbering, LabelOffsetsSurviveRenumbering) {
  Schematic s;
  s.Part(*lib.resistor, "R1", 0, 0);
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  s.model.nodeLabels[2].offsetX = 5;
  s.model.nodeLabels[2].offsetY = -3;
  s.Part(*lib.resistor, "R0", -10, -10);  // new nodes come after; R1's labels keep place
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  // The entry is looked up by its place, (4, 0); without this flag the test would pass if no entry
  // lay there.
  bool found = false;
  for (const NodeLabelEntry& e : s.model.nodeLabels)
    if (e.sequence && e.x == 4 && e.y == 0) {
      EXPECT_EQ(e.offsetX, 5);
      EXPECT_EQ(e.offsetY, -3);
      found = true;
    }
  EXPECT_TRUE(found);
}

TEST_F(NodeNumbering, RenumberRespectsNodeRecalcAndForce) {
  Schematic s;
  s.Part(*lib.resistor, "R1", 0, 0);
  CircuitGlobals().nodeRecalc = 1;  // a large circuit for this limit
  // Above the limit an unforced call numbers nothing and leaves renumberNeeded set, so the work
  // stays pending.
  ASSERT_EQ(RenumberNodesIfDirty(s.model, false), kMsgOk);
  EXPECT_EQ(s.model.nodeCount, 0);
  EXPECT_TRUE(s.model.renumberNeeded);
  ASSERT_EQ(RenumberNodesIfDirty(s.model, true), kMsgOk);
  EXPECT_EQ(s.model.nodeCount, 2);
  EXPECT_FALSE(s.model.renumberNeeded);

  s.model.renumberNeeded = true;  // an edit
  s.model.viewFlags = kViewNodeNumbers;
  // Node numbers are on view here, so the same unforced call ends with valid numbers despite the
  // limit.
  ASSERT_EQ(RenumberNodesIfDirty(s.model, false), kMsgOk);
  EXPECT_EQ(s.model.nodeCount, 2);

  s.model.renumberNeeded = true;
  s.model.viewFlags = 0;
  ASSERT_EQ(RenumberNodesIfDirty(s.model, false), kMsgOk);
  EXPECT_EQ(s.model.nodeCount, 0);  // discarded until the next forced numbering
}

TEST_F(NodeNumbering, DocumentWithoutViewIsLeftAlone) {
  Schematic s;
  s.model.hasView = false;
  s.Part(*lib.resistor, "R1", 0, 0);
  // Even a forced call does nothing without a view, unless the document was loaded for look-up, as
  // the second half shows.
  ASSERT_EQ(RenumberNodesIfDirty(s.model, true), kMsgOk);
  EXPECT_EQ(s.model.nodeCount, 0);
  s.model.loadedForLookup = true;
  ASSERT_EQ(RenumberNodesIfDirty(s.model, true), kMsgOk);
  EXPECT_EQ(s.model.nodeCount, 2);
}

TEST_F(NodeNumbering, PendingWireCleanupRunsFirst) {
  Schematic s;
  s.Part(*lib.resistor, "R1", 0, 0);
  s.model.renumberNeeded = false;
  // A request of 3 reaches the callback as a full clean-up and must be back at 0 afterwards, so
  // that it isn't left pending.
  s.model.wireCleanupRequest = 3;
  bool full = false;
  s.model.wireCleanup = [&](CircuitModel&, bool f) { full = f; };
  ASSERT_EQ(RenumberNodesIfDirty(s.model, true), kMsgOk);
  EXPECT_TRUE(full);
  EXPECT_EQ(s.model.wireCleanupRequest, 0);
  EXPECT_EQ(s.model.nodeCount, 2);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(NodeNumbering, NumbersStayFixedWhileAnAnalysisRuns) {
  Schematic s;
  s.Part(*lib.resistor, "R1", 0, 0);
  ASSERT_EQ(RenumberNodesIfDirty(s.model, true), kMsgOk);
  s.Part(*lib.resistor, "R2", 10, 0);
  s.model.renumberNeeded = true;
  // Kind 0 counts as a running analysis, so 0 can't be used to mean that none is active.
  CurrentAnalysis().g_analysisKind = 0;
  ASSERT_EQ(RenumberNodesIfDirty(s.model, false), kMsgOk);
  EXPECT_EQ(s.model.nodeCount, 2);  // neither renumbered nor discarded
  EXPECT_TRUE(s.model.renumberNeeded);
  // Force overrides the running analysis, and R2's two pins bring the count to 4.
  ASSERT_EQ(RenumberNodesIfDirty(s.model, true), kMsgOk);
  EXPECT_EQ(s.model.nodeCount, 4);
}

TEST_F(NodeNumbering, ShowsItsProgressInTheStatusBar) {
  Schematic s;
  s.Part(*lib.resistor, "R1", 0, 0);
  ASSERT_EQ(NumberNodes(s.model), kMsgOk);
  ASSERT_EQ(ui.statusTexts.size(), 2u);
  EXPECT_EQ(ui.statusTexts[0], "Processing nodes.");
  EXPECT_EQ(ui.statusTexts[1], "");
}

}  // namespace
}  // namespace qv
