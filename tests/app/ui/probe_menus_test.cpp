// The Probe, Vertical and Horizontal menus through the main window: the example schematic
// opened as a user opens it, Probe Transient or Probe AC from the Analysis menu, the menu
// items triggered, clicks on the drawing, the dialogs answered; the plotted curves
// compared with the closed forms of the RC circuit (RC = 100 us).
#include <QMenuBar>
#include <cmath>

#include "analysis/ui/expression_edit.h"
#include "analysis/ui/limits_grid.h"
#include "analysis/ui/limits_window.h"
#include "platform/control_ids.h"
#include "app/run_entry.h"
#include "app/ui/analysis_modes.h"
#include "app/ui/document_views.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "editor/ui/text_edit_window.h"
#include "platform/small_dialogs.h"
#include "plot/g2d_doc.h"
#include "plot/probe_commands.h"
#include "plot/probe_curves.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/plot_properties_sheet.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/qt_input.h"
#include "tests/platform/x_event_sync.h"
#include "tests/plot/ui/property_sheet_pages.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

constexpr double kRc = 100e-6;

class ProbeMenusTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (int kind = 0; kind < 3; ++kind) Probe().settings[static_cast<std::size_t>(kind)] = DefaultProbeSettings(kind);
  }
  CCirView* OpenExample(const std::string& batteryValue = "") {
    const fs::path path = home.path() / "rc_schematic.cir";
    std::ofstream(path, std::ios::binary) << ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
    BoxAnswerer answer(1);
    CDoc* document = Open(path);
    CCirView* view = SchematicViewOf(document);
    if (!view) return nullptr;
    if (!batteryValue.empty())
      for (CircuitElement& e : view->Doc().circuit.elements)
        if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == "V1")
          SetAttributeValue(view->Doc().circuit, e, kAttrValue, batteryValue);
    view->Frame()->showMaximized();
    QApplication::processEvents();
    return view;
  }
  void Click(CCirView& view, GridPoint world, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(view.Area(), Qt::LeftButton, keys, view.WorldToClient(world, view.ActivePane()));
    QApplication::processEvents();
  }
  // The menu of the main window's menu bar with the title (without "&").
  QMenu* BarMenu(const QString& title) {
    for (QAction* action : window->Frame()->menuBar()->actions())
      if (action->menu() && action->text().remove('&') == title) return action->menu();
    return nullptr;
  }
  // The item of the three probe menus with the id, its state refreshed as opening shows it.
  QAction* Item(int id) {
    for (const char* title : {"Probe", "Vertical", "Horizontal"}) {
      QMenu* menu = BarMenu(title);
      if (!menu) continue;
      emit menu->aboutToShow();
      std::vector<QMenu*> menus{menu};
      for (std::size_t i = 0; i < menus.size(); ++i)
        for (QAction* action : menus[i]->actions()) {
          if (action->menu()) menus.push_back(action->menu());
          else if (action->data().toInt() == id) return action;
        }
    }
    return nullptr;
  }
  void Trigger(int id) {
    QAction* action = Item(id);
    ASSERT_NE(action, nullptr) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
    QApplication::processEvents();
  }
  static std::vector<double> Values(const CG2DDoc& a, int panel, int axis = 1) {
    std::vector<double> values;
    for (int i = 0; i < a.BranchPointCount(panel, 0); ++i) values.push_back(a.BranchPointValue(panel, 0, axis, i));
    return values;
  }
  static double Charged(double t) { return 1.0 - std::exp(-t / kRc); }
};

TEST_F(ProbeMenusTest, MenusComeWithProbeModeAndGoWithIt) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(BarMenu("Probe"), nullptr);
  window->Command(kProbeTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  ASSERT_NE(BarMenu("Probe"), nullptr);
  ASSERT_NE(BarMenu("Vertical"), nullptr);
  ASSERT_NE(BarMenu("Horizontal"), nullptr);
  // The defaults: many curves, V and I only, plot group 1, Voltage vs. Time, linear.
  for (int id : {kProbeManyCurves, kProbeSaveVandI, kProbePlotGroupFirst, kProbeTransientVoltage, 16031, kProbeYLinear})
    EXPECT_TRUE(Item(id) && Item(id)->isChecked()) << id;
  EXPECT_FALSE(Item(kProbeDeleteCurvesCommand)->isEnabled()) << "no curves yet";
  // A V and I only file cannot give energy; Current can be plotted.
  EXPECT_FALSE(Item(16010)->isEnabled());
  EXPECT_TRUE(Item(kProbeTransientCurrent)->isEnabled());
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) {
    QMenu* vertical = BarMenu("Vertical");
    vertical->popup(window->Frame()->mapToGlobal(QPoint(200, 40)));
    QApplication::processEvents();
    vertical->grab().save(QString(shots) + "/probe_vertical_menu.png");
    vertical->hide();
  }
  window->Command(cmd::kExitAnalysis);
  EXPECT_EQ(BarMenu("Probe"), nullptr);
  EXPECT_EQ(BarMenu("Vertical"), nullptr);
}

