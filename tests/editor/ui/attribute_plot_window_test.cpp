// The characteristic curve of the part attribute dialog (Qt's offscreen platform): the
// Plot button of a diode placed from the schematic window opens the plot window, whose
// curve is the junction law of the diode's model; F9 there opens the small Limits dialog
// of the curve's analysis, whose Plot takes the edited range and whose Default restores
// the curve's own.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <fstream>
#include <set>

#include "analysis/limits_fields.h"
#include "app/ui/attribute_plot_window.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/paths.h"
#include "editor/ui/part_attribute_dialog.h"
#include "plot/g2d_doc.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/thumbnail_window.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

constexpr double kThermalVoltage = 1.380649e-23 * 300.15 / 1.602176634e-19;

class AttributePlotWindowTest : public EditingWindowTest {
 protected:
  void SetUp() override {
    EditingWindowTest::SetUp();
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);  // as installed: library indexes go to the user folder
    Paths().userPaths[kPathLibrary] = QV_PROGRAM_DATA_DIR "/library/";
    view = NewSchematic();
    ASSERT_NE(view, nullptr);
    const std::filesystem::path library = home.path() / "mine.lib";
    std::ofstream(library) << ".MODEL MYDIODE D(IS=1e-12 N=1.5 RS=0)\n"
                           << ".MODEL MYAMP OPA (LEVEL=2 A=1e5 GBW=1e6 PM=60 VOFF=2m)\n"
                           << ".MODEL MYIGBT NIGBT(AGD=5u AREA=10u KP=0.38 TAU=7.1u VT=4.7 WB=90u NB=2e14)\n";
    for (CircuitPage& page : view->Doc().circuit.pages)
      if (page.type != kPageSchematic && page.text) {
        page.text->SetText(".LIB \"" + library.string() + "\"\n");
        break;
      }
  }
  // Places a diode; the action runs on its attribute dialog with MYDIODE chosen.
  void PlaceDiode(const std::function<void(CAttributeDlg&)>& action) {
    PlacementComponent() = Component("Diode");
    ASSERT_NE(PlacementComponent(), nullptr);
    view->SetMode(cirview::kModeComponent);
    bool ran = false;
    WhenModalShows([&](QWidget* dialog) {
      auto* d = dynamic_cast<CAttributeDlg*>(dialog);
      ASSERT_NE(d, nullptr);
      ran = true;
      auto* models = d->findChild<QListWidget*>("ModelList");
      models->setCurrentItem(models->findItems("MYDIODE", Qt::MatchExactly).value(0));
      action(*d);
      d->accept();
    });
    Press(view, {10, 10});
    Release(view, {10, 10});
    view->SetMode(cirview::kModeSelect);
    EXPECT_TRUE(ran);
  }
  CCirView* view = nullptr;
};

TEST_F(AttributePlotWindowTest, PlotDrawsTheDiodeCurveOfTheChosenModel) {
  BoxAnswerer boxes(1);
  bool checked = false;
  PlaceDiode([&](CAttributeDlg& d) {
    auto* curves = d.findChild<QComboBox*>("CurveList");
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->count(), 2);
    EXPECT_EQ(curves->currentText(), "If vs. Vf");
    d.findChild<QPushButton*>("Plot")->click();
    CAttPlotFrameDlg* window = AttributePlotWindowOf(d);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(d.isEnabled()) << "the dialog is enabled again after the run";
    // The window opened beside the dialog, on the side of the screen with more room (as
    // placed; on X the window manager may still add its frame).
    ASSERT_NE(d.screen(), nullptr);
    if (QGuiApplication::platformName() == "offscreen") {
      EXPECT_EQ(window->geometry(), SmallPlotWindowPlacement(d.screen()->availableGeometry(), d.frameGeometry(), 0, 0));
    }
    CG2DDoc& plot = window->Document().Plot();
    ASSERT_EQ(plot.PanelCount(), 1);
    ASSERT_EQ(plot.BranchCount(), 1);
    const int n = plot.BranchPointCount(0, 0);
    EXPECT_GT(n, 400);
    double worst = 0, scale = 0;
    for (int i = 0; i < n; ++i) {
      const double v = plot.BranchPointValue(0, 0, kAxisX, i);
      const double want = 1e-12 * std::expm1(v / (1.5 * kThermalVoltage)) + 1e-12 * v;
      scale = std::max(scale, std::abs(want));
      worst = std::max(worst, std::abs(plot.BranchPointValue(0, 0, kAxisY, i) - want));
    }
    EXPECT_LT(worst / scale, 1e-3);
    // The plot was drawn: the view's picture is not one colour.
    const QImage picture = window->View()->Picture();
    ASSERT_FALSE(picture.isNull());
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
      for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
    checked = true;
  });
  EXPECT_TRUE(checked);
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
}

