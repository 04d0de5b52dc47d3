// The values a run leaves on its schematic, through the main window: the example
// schematic with its capacitor turned into a second resistor (a divider), a transient
// operating point run with the Analysis menu's commands, the Options menu's value
// switches; node voltages, currents and powers compared with the run's numeric output. A
// label dragged with the mouse keeps its place in the circuit file.
#include <QTest>
#include <cmath>
#include <map>

#include "app/run_value_labels.h"
#include "app/ui/analysis_modes.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_file.h"
#include "core/number_eval.h"
#include "editor/page_renderer.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/value_label_drag.h"
#include "plot/g2d_doc.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

// The numbers of a numeric output file's operating point: "V(node)" from the voltage
// table, and "<row>(<instance>)" from each device table's rows (PD, PG, Ir, ...).
std::map<std::string, double> OperatingPoint(const std::string& path) {
  std::map<std::string, double> values;
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> instances;
  bool voltages = false;
  const auto number = [](const std::string& text) {
    MessageId error = kMsgOk;
    return EvaluateNumberText(text.c_str(), &error);
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (line.rfind("DC Operating Point Voltages", 0) == 0) {
      voltages = true;
      continue;
    }
    if (w.empty()) {
      if (voltages && !values.empty()) voltages = false;
      continue;
    }
    if (voltages && w[0] != "Node" && w[0].find('=') == std::string::npos) {
      for (std::size_t i = 0; i + 1 < w.size(); i += 2) values["V(" + w[i] + ")"] = number(w[i + 1]);
    } else if (w[0] == "Instance:") {
      instances.assign(w.begin() + 1, w.end());
    } else if (!instances.empty() && w.size() == instances.size() + 1) {
      for (std::size_t i = 0; i < instances.size(); ++i) values[w[0] + "(" + instances[i] + ")"] = number(w[i + 1]);
    }
  }
  return values;
}

class RunValueLabelsTest : public MainWindowTest {
 protected:
  CCirView* OpenDivider() {
    std::string text = ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
    const auto replace = [&](const std::string& from, const std::string& to) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    };
    replace("[Comp]\nName=QV Capacitor", "[Comp]\nName=QV Resistor");
    replace("PART,C1", "PART,R2");
    replace("VALUE,100N", "VALUE,3K");
    replace("OPT=0", "OPT=192");  // operating point only
    path = home.path() / "divider.cir";
    std::ofstream(path, std::ios::binary) << text;
    BoxAnswerer answer(1);
    CCirView* view = SchematicViewOf(Open(path));
    if (view) {
      view->Frame()->showMaximized();
      QApplication::processEvents();
    }
    return view;
  }
  const PartValueLabel* LabelOf(const CCirDoc& doc, const std::string& part, int flag) {
    for (const PartValueLabel& l : RunValueLabelsOf(doc).parts)
      if (l.part && GetAttributeValue(l.part, kAttrPart) == part && (l.flags & flag)) return &l;
    return nullptr;
  }
  fs::path path;
};