TEST_F(ProbeMenusTest, VerticalItemsChooseWhatAClickPlots) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  window->Command(kProbeTransient);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  Click(*view, kOutWire);
  ASSERT_EQ(a.PanelCount(), 1);
  const std::vector<double> time = Values(a, 0, 0), out = Values(a, 0);
  Trigger(kProbeTransientCurrent);
  Click(*view, kResistor);
  ASSERT_EQ(Probe().curves.size(), 2u);
  EXPECT_EQ(Probe().curves[1].yExpression, "I(R1)");
  const std::vector<double> current = Values(a, 1);
  ASSERT_EQ(current.size(), time.size());
  for (std::size_t i = 0; i < time.size(); ++i) EXPECT_NEAR(current[i], (1.0 - Charged(time[i])) / 1e3, 2e-6) << time[i];
  // The current (at most 1 mA) is drawn on an axis of its own, scaled to it, not on the
  // volts' axis where it would lie flat along zero.
  CG2DView* plot = AnalysisViewOf(a);
  ASSERT_TRUE(plot);
  plot->repaint();
  const PlotPanel& amps = a.Panel(1);
  EXPECT_TRUE(amps.layout.yScaleShown) << "the current has a scale of its own";
  EXPECT_LE(amps.high[kAxisY], 2e-3) << amps.low[kAxisY] << " .. " << amps.high[kAxisY];
  EXPECT_GE(amps.high[kAxisY], 0.9e-3);
  EXPECT_GE(a.Panel(0).high[kAxisY], 0.9);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) window->Frame()->grab().save(QString(shots) + "/probe_current_axis.png");

  // Space (the Voltage/Current toggle) goes back to Voltage.
  RunProbeStep(a, [&] { return OnProbeCommand(a, 0, kProbeToggleVoltageCurrent); });
  EXPECT_EQ(Probe().settings[0].yItem, kProbeTransientVoltage);

  // Delete Curves: the list of Y expressions; the first chosen goes.
  WhenModalShows([](QWidget* dialog) {
    auto* list = dynamic_cast<CSelectListDlg*>(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle().toStdString(), "Delete Probe plot");
    auto* box = list->findChild<QListWidget*>();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->item(0)->text().toStdString(), "V(OUT)");
    box->item(0)->setSelected(true);
    list->DispatchCommand(kIdOk);
  });
  Trigger(kProbeDeleteCurvesCommand);
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "I(R1)");
  ASSERT_EQ(a.PanelCount(), 1);
  EXPECT_EQ(Values(a, 0), current);

  // Delete All Curves empties the plot.
  Trigger(kProbeDeleteAllCommand);
  EXPECT_TRUE(Probe().curves.empty());
  EXPECT_EQ(a.PanelCount(), 0);
  window->Command(cmd::kExitAnalysis);
}

TEST_F(ProbeMenusTest, OneCurveModeReplacesAndCtrlAdds) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  window->Command(kProbeTransient);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  Trigger(kProbeOneCurve);
  Click(*view, kOutWire);
  Click(*view, kResistor);
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "V(R1)");
  Click(*view, kOutWire, Qt::ControlModifier);
  ASSERT_EQ(Probe().curves.size(), 2u);
  EXPECT_EQ(a.PanelCount(), 2);
  Trigger(kProbeManyCurves);
  window->Command(cmd::kExitAnalysis);
}