TEST_F(AttributePlotWindowTest, F9LimitsPlotTheEditedRangeAndDefaultRestoresIt) {
  BoxAnswerer boxes(1);
  PlaceDiode([&](CAttributeDlg& d) {
    d.findChild<QPushButton*>("Plot")->click();
    CAttPlotFrameDlg* window = AttributePlotWindowOf(d);
    ASSERT_NE(window, nullptr);
    CG2DDoc& plot = window->Document().Plot();
    std::string shownRange, plottedRange, restoredRange;
    std::string title;
    WhenModalShows([&](QWidget* limits) {
      title = limits->windowTitle().toStdString();
      auto* range = limits->findChild<QLineEdit*>("Variable 1 Range");
      ASSERT_NE(range, nullptr);
      shownRange = range->text().toStdString();
      range->setText(".8,.5,.01");
      limits->findChild<QPushButton*>("LimitsPlot")->click();
      plottedRange = *plot.limits.Field(kLimitsDc, kDcRange1);
      EXPECT_EQ(plot.BranchPointCount(0, 0), 31);
      limits->findChild<QPushButton*>("LimitsDefault")->click();
      restoredRange = range->text().toStdString();
      limits->findChild<QPushButton*>("LimitsClose")->click();
    });
    QTest::keyClick(window->View(), Qt::Key_F9);
    EXPECT_EQ(title, "DC Analysis Limits");
    EXPECT_EQ(shownRange, ".9,.4,.001");
    EXPECT_EQ(plottedRange, ".8,.5,.01");
    EXPECT_EQ(restoredRange, ".9,.4,.001");
  });
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
}

// A SPICE voltage source needs no model: its typed value is plotted over two periods
// (a sine about 1 V, inside the curve's 0 to 2.5 V scale).
TEST_F(AttributePlotWindowTest, PlotDrawsTheTypedWaveformOfASpiceSource) {
  BoxAnswerer boxes(1);
  PlacementComponent() = Component("Voltage Source");
  ASSERT_NE(PlacementComponent(), nullptr);
  view->SetMode(cirview::kModeComponent);
  bool checked = false;
  WhenModalShows([&](QWidget* dialog) {
    auto* d = dynamic_cast<CAttributeDlg*>(dialog);
    ASSERT_NE(d, nullptr);
    d->findChild<QComboBox*>("AttributeValue")->setEditText("SIN(1 1 1K)");
    auto* curves = d->findChild<QComboBox*>("CurveList");
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(curves->currentText(), "Voltage vs. Time");
    d->findChild<QPushButton*>("Plot")->click();
    CAttPlotFrameDlg* window = AttributePlotWindowOf(*d);
    ASSERT_NE(window, nullptr);
    CG2DDoc& plot = window->Document().Plot();
    ASSERT_EQ(plot.PanelCount(), 1);
    EXPECT_EQ(*plot.limits.Field(kLimitsTransient, kTranTimeRange), "0.002");
    const int n = plot.BranchPointCount(0, 0);
    EXPECT_GT(n, 100);
    double worst = 0;
    for (int i = 0; i < n; ++i) {
      const double t = plot.BranchPointValue(0, 0, kAxisX, i);
      worst = std::max(worst, std::abs(plot.BranchPointValue(0, 0, kAxisY, i) - 1 - std::sin(2 * std::acos(-1.0) * 1e3 * t)));
    }
    EXPECT_LT(worst, 1e-3);
    // With QV_SCREENSHOT_DIR set, the curve window as it shows.
    const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
      QApplication::processEvents();
      window->grab().save(QString::fromUtf8(folder) + "/characteristic-curve.png");
    }
    checked = true;
    d->accept();
  });
  Press(view, {10, 10});
  Release(view, {10, 10});
  view->SetMode(cirview::kModeSelect);
  EXPECT_TRUE(checked);
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
}