TEST_F(RunValueLabelsTest, AnOperatingPointShowsTheNumericOutputsValuesOnTheSchematic) {
  CCirView* view = OpenDivider();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  EXPECT_FALSE(Enabled(kShowCurrentCommand)) << "no values before a run";
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  // The switches belong to the schematic's window: the user brings it to the front.
  view->ActivateFrame();
  QApplication::processEvents();
  ASSERT_TRUE(Enabled(kShowCurrentCommand));
  ASSERT_TRUE(Enabled(kShowPowerCommand));
  ASSERT_TRUE(Enabled(kShowNodeVoltagesCommand));

  const std::map<std::string, double> op = OperatingPoint(NumericOutputFileName(doc.PathName(), 0));
  ASSERT_TRUE(op.count("V(OUT)")) << "the numeric output lists the operating point";
  ASSERT_TRUE(op.count("PD(R2)") && op.count("PG(V1)") && op.count("Ir(R1)"));
  // The closed form of the divider: 1 V over 1K + 3K.
  EXPECT_NEAR(op.at("V(OUT)"), 0.75, 1e-3);

  // Node voltages: the node label of OUT holds the numeric output's value.
  window->Command(kShowNodeVoltagesCommand);
  EXPECT_TRUE(doc.circuit.viewFlags & kShowNodeVoltages);
  bool found = false;
  for (int n = 1; n <= doc.circuit.nodeLabelCount; ++n) {
    const NodeLabelEntry& e = doc.circuit.nodeLabels[static_cast<std::size_t>(n)];
    if (e.kind == kNodeLabelUnused || std::abs(e.value - 0.75) > 0.01) continue;
    EXPECT_NEAR(e.value, op.at("V(OUT)"), 1e-3 * std::abs(op.at("V(OUT)")));
    found = true;
  }
  EXPECT_TRUE(found) << "a node label shows V(OUT)";

  // Currents: R1 and R2 are in series (with the battery), so one label shows the common
  // current and the other is suppressed.
  window->Command(kShowCurrentCommand);
  window->Command(kShowPowerCommand);
  EXPECT_TRUE(window->Action(kShowCurrentCommand)->isChecked());
  const PartValueLabel* r1 = LabelOf(doc, "R1", kLabelCurrent);
  const PartValueLabel* r2 = LabelOf(doc, "R2", kLabelCurrent);
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ((r1->flags & kLabelSuppressed) + (r2->flags & kLabelSuppressed), kLabelSuppressed);
  const double current = op.at("Ir(R1)");
  for (const PartValueLabel* l : {r1, r2}) EXPECT_NEAR(std::abs(l->value[0][0]), current, 1e-3 * current);
  // Powers: dissipated in the resistors, generated by the battery.
  const PartValueLabel* p2 = LabelOf(doc, "R2", kLabelPowerDissipated);
  const PartValueLabel* pv = LabelOf(doc, "V1", kLabelPowerGenerated);
  ASSERT_TRUE(p2 && pv);
  EXPECT_NEAR(p2->value[0][0], op.at("PD(R2)"), 1e-3 * op.at("PD(R2)"));
  EXPECT_NEAR(pv->value[1][0], op.at("PG(V1)"), 1e-3 * op.at("PG(V1)"));

  // What the view draws: the current once, and the powers as "pd=" / "pg=" lines.
  const std::vector<ValueLabel>* drawn = DrawnRunValueLabels(doc);
  ASSERT_NE(drawn, nullptr);
  int currents = 0, dissipated = 0, generated = 0;
  for (const ValueLabel& l : *drawn) {
    currents += l.current;
    dissipated += l.text.find("pd=") != std::string::npos;
    generated += l.text.find("pg=") != std::string::npos;
  }
  EXPECT_EQ(currents, 1);
  EXPECT_EQ(dissipated, 2);
  EXPECT_EQ(generated, 1);

  // A drawn label dragged with the mouse keeps its new place, and the circuit file keeps
  // it in its Condition Offsets section.
  {
    const int pane = view->ActivePane();
    const PartValueLabel* moved = p2;
    int index = -1;
    for (std::size_t i = 0; i < drawn->size(); ++i)
      if (RunValueLabelsOf(doc).drawnParts[i] >= 0 &&
          &RunValueLabelsOf(doc).parts[static_cast<std::size_t>(RunValueLabelsOf(doc).drawnParts[i])] == moved)
        index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    const QPoint from = ValueLabelRect(*view, pane, (*drawn)[static_cast<std::size_t>(index)]).center();
    const QPoint to = from + QPoint(40, 24);
    QTest::mousePress(view->Area(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->Area()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->Area(), &move);
    QTest::mouseRelease(view->Area(), Qt::LeftButton, {}, to);
    EXPECT_NE(moved->offset, (GridPoint{0, 0})) << "the label moved";
    ASSERT_EQ(doc.keptSections.size(), 1u);
    EXPECT_EQ(doc.keptSections[0].name, "Condition Offsets");
    ASSERT_EQ(SaveCircuitFileCurrent(doc, path.string()), kMsgOk);
    const std::string saved = ReadFile(path);
    const std::size_t section = saved.find("[Condition Offsets]");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(saved.find("Offset=R2,", section), std::string::npos) << saved.substr(section, 200);
  }

  // The switches go off again; the labels stay for the next time.
  window->Command(kShowPowerCommand);
  window->Command(kShowCurrentCommand);
  EXPECT_FALSE(window->Action(kShowCurrentCommand)->isChecked());
  const std::vector<ValueLabel>* none = DrawnRunValueLabels(doc);
  EXPECT_TRUE(!none || none->empty());
  window->Command(cmd::kExitAnalysis);

  // Closing the schematic drops its labels: a later document at the same address must
  // not show them.
  const CCTDoc* closed = &doc;
  ASSERT_TRUE(HasRunValueLabels(closed));
  view->ActivateFrame();
  QApplication::processEvents();
  {
    BoxAnswerer discard(kButtonNo);  // the run and the switches changed the circuit: not saved
    window->Command(cmd::kFileClose);
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return !g_documentList.Contains(static_cast<CDoc*>(&doc)); }, 60000));
  }
  EXPECT_FALSE(g_documentList.Contains(static_cast<CDoc*>(&doc)));
  EXPECT_FALSE(HasRunValueLabels(closed));
}

}  // namespace
}  // namespace qv::test_ui