TEST_F(ProbeMenusTest, PowerItemAsksWhichPowerAndPlotsIt) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  window->Command(kProbeTransient);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  // Power needs the whole data file: Save All makes a new run first.
  EXPECT_FALSE(Item(16011)->isEnabled());
  Trigger(kProbeSaveAll);
  EXPECT_EQ(Probe().fileSaveKind[0], 2);
  Trigger(16011);
  std::string caption;
  std::vector<std::string> rows;
  WhenModalShows([&](QWidget* dialog) {
    auto* list = dynamic_cast<CSelectListDlg*>(dialog);
    ASSERT_NE(list, nullptr);
    caption = list->windowTitle().toStdString();
    auto* box = list->findChild<QListWidget*>();
    for (int i = 0; i < box->count(); ++i) rows.push_back(box->item(i)->text().toStdString());
    box->clearSelection();
    box->item(0)->setSelected(true);
    list->DispatchCommand(kIdOk);
  });
  Click(*view, kResistor);
  EXPECT_EQ(caption, "Power Vertical");
  EXPECT_EQ(rows, (std::vector<std::string>{"PD(R1)", "PG(R1)"})) << "a resistor stores no energy";
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "PD(R1)");
  ASSERT_EQ(a.PanelCount(), 1);
  // What R1 dissipates: (1 - V(OUT))^2 / 1K.
  const std::vector<double> time = Values(a, 0, 0), power = Values(a, 0);
  ASSERT_GT(time.size(), 10u);
  for (std::size_t i = 0; i < time.size(); ++i) {
    const double drop = 1.0 - Charged(time[i]);
    EXPECT_NEAR(power[i], drop * drop / 1e3, 3e-6) << time[i];
  }
  Trigger(kProbeTransientVoltage);
  Trigger(kProbeSaveVandI);
  EXPECT_EQ(Probe().fileSaveKind[0], 1);
  window->Command(cmd::kExitAnalysis);
}

TEST_F(ProbeMenusTest, AddCurvePlotsATypedExpressionAndAsksAgainWhenItFails) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  window->Command(kProbeTransient);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  int shown = 0;
  std::string secondText;
  // The first text does not compile; the dialog comes back with it, then a good one.
  std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
    auto* edit = dialog->findChild<CExpressionEdit*>();
    if (!edit) {  // the error's message box: answered below, the dialog comes after it
      WhenModalShows(answer);
      return;
    }
    ++shown;
    if (shown == 1) {
      edit->SetText("V(OUT");
    } else {
      secondText = edit->Text();
      edit->SetText("2*V(OUT)");
    }
    static_cast<CDialog2*>(dialog)->DispatchCommand(kIdOk);
    if (shown == 1) WhenModalShows(answer);
  };
  WhenModalShows(answer);
  {
    BoxAnswerer error(1);
    Trigger(kProbeAddCurveCommand);
    EXPECT_GE(error.count, 1) << "the bad expression is reported";
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(secondText, "V(OUT");
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "2*V(OUT)");
  ASSERT_EQ(a.PanelCount(), 1);
  const std::vector<double> time = Values(a, 0, 0), twice = Values(a, 0);
  for (std::size_t i = 0; i < time.size(); ++i) EXPECT_NEAR(twice[i], 2 * Charged(time[i]), 4e-3) << time[i];
  window->Command(cmd::kExitAnalysis);
}

// The Properties sheet of probe mode (F10 on the plot): a clicked curve's X and Y
// expressions typed over in the Plot page's fields; a text that does not compile is not
// taken (the field shows the curve's again); OK plots the typed curve from the run's data.
TEST_F(ProbeMenusTest, PropertiesSheetTakesTypedCurveExpressions) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  window->Command(kProbeTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  Click(*view, kOutWire);
  ASSERT_EQ(Probe().curves.size(), 1u);
  ASSERT_EQ(a.PanelCount(), 1);
  bool shown = false;
  std::string afterFault;
  int faults = 0;
  WhenModalShows([&](QWidget* dialog) {
    auto* sheet = dynamic_cast<CG2DPropSheet*>(dialog);
    ASSERT_TRUE(sheet);
    shown = true;
    CPropertyPage2* page = test::ShownSheetPage(sheet, "Plot");
    ASSERT_TRUE(page);
    auto* x = FindControlAs<QLineEdit>(page, 20207);
    auto* y = FindControlAs<QLineEdit>(page, 20208);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->text().toStdString(), "T");
    EXPECT_EQ(y->text().toStdString(), "V(OUT)");
    const auto typeOver = [](QLineEdit* edit, const char* text) {
      test::FocusForInput(edit);
      test::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
      test::TypeText(edit, text);
      test::PressKey(edit, Qt::Key_Tab);
    };
    {
      BoxAnswerer error(1);
      typeOver(y, "V(OUT");
      test::ProcessEventsUntil([&] { return error.count >= 1; }, 60000);
      faults = error.count;
    }
    afterFault = y->text().toStdString();
    typeOver(y, "2*V(OUT)");
    typeOver(x, "1000*T");
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
      sheet->grab().save(QString(shots) + "/plot-properties-probe-expressions.png");
    test::FocusForInput(y);
    test::PressKey(y, Qt::Key_Return);  // OK
  });
  CG2DView* plot = AnalysisViewOf(a);
  ASSERT_NE(plot, nullptr);
  // The plot's window brought forward (a click on its title), then F10 in it.
  plot->ActivateFrame();
  window->OnIdle();  // the commands' states follow the window in front, as at idle time
  test::FocusForInput(plot);
  test::PressKey(plot, Qt::Key_F10);
  test::ProcessEventsUntil([&] { return shown && !QApplication::activeModalWidget(); }, 60000);
  ASSERT_TRUE(shown);
  EXPECT_GE(faults, 1) << "the unfinished expression is reported";
  EXPECT_EQ(afterFault, "V(OUT)") << "and not taken";
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "2*V(OUT)");
  EXPECT_EQ(Probe().curves[0].xExpression, "1000*T");
  ASSERT_EQ(a.PanelCount(), 1);
  EXPECT_EQ(a.Panel(0).yText, "2*V(OUT)");
  // X is the time in milliseconds, Y twice the capacitor's charging curve.
  const std::vector<double> ms = Values(a, 0, 0), twice = Values(a, 0);
  ASSERT_GT(ms.size(), 10u);
  EXPECT_GT(ms.back(), 0.2) << "milliseconds, not seconds";
  for (std::size_t i = 0; i < ms.size(); ++i) EXPECT_NEAR(twice[i], 2 * Charged(ms[i] / 1000), 4e-3) << ms[i];
  window->Command(cmd::kExitAnalysis);
}