// A part of each further family placed from the schematic window, its attribute or model
// set in the dialog and Plot pressed: the plot window shows the curve of the family's test
// circuit, checked against the closed form where the family has one.
TEST_F(AttributePlotWindowTest, PlotShowsTheCurveOfEachFurtherFamily) {
  const double pi = std::acos(-1.0);
  struct Case {
    const char* component;
    const char* attribute;  // the attribute typed (null: a model picked)
    const char* text;       // its text, or the model's name
    const char* curve;
    int panels;
    std::function<double(double x)> expected;  // panel 0 (null: checked by the engine's tests)
  };
  const Case cases[] = {
      {"NFV", "VALUE", "2*T/1U", "Plot", 1, [](double t) { return 2 * t / 1e-6; }},
      {"LFVofV", "LAPLACE", "1/(1+1E-6*S)", "Bode", 2,
       [pi](double f) { return -10 * std::log10(1 + std::pow(2 * pi * f * 1e-6, 2)); }},
      {"Opamp", nullptr, "MYAMP", "Bode Plot", 1,
       [pi](double f) {
         const double p1 = 10, p2 = 1e6 / std::tan(pi - std::atan(1e5) - pi / 3);
         return 100 - 10 * std::log10(1 + f * f / (p1 * p1)) - 10 * std::log10(1 + f * f / (p2 * p2));
       }},
      {"IGBT", nullptr, "MYIGBT", "Ic vs. Vce", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    BoxAnswerer boxes(1);
    PlacementComponent() = Component(c.component);
    ASSERT_NE(PlacementComponent(), nullptr);
    view->SetMode(cirview::kModeComponent);
    bool checked = false;
    WhenModalShows([&](QWidget* dialog) {
      auto* d = dynamic_cast<CAttributeDlg*>(dialog);
      ASSERT_NE(d, nullptr);
      if (c.attribute) {
        auto* list = d->findChild<QListWidget*>("AttributeList");
        const auto rows = list->findItems(QString(c.attribute) + "=", Qt::MatchStartsWith);
        ASSERT_EQ(rows.size(), 1);
        list->setCurrentItem(rows[0]);
        d->findChild<QComboBox*>("AttributeValue")->setEditText(c.text);
      } else {
        auto* models = d->findChild<QListWidget*>("ModelList");
        const auto items = models->findItems(c.text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        models->setCurrentItem(items[0]);
      }
      auto* curves = d->findChild<QComboBox*>("CurveList");
      EXPECT_EQ(curves->currentText().toStdString(), c.curve);
      d->findChild<QPushButton*>("Plot")->click();
      CAttPlotFrameDlg* window = AttributePlotWindowOf(*d);
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(window->isVisible());
      CG2DDoc& plot = window->Document().Plot();
      ASSERT_EQ(plot.PanelCount(), c.panels);
      const int n = plot.BranchPointCount(0, 0);
      EXPECT_GT(n, 20);
      if (c.expected) {
        double worst = 0, scale = 0;
        for (int i = 0; i < n; ++i) {
          const double want = c.expected(plot.BranchPointValue(0, 0, kAxisX, i));
          scale = std::max(scale, std::abs(want));
          worst = std::max(worst, std::abs(plot.BranchPointValue(0, 0, kAxisY, i) - want));
        }
        EXPECT_LT(worst / scale, 1e-3);
      } else {
        // The IGBT: one curve per gate step, the last carrying amperes.
        EXPECT_EQ(plot.BranchCount(), 9);
        const int last = plot.BranchCount() - 1;
        EXPECT_GT(plot.BranchPointValue(0, last, kAxisY, plot.BranchPointCount(0, last) - 1), 1.0);
      }
      checked = true;
      d->accept();
    });
    Press(view, {10, 10 + 12 * static_cast<int>(&c - cases)});
    Release(view, {10, 10 + 12 * static_cast<int>(&c - cases)});
    view->SetMode(cirview::kModeSelect);
    EXPECT_TRUE(checked);
    // The IGBT's sweep may miss its 0 V point when a gate step starts from the previous
    // step's 25 V (a gap the run reports); any other message is a fault.
    for (const std::string& text : boxes.texts)
      EXPECT_TRUE(std::string(c.component) == "IGBT" && text.find("Failed to converge at 1 sweep points (the first at 0)") != std::string::npos)
          << text;
  }
}

}  // namespace
}  // namespace qv::test_ui