// A typed curve the run cannot plot (a node the circuit does not have): OK reports it and
// the curves stay as they were, still plotted.
TEST_F(ProbeMenusTest, PropertiesSheetKeepsTheCurvesWhenATypedOneCannotBePlotted) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  window->Command(kProbeTransient);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  Click(*view, kOutWire);
  ASSERT_EQ(Probe().curves.size(), 1u);
  const std::vector<double> before = Values(a, 0);
  bool shown = false;
  int reported = 0;
  WhenModalShows([&](QWidget* dialog) {
    auto* sheet = dynamic_cast<CG2DPropSheet*>(dialog);
    ASSERT_TRUE(sheet);
    shown = true;
    CPropertyPage2* page = test::ShownSheetPage(sheet, "Plot");
    auto* y = FindControlAs<QLineEdit>(page, 20208);
    ASSERT_TRUE(y);
    test::FocusForInput(y);
    test::PressKey(y, Qt::Key_A, Qt::ControlModifier);
    test::TypeText(y, "V(NOSUCH)");
    BoxAnswerer error(1);
    test::PressKey(y, Qt::Key_Return);  // OK
    test::ProcessEventsUntil([&] { return !sheet->isVisible(); }, 60000);
    reported = error.count;
  });
  CG2DView* plot = AnalysisViewOf(a);
  ASSERT_NE(plot, nullptr);
  plot->ActivateFrame();
  window->OnIdle();
  test::FocusForInput(plot);
  test::PressKey(plot, Qt::Key_F10);
  test::ProcessEventsUntil([&] { return shown && !QApplication::activeModalWidget(); }, 60000);
  ASSERT_TRUE(shown);
  EXPECT_GE(reported, 1) << "the unknown node is reported";
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "V(OUT)");
  ASSERT_EQ(a.PanelCount(), 1);
  EXPECT_EQ(a.Panel(0).yText, "V(OUT)");
  EXPECT_EQ(Values(a, 0), before) << "the curve is plotted as it was";
  window->Command(cmd::kExitAnalysis);
}

// Probe AC with the Vertical function Phase: PH(V(OUT)) = -atan(2 pi f RC) in degrees.
TEST_F(ProbeMenusTest, AcFunctionsWrapTheClickedVariable) {
  CCirView* view = OpenExample("1 AC 1");
  ASSERT_NE(view, nullptr);
  window->Command(kProbeAc);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 1);
  CG2DDoc& a = AnalysisDocumentOf(view->Doc());
  EXPECT_TRUE(Item(kProbeFunctionDb)->isChecked());
  Trigger(kProbeFunctionFirst + 2);  // Phase
  Click(*view, kOutWire);
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "PH(V(OUT))");
  EXPECT_EQ(Probe().curves[0].xExpression, "F");
  ASSERT_EQ(a.PanelCount(), 1);
  const std::vector<double> f = Values(a, 0, 0), phase = Values(a, 0);
  ASSERT_GT(f.size(), 5u);
  for (std::size_t i = 0; i < f.size(); ++i)
    EXPECT_NEAR(phase[i], -std::atan(2 * M_PI * f[i] * kRc) * 180 / M_PI, 0.01) << f[i];
  Trigger(kProbeFunctionDb);
  window->Command(cmd::kExitAnalysis);
}

// Probe Transient of a SPICE text: a click on a node's name in a statement plots that
// node's voltage; a click on a statement's name plots the part.
TEST_F(ProbeMenusTest, ClicksInTheSpiceTextPlotNodesAndParts) {
  CDoc* document = Open(WriteCircuit("rc.ckt"));
  ASSERT_NE(document, nullptr);
  CTxtView* view = TextViewOf(document);
  ASSERT_NE(view, nullptr);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  window->Command(kProbeTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CG2DDoc& a = AnalysisDocumentOf(*static_cast<CCTDoc*>(document));
  CTxtEditWnd* text = view->ActiveEditor();
  ASSERT_NE(text, nullptr);
  text->Editor().ScrollToLine(0);
  QApplication::processEvents();
  // The cell of a line and column of the text (the window shows it from its top).
  auto click = [&](int line, int column) {
    const int top = text->Editor().GetTopLine();
    const QPoint at((column - text->Editor().HScroll()) * text->CharWidth() + text->CharWidth() / 2,
                    (line - top) * text->LineHeight() + text->LineHeight() / 2);
    QTest::mouseClick(text, Qt::LeftButton, {}, at);
    QApplication::processEvents();
  };
  click(2, 7);  // "R1 IN OUT 1K": OUT
  ASSERT_EQ(Probe().curves.size(), 1u);
  EXPECT_EQ(Probe().curves[0].yExpression, "V(OUT)");
  ASSERT_EQ(a.PanelCount(), 1);
  const std::vector<double> time = Values(a, 0, 0), out = Values(a, 0);
  ASSERT_GT(time.size(), 10u);
  // The pulse rises in 1 us, then V(OUT) charges with RC = 100 us.
  for (std::size_t i = 0; i < time.size(); ++i) {
    if (time[i] > 20e-6) {
      EXPECT_NEAR(out[i], Charged(time[i] - 0.5e-6), 1e-2) << time[i];
    }
  }
  Trigger(kProbeTransientCurrent);
  click(2, 0);  // the statement's name
  ASSERT_EQ(Probe().curves.size(), 2u);
  EXPECT_EQ(Probe().curves[1].yExpression, "I(R1)");
  Trigger(kProbeTransientVoltage);
  window->Command(cmd::kExitAnalysis);
}

// In probe mode the limits window is the small one: the fields a probe run reads, no
// curve rows, Stepping, Help and Close.
TEST_F(ProbeMenusTest, LimitsWindowOfProbeModeHasNoRows) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  window->Command(kProbeTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  window->Command(16071);
  QApplication::processEvents();
  CAnalysisLimitsDlg* limits = LimitsWindow();
  ASSERT_NE(limits, nullptr);
  EXPECT_TRUE(limits->ProbeTemplate());
  EXPECT_EQ(limits->templateId, 16075);
  EXPECT_EQ(limits->windowTitle().toStdString(), "Transient Analysis Limits");
  auto shown = [&](int id) {
    QWidget* control = FindControl(limits, id);
    return control && control->isVisibleTo(limits);
  };
  EXPECT_TRUE(shown(17131)) << "Time Range";
  EXPECT_TRUE(shown(17132)) << "Maximum Time Step";
  EXPECT_TRUE(shown(17134)) << "Temperature";
  EXPECT_FALSE(shown(17133)) << "Number of Points";
  EXPECT_FALSE(shown(17135)) << "Retrace Runs";
  EXPECT_FALSE(shown(kRunOptionsCombo));
  EXPECT_FALSE(shown(kAutoScaleCheck));
  EXPECT_FALSE(shown(kRunButton));
  EXPECT_TRUE(shown(kSteppingButton));
  EXPECT_TRUE(shown(kIdClose));
  EXPECT_FALSE(shown(kGridHeaderId)) << "no curve rows";
  EXPECT_FALSE(shown(300)) << "no cells";
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) limits->grab().save(QString(shots) + "/probe_limits.png");
  // Close closes it; the analysis goes on.
  static_cast<QPushButton*>(FindControl(limits, kIdClose))->click();
  QApplication::processEvents();
  EXPECT_EQ(LimitsWindow(), nullptr);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, 0);
  window->Command(cmd::kExitAnalysis);
}

}  // namespace
}  // namespace qv::test_ui
