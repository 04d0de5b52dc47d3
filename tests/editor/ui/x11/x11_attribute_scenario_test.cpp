// The part attribute dialog's curve plot, the in-place attribute editor and Make Macro on
// a real X server, with real mouse and key events (xdotool): a diode placed with a click,
// its model picked, Plot clicked; the plot window shows the diode's curve, F9 in it opens
// the small Limits dialog, closed with a click. A double-click on a part's name on the
// drawing opens the in-place editor; the typed name and Return rename the part. Ctrl+M
// makes a macro of the boxed parts, whose window opens. A value typed into the model parameter grid reaches
// the curve plot and the circuit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "core/document_types.h"
#include "app/ui/attribute_plot_window.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "circuit/shape_library.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "editor/attribute_text_edit.h"
#include "editor/box_operations.h"
#include "editor/pin_box_edit.h"
#include "editor/element_geometry.h"
#include "editor/make_macro.h"
#include "editor/part_placement.h"
#include "editor/page_operations.h"
#include "editor/view_coordinates.h"
#include "editor/ui/attribute_text_editor.h"
#include "editor/ui/model_parameter_grid.h"
#include "tests/editor/ui/parameter_grid_field.h"
#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/main_frame.h"
#include "platform/message_box.h"
#include "plot/g2d_doc.h"
#include "plot/ui/g2d_view.h"
#include "tests/support/temp_home.h"
#include "tests/support/x11_session.h"
#include "tests/editor/ui/x11/x11_schematic_actions.h"

namespace qv {
namespace {

using test::WaitFor;
using test::XDo;

class X11AttributeScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::XvfbRunning()) GTEST_SKIP() << "Xvfb is not installed (tools/install-deps installs it)";
    ASSERT_TRUE(test::XdotoolFound()) << "xdotool is not installed (tools/install-deps installs it)";
    ResetAllState();
    InstallEngine();
    AddShapeLibrary(QV_PROGRAM_DATA_DIR "/Standard.shp");
    ComponentLibraries().g_componentLibraries.emplace_back().stamp.path = QV_PROGRAM_DATA_DIR "/Demo.cmp";
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);  // as installed: library indexes go to the user folder
    Paths().userPaths[kPathLibrary] = QV_PROGRAM_DATA_DIR "/library/";
    CDoc* document = NewDocumentOfKind(kWindowSchematic);
    ASSERT_NE(document, nullptr);
    view = SchematicViewOf(document);
    ASSERT_NE(view, nullptr);
    MainWindow::Instance()->Frame()->showMaximized();
    view->Frame()->showMaximized();
    MainWindow::Instance()->Frame()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return view->Area()->isVisible() && view->Area()->width() > 300; }));
    test::SyncWithXServer();
  }
  void TearDown() override {
    if (!test::XvfbRunning()) return;
    EndMainWindow();
    ResetAllState();
  }
  QStringList Global(GridPoint world) const { return test::PointerAt(*view, world); }
  static void ClickOn(QWidget* widget, QRect rect = {}) { test::ClickOnWidget(widget, rect); }
  static void Shot(QWidget* window, const char* name) {
    const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    test::SyncWithXServer();
    const QRect r = window->frameGeometry();
    window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
  }
  // Places a diode with a click; the action runs once inside the attribute dialog's loop
  // when the dialog has the keyboard.
  CircuitElement* PlaceDiode(GridPoint at, const std::function<void(CAttributeDlg&)>& act) {
    PlacementComponent() = FindComponentByNameInLibraries("Diode");
    view->SetMode(cirview::kModeComponent);
    CircuitElement* placed = test::ClickToPlace(*view, at, act, 1500);
    view->SetMode(cirview::kModeSelect);
    return placed;
  }
  static const ComponentDefinition* FindComponentByNameInLibraries(const char* name) {
    for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries)
      for (const ComponentDefinition& d : library.definitions)
        if (d.name == name) return &d;
    return nullptr;
  }
  CCirView* view = nullptr;
  test::TempHome home;
};

TEST_F(X11AttributeScenario, PlotAndItsLimitsDialogWithRealClicksAndKeys) {
  bool plotted = false;
  std::string limitsTitle;
  CircuitElement* diode = PlaceDiode({20, 10}, [&](CAttributeDlg& d) {
    auto* models = d.findChild<QListWidget*>("ModelList");
    const auto items = models->findItems("GENERIC_D", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    models->scrollToItem(items[0]);
    ClickOn(models->viewport(), models->visualItemRect(items[0]));
    ClickOn(d.findChild<QPushButton*>("Plot"));
    CAttPlotFrameDlg* window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = AttributePlotWindowOf(d)) && window->isVisible() && d.isEnabled(); }, 1000));
    CG2DDoc& plot = window->Document().Plot();
    ASSERT_EQ(plot.PanelCount(), 1);
    EXPECT_GT(plot.BranchPointCount(0, 0), 400);
    // GENERIC_D (IS=4n N=1.9 RS=0.6): at the sweep's low end RS hardly matters.
    const double v = plot.BranchPointValue(0, 0, kAxisX, 0), i = plot.BranchPointValue(0, 0, kAxisY, 0);
    const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    EXPECT_NEAR(v, 0.4, 1e-9);
    EXPECT_NEAR(i, 4e-9 * std::expm1((v - i * 0.6) / (1.9 * vt)), 1e-3 * std::abs(i));
    plotted = true;
    Shot(window, "attribute-plot");
    // F9 on the plot: the DC Limits dialog, closed with a click on Close.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* limits = QApplication::activeModalWidget();
      if (!limits || limits->objectName() != "AttributePlotLimits" || !limitsTitle.empty()) return;
      limitsTitle = limits->windowTitle().toStdString();
      ClickOn(limits->findChild<QPushButton*>("LimitsClose"));
    });
    closer.start(50);
    window->activateWindow();
    window->View()->setFocus();
    WaitFor([&] { return QApplication::focusWidget() == window->View(); }, 100);
    ASSERT_TRUE(XDo({"key", "F9"}));
    EXPECT_TRUE(WaitFor([&] { return !limitsTitle.empty() && QApplication::activeModalWidget() == &d; }, 1000));
    closer.stop();
    d.activateWindow();
    ClickOn(d.findChild<QPushButton*>("OK"));
  });
  ASSERT_NE(diode, nullptr);
  EXPECT_TRUE(plotted);
  EXPECT_EQ(limitsTitle, "DC Analysis Limits");
  EXPECT_EQ(GetAttributeValue(diode, kAttrModel), "GENERIC_D");
}

// The model parameter grid with real clicks and keys: IS of the picked GENERIC_D typed
// into its field; the curve plot follows the typed value (the diode equation with the new
// IS) and OK writes the edited model onto the circuit's Models page.
TEST_F(X11AttributeScenario, AValueTypedIntoTheParameterGridReachesThePlotAndTheCircuit) {
  bool plotted = false;
  CircuitElement* diode = PlaceDiode({20, 10}, [&](CAttributeDlg& d) {
    auto* models = d.findChild<QListWidget*>("ModelList");
    const auto items = models->findItems("GENERIC_D", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    models->scrollToItem(items[0]);
    ClickOn(models->viewport(), models->visualItemRect(items[0]));
    ModelParameterGrid* grid = d.findChild<ModelParameterGrid*>("ModelParameters");
    ASSERT_TRUE(WaitFor([&] { return grid->isEnabled(); }, 500));
    QLineEdit* is = test::ParameterField(grid, "IS");
    ASSERT_NE(is, nullptr);
    EXPECT_EQ(is->text(), "4n");
    ClickOn(is);
    ASSERT_TRUE(WaitFor([&] { return is->hasFocus(); }, 500));
    ASSERT_TRUE(XDo({"key", "ctrl+a"}));
    ASSERT_TRUE(XDo({"type", "--delay", "20", "1n"}));
    ASSERT_TRUE(XDo({"key", "Tab"}));
    ASSERT_TRUE(WaitFor([&] { return !is->hasFocus(); }, 500));
    EXPECT_EQ(is->text(), "1n");
    EXPECT_NE(d.findChild<QLabel*>("SourceLine")->text().indexOf("Source:Local text area of "), -1);
    Shot(&d, "model-parameter-grid");
    ClickOn(d.findChild<QPushButton*>("Plot"));
    CAttPlotFrameDlg* window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = AttributePlotWindowOf(d)) && window->isVisible() && d.isEnabled(); }, 1000));
    CG2DDoc& plot = window->Document().Plot();
    ASSERT_EQ(plot.PanelCount(), 1);
    // GENERIC_D with IS=1n (N=1.9 RS=0.6 as the library gives them).
    const double v = plot.BranchPointValue(0, 0, kAxisX, 0), i = plot.BranchPointValue(0, 0, kAxisY, 0);
    const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    EXPECT_NEAR(i, 1e-9 * std::expm1((v - i * 0.6) / (1.9 * vt)), 1e-3 * std::abs(i));
    plotted = true;
    d.activateWindow();
    ClickOn(d.findChild<QPushButton*>("OK"));
  });
  ASSERT_NE(diode, nullptr);
  EXPECT_TRUE(plotted);
  CCirDoc& doc = view->Doc();
  const std::string models = doc.PageText(FindModelsPage(doc))->Text();
  EXPECT_NE(models.find("\r\n.MODEL GENERIC_D D ("), std::string::npos) << models;
  EXPECT_NE(models.find("IS=1n"), std::string::npos) << models;
  EXPECT_EQ(models.rfind("*** From file ", 0), 0u) << models;
}

// Two further curve families with real clicks and keys: a Laplace source whose transfer
// function is typed into its LAPLACE attribute (its Bode plot follows the first-order lag),
// and an opamp whose model is clicked in the model list (its Bode plot is the open-loop
// gain at low frequency).
TEST_F(X11AttributeScenario, LaplaceAndOpampCurvesWithRealClicksAndKeys) {
  CCirDoc& doc = view->Doc();
  doc.PageText(FindModelsPage(doc))->SetText(".MODEL XAMP OPA (LEVEL=2 A=1e5 GBW=1e6 PM=60)\r\n");
  const double pi = std::acos(-1.0);
  bool laplacePlotted = false, opampPlotted = false;
  PlacementComponent() = FindComponentByNameInLibraries("LFVofV");
  view->SetMode(cirview::kModeComponent);
  CircuitElement* laplace = test::ClickToPlace(*view, {20, 10}, [&](CAttributeDlg& d) {
    auto* list = d.findChild<QListWidget*>("AttributeList");
    const auto rows = list->findItems("LAPLACE=", Qt::MatchStartsWith);
    ASSERT_EQ(rows.size(), 1);
    ClickOn(list->viewport(), list->visualItemRect(rows[0]));
    ASSERT_TRUE(WaitFor([&] { return list->currentItem() == rows[0]; }, 500));
    QLineEdit* value = d.findChild<QComboBox*>("AttributeValue")->lineEdit();
    ClickOn(value);
    ASSERT_TRUE(WaitFor([&] { return value->hasFocus(); }, 500));
    ASSERT_TRUE(XDo({"key", "ctrl+a"}));
    ASSERT_TRUE(XDo({"type", "--delay", "20", "1/(1+1E-6*S)"}));
    ClickOn(d.findChild<QPushButton*>("Plot"));
    CAttPlotFrameDlg* window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = AttributePlotWindowOf(d)) && window->isVisible() && d.isEnabled(); }, 2000));
    CG2DDoc& plot = window->Document().Plot();
    ASSERT_EQ(plot.PanelCount(), 2);
    double worst = 0;
    for (int i = 0; i < plot.BranchPointCount(0, 0); ++i) {
      const double f = plot.BranchPointValue(0, 0, kAxisX, i), wt = 2 * pi * f * 1e-6;
      worst = std::max(worst, std::abs(plot.BranchPointValue(0, 0, kAxisY, i) + 10 * std::log10(1 + wt * wt)));
    }
    EXPECT_LT(worst, 0.06) << "1e-3 of the 60 dB the curve spans";
    laplacePlotted = plot.BranchPointCount(0, 0) > 100;
    Shot(window, "attribute-plot-laplace");
    d.activateWindow();
    ClickOn(d.findChild<QPushButton*>("OK"));
  }, 1500);
  ASSERT_NE(laplace, nullptr);
  EXPECT_EQ(GetAttributeValue(laplace, std::string_view("LAPLACE")), "1/(1+1E-6*S)");

  PlacementComponent() = FindComponentByNameInLibraries("Opamp");
  view->SetMode(cirview::kModeComponent);
  CircuitElement* opamp = test::ClickToPlace(*view, {20, 30}, [&](CAttributeDlg& d) {
    auto* models = d.findChild<QListWidget*>("ModelList");
    const auto items = models->findItems("XAMP", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    models->scrollToItem(items[0]);
    ClickOn(models->viewport(), models->visualItemRect(items[0]));
    ASSERT_TRUE(WaitFor([&] { return models->currentItem() == items[0]; }, 500));
    ClickOn(d.findChild<QPushButton*>("Plot"));
    CAttPlotFrameDlg* window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = AttributePlotWindowOf(d)) && window->isVisible() && d.isEnabled(); }, 2000));
    CG2DDoc& plot = window->Document().Plot();
    ASSERT_EQ(plot.PanelCount(), 1);
    ASSERT_GT(plot.BranchPointCount(0, 0), 50);
    // At 0.1 Hz the gain is the model's 100 dB, less the first pole's (at 10 Hz) share.
    EXPECT_NEAR(plot.BranchPointValue(0, 0, kAxisX, 0), 0.1, 1e-9);
    EXPECT_NEAR(plot.BranchPointValue(0, 0, kAxisY, 0), 100 - 10 * std::log10(1 + 1e-4), 0.25);
    opampPlotted = true;
    Shot(window, "attribute-plot-opamp");
    d.activateWindow();
    ClickOn(d.findChild<QPushButton*>("OK"));
  }, 1500);
  view->SetMode(cirview::kModeSelect);
  ASSERT_NE(opamp, nullptr);
  EXPECT_TRUE(laplacePlotted);
  EXPECT_TRUE(opampPlotted);
  EXPECT_EQ(GetAttributeValue(opamp, kAttrModel), "XAMP");
}

// The line form radios of a transmission line clicked for real: "Lossy" opens the lossy
// line's fields and closes the ideal line's; a value typed there is written on OK.
TEST_F(X11AttributeScenario, ALineFormRadioClickedChoosesTheTransmissionLinesFields) {
  CCirDoc& doc = view->Doc();
  TextBuffer* text = doc.PageText(FindModelsPage(doc));
  text->SetText(".MODEL T1 TRN (ZO=50 TD=1n)\r\n");
  PlacementComponent() = FindComponentByNameInLibraries("Tline");
  view->SetMode(cirview::kModeComponent);
  CircuitElement* line = test::ClickToPlace(*view, {20, 10}, [&](CAttributeDlg& d) {
    for (int i = 0; i < d.Edit().RowCount(); ++i)
      if (d.Edit().IsModelNameRow(i)) d.SelectRow(i);
    auto* models = d.findChild<QListWidget*>("ModelList");
    const auto items = models->findItems("T1", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    ClickOn(models->viewport(), models->visualItemRect(items[0]));
    ModelParameterGrid* grid = d.findChild<ModelParameterGrid*>("ModelParameters");
    ASSERT_TRUE(WaitFor([&] { return grid->isEnabled() && grid->findChild<QRadioButton*>("FirstLineForm")->isChecked(); }, 500));
    ClickOn(grid->findChild<QRadioButton*>("SecondLineForm"));
    ASSERT_TRUE(WaitFor([&] { return grid->findChild<QRadioButton*>("SecondLineForm")->isChecked(); }, 500));
    EXPECT_FALSE(test::ParameterField(grid, "ZO")->isEnabled());
    QLineEdit* length = test::ParameterField(grid, "LEN");
    ASSERT_TRUE(length->isEnabled());
    ClickOn(length);
    ASSERT_TRUE(WaitFor([&] { return length->hasFocus(); }, 500));
    ASSERT_TRUE(XDo({"key", "ctrl+a"}));
    ASSERT_TRUE(XDo({"type", "--delay", "20", "3"}));
    ClickOn(d.findChild<QPushButton*>("OK"));
  }, 1500);
  view->SetMode(cirview::kModeSelect);
  ASSERT_NE(line, nullptr);
  EXPECT_NE(text->Text().find("LEN=3"), std::string::npos) << text->Text();
  EXPECT_EQ(text->Text().find("ZO="), std::string::npos) << text->Text();
}

TEST_F(X11AttributeScenario, ADoubleClickOnAPartNameEditsItInPlace) {
  CircuitElement* diode = PlaceDiode({20, 10}, [&](CAttributeDlg& d) {
    auto* models = d.findChild<QListWidget*>("ModelList");
    models->setCurrentItem(models->findItems("GENERIC_D", Qt::MatchExactly).value(0));
    ClickOn(d.findChild<QPushButton*>("OK"));
  });
  ASSERT_NE(diode, nullptr);
  AttributeRecord* name = FindAttribute(diode, kAttrPart);
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(name->displayFlags & kAttrShowValue) << "the part's name is drawn";
  const GridRect fine = MeasureAttributeText(*diode, *name, view->Measure());
  const int pane = view->ActivePane();
  const GridRect paneRect = view->PaneRect(pane);
  const GridPoint origin = view->PaneOrigin(pane);
  const double zoom = view->PaneZoom(pane);
  const QPoint centre(paneRect.left + static_cast<int>(((fine.left + fine.right) / 2 - origin.x) / zoom),
                      paneRect.top + static_cast<int>(((fine.top + fine.bottom) / 2 - origin.y) / zoom));
  const QPoint global = test::PlacedGlobalPoint(view->Area(), centre);
  if (!test::PointerIsAt(global))
    ASSERT_TRUE(XDo({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())}));
  ASSERT_TRUE(XDo({"click", "--repeat", "2", "--delay", "80", "1"}));
  ASSERT_TRUE(WaitFor([&] { return AttributeTextEditor(*view) && AttributeTextEditor(*view)->hasFocus(); }, 500));
  Shot(view->Area(), "attribute-in-place");
  ASSERT_TRUE(XDo({"key", "ctrl+a"}));
  ASSERT_TRUE(XDo({"type", "--delay", "20", "D42"}));
  ASSERT_TRUE(XDo({"key", "Return"}));
  EXPECT_TRUE(WaitFor([&] { return !AttributeTextEditor(*view) || !AttributeTextEditor(*view)->isVisible(); }, 500));
  EXPECT_EQ(GetAttributeValue(diode, kAttrPart), "D42");
  // One undo step takes the name back.
  view->Area()->setFocus();
  ASSERT_TRUE(XDo({"key", "ctrl+z"}));
  EXPECT_TRUE(WaitFor([&] {
    const CircuitElement& part = view->Doc().circuit.elements.back();
    return GetAttributeValue(&part, kAttrPart) != "D42" && !GetAttributeValue(&part, kAttrPart).empty();
  }, 300));
}

// The definition text box with real clicks and keys: a double-click on a subcircuit
// block opens its attribute dialog, whose text box shows the .SUBCKT block its NAME names
// on the circuit's text page; a line typed into the box and OK clicked put the line into
// that block of the circuit's own text.
TEST_F(X11AttributeScenario, ADoubleClickedBlockShowsItsSubcktTextAndAnEditReachesTheCircuit) {
  CCirDoc& doc = view->Doc();
  TextBuffer* page = doc.PageText(doc.FindTextPage());
  ASSERT_NE(page, nullptr);
  page->SetText(".SUBCKT HALF in out\r\nR1 in out 1k\r\n.ENDS HALF\r\n");
  PlacementComponent() = FindComponentByNameInLibraries("Subckt 2");
  ASSERT_NE(PlacementComponent(), nullptr);
  view->SetMode(cirview::kModeComponent);
  CircuitElement* block = test::ClickToPlace(*view, {20, 10}, [&](CAttributeDlg& d) {
    for (int row = 0; row < d.Edit().RowCount(); ++row)
      if (d.Edit().Row(row)->keyId == kAttrName) d.SelectRow(row);
    d.findChild<QComboBox*>("AttributeValue")->setEditText("HALF");
    ClickOn(d.findChild<QPushButton*>("OK"));
  }, 1500);
  view->SetMode(cirview::kModeSelect);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(GetAttributeValue(block, kAttrName), "HALF");
  ASSERT_EQ(page->Text(), ".SUBCKT HALF in out\r\nR1 in out 1k\r\n.ENDS HALF\r\n") << "a defined name adds nothing";

  std::string shown;
  bool acted = false;
  QTimer actor;
  QObject::connect(&actor, &QTimer::timeout, [&] {
    auto* d = dynamic_cast<CAttributeDlg*>(QApplication::activeModalWidget());
    if (acted || !d || !d->isVisible()) return;
    if (QApplication::activeWindow() != d) {
      d->activateWindow();
      return;
    }
    acted = true;
    auto* text = d->findChild<QPlainTextEdit*>("DefinitionText");
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->isVisible());
    shown = text->toPlainText().toStdString();
    ClickOn(text->viewport());
    ASSERT_TRUE(WaitFor([&] { return text->hasFocus(); }, 500));
    ASSERT_TRUE(XDo({"key", "ctrl+Home", "End", "Return"}));
    ASSERT_TRUE(XDo({"type", "--delay", "20", "R2 in out 1k"}));
    ASSERT_TRUE(WaitFor([&] { return text->toPlainText().contains("R2 in out 1k"); }, 500));
    Shot(d, "definition-text-box");
    ClickOn(d->findChild<QPushButton*>("OK"));
  });
  actor.start(50);
  // The block's middle, double-clicked.
  const GridRect bounds = GetElementBounds(*block);
  const GridPoint middle{(bounds.left + bounds.right) / 2 / kFinePerWorld, (bounds.top + bounds.bottom) / 2 / kFinePerWorld};
  ASSERT_TRUE(XDo(Global(middle)));
  test::SyncWithXServer();
  ASSERT_TRUE(XDo({"click", "--repeat", "2", "--delay", "80", "1"}));
  EXPECT_TRUE(WaitFor([&] { return acted && !QApplication::activeModalWidget(); }, 1500));
  actor.stop();
  EXPECT_EQ(shown, ".SUBCKT HALF in out\nR1 in out 1k\n.ENDS HALF");
  EXPECT_EQ(page->Text(), ".SUBCKT HALF in out\r\nR2 in out 1k\r\nR1 in out 1k\r\n.ENDS HALF\r\n");
}

// Info mode with real keys and clicks: Ctrl+I, then a click on a resistor whose MODEL no
// statement or library defines, opens the part's information dialog; OK clicked closes it.
TEST_F(X11AttributeScenario, InfoModeOnAPartWithAMissingModelShowsItsInformation) {
  PlacementComponent() = FindComponentByNameInLibraries("Resistor");
  ASSERT_NE(PlacementComponent(), nullptr);
  view->SetMode(cirview::kModeComponent);
  CircuitElement* resistor = test::ClickToPlace(*view, {20, 10}, [&](CAttributeDlg& d) {
    d.findChild<QComboBox*>("AttributeValue")->setEditText("2k");
    ClickOn(d.findChild<QPushButton*>("OK"));
  }, 1500);
  view->SetMode(cirview::kModeSelect);
  ASSERT_NE(resistor, nullptr);
  SetAttributeValue(view->Doc().circuit, *resistor, kAttrModel, std::string_view("NOSUCH"));
  view->Doc().OnDocumentChanged();
  const std::string name = GetAttributeValue(resistor, kAttrPart);

  std::string title, missing;
  bool closed = false;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    QWidget* d = QApplication::activeModalWidget();
    if (closed || !d || d->objectName() != "partInformationDialog" || !d->isVisible()) return;
    if (QApplication::activeWindow() != d) {
      d->activateWindow();
      return;
    }
    closed = true;
    title = d->windowTitle().toStdString();
    if (auto* label = d->findChild<QLabel*>("missingModel")) missing = label->text().toStdString();
    Shot(d, "part-information");
    ClickOn(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
  });
  reader.start(50);
  view->activateWindow();
  view->Area()->setFocus();
  ASSERT_TRUE(WaitFor([&] { return view->Area()->hasFocus(); }, 200));
  ASSERT_TRUE(XDo({"key", "ctrl+i"}));
  const GridRect bounds = GetElementBounds(*resistor);
  const GridPoint middle{(bounds.left + bounds.right) / 2 / kFinePerWorld, (bounds.top + bounds.bottom) / 2 / kFinePerWorld};
  ASSERT_TRUE(XDo(Global(middle)));
  test::SyncWithXServer();
  ASSERT_TRUE(XDo({"click", "1"}));
  EXPECT_TRUE(WaitFor([&] { return closed && !QApplication::activeModalWidget(); }, 1500));
  reader.stop();
  EXPECT_EQ(title, name);
  EXPECT_EQ(missing, "Missing model statement 'NOSUCH'.");
}

// Make Macro with the real Ctrl+M: a box around a resistor of a circuit opened in the
// window, the key sent through the server; the file dialog is answered from a timer
// started before the key (the dialog runs its own loop), the name typed with real keys
// and OK clicked. The macro file is written and a pin-box part stands in the box's place.
TEST_F(X11AttributeScenario, CtrlMMakesAMacroOfTheBoxedParts) {
  const std::filesystem::path circuit = home.path() / "zener_and_led.cir";
  std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) / "tests" / "data" / "app" / "zener_and_led.cir", circuit);
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget())) box->done(1);
  });
  boxes.start(20);
  std::string name = circuit.string();
  CCirView* opened = SchematicViewOf(OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1)));
  boxes.stop();
  ASSERT_NE(opened, nullptr);
  opened->Frame()->showMaximized();
  ASSERT_TRUE(WaitFor([&] { return opened->Area()->isVisible() && opened->Area()->width() > 300; }));
  test::SyncWithXServer();
  // R2 boxed; the LED the box touches is left out of the selection.
  const GridRect region{8, 16, 14, 24};
  SetBox(opened->Doc(), region);
  SelectInRect(opened->Doc(), 0, region, kRectSelect, false, opened->Measure());
  for (CircuitElement& e : opened->Doc().circuit.elements)
    if (e.definition && e.definition->name == "LED") e.style.flags = 0;
  const std::filesystem::path macroFile = home.path() / "Feed.MAC";
  bool answered = false;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* edit = dialog ? dialog->findChild<QLineEdit*>("macroFile") : nullptr;
    if (answered || !edit || !dialog->isVisible()) return;
    if (QApplication::activeWindow() != dialog) {
      dialog->activateWindow();
      return;
    }
    answered = true;
    ClickOn(edit);
    XDo({"key", "ctrl+a"});
    XDo({"type", "--delay", "10", QString::fromStdString(macroFile.string())});
    ClickOn(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
  });
  answer.start(50);
  opened->activateWindow();
  opened->Area()->setFocus();
  ASSERT_TRUE(WaitFor([&] { return opened->Area()->hasFocus(); }, 100));
  ASSERT_TRUE(XDo({"key", "ctrl+m"}));
  EXPECT_TRUE(WaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 1000));
  answer.stop();
  EXPECT_TRUE(std::filesystem::exists(macroFile));
  int macroParts = 0;
  for (const CircuitElement& e : opened->Doc().circuit.elements) macroParts += e.MacroBox() != nullptr;
  EXPECT_EQ(macroParts, 1);
  Shot(opened->Area(), "make-macro");
  // The macro opens in a window of its own, beside the circuit.
  auto* macro = dynamic_cast<CCirDoc*>(OpenDocumentOfPath(macroFile.string()));
  ASSERT_NE(macro, nullptr);
  CCirView* macroView = SchematicViewOf(macro);
  ASSERT_NE(macroView, nullptr);
  EXPECT_TRUE(WaitFor([&] { return macroView->Area()->isVisible(); }, 1000));
  int titles = 0;
  for (const GridTextRecord& t : macro->circuit.gridTexts) titles += t.text.rfind("Feed Macro", 0) == 0;
  EXPECT_EQ(titles, 1);
  Shot(macroView->Frame(), "make-macro-window");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Opens the circuit of a zener and an LED in a maximised window and makes a macro of R2
// (the box 8,16 to 14,24, the LED left out); the macro part through `part`.
CCirView* OpenFeedMacro(const std::filesystem::path& home, CircuitElement*& part) {
  const std::filesystem::path circuit = home / "zener_and_led.cir";
  std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) / "tests" / "data" / "app" / "zener_and_led.cir", circuit);
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget())) box->done(1);
  });
  boxes.start(20);
  std::string name = circuit.string();
  CCirView* opened = SchematicViewOf(OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1)));
  boxes.stop();
  if (!opened) return nullptr;
  opened->Frame()->showMaximized();
  if (!WaitFor([&] { return opened->Area()->isVisible() && opened->Area()->width() > 300; }))
    return nullptr;
  const GridRect region{8, 16, 14, 24};
  SetBox(opened->Doc(), region);
  SelectInRect(opened->Doc(), 0, region, kRectSelect, false, opened->Measure());
  for (CircuitElement& e : opened->Doc().circuit.elements)
    if (e.definition && e.definition->name == "LED") e.style.flags = 0;
  const std::string macroFile = (home / "Feed.MAC").string();
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* edit = dialog ? dialog->findChild<QLineEdit*>("macroFile") : nullptr;
    if (!edit) return;
    edit->setText(QString::fromStdString(macroFile));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  answer.start(50);
  opened->HandleCommand(kMakeMacroCommand);
  answer.stop();
  part = nullptr;
  for (CircuitElement& e : opened->Doc().circuit.elements)
    if (e.MacroBox()) part = &e;
  opened->ActivateFrame();
  test::SyncWithXServer();
  return opened;
}

// The pin box of a macro part dragged by its left handle with the real pointer: the box
// grows to the left and the pins keep their places on the drawing.
TEST_F(X11AttributeScenario, ThePinBoxOfAMacroPartIsDraggedByItsHandle) {
  CircuitElement* part = nullptr;
  CCirView* opened = OpenFeedMacro(home.path(), part);
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->MacroBox()->rect, (GridRect{0, 2, 4, 8}));
  std::vector<GridPoint> pins;
  for (int pin = 0; pin < static_cast<int>(part->MacroBox()->pins.size()); ++pin) pins.push_back(GetPinPosition(part, pin));

  // A click inside the box selects the part; its handles show.
  SetSelection(opened->Doc().circuit, kSelectElements | kSelectGridTexts, false);
  ClearBox(opened->Doc());
  ASSERT_TRUE(XDo(test::PointerAt(*opened, {10, 21})));
  test::SyncWithXServer();
  ASSERT_TRUE(XDo({"click", "1"}));
  ASSERT_TRUE(WaitFor([&] { return part->style.IsSelected(); }, 500));
  Shot(opened->Area(), "pin-box-handles");
  // The left handle (8,21) held and moved to 6,21.
  ASSERT_TRUE(XDo(test::PointerAt(*opened, {8, 21})));
  test::SyncWithXServer();
  ASSERT_TRUE(XDo({"mousedown", "1"}));
  for (GridPoint p : {GridPoint{7, 21}, GridPoint{6, 21}}) {
    ASSERT_TRUE(XDo(test::PointerAt(*opened, p)));
    test::SyncWithXServer();
  }
  ASSERT_TRUE(XDo({"mouseup", "1"}));
  EXPECT_TRUE(WaitFor([&] { return part->x1 == 6; }, 1000)) << part->x1;
  EXPECT_EQ(part->MacroBox()->rect, (GridRect{0, 2, 6, 8}));
  for (std::size_t pin = 0; pin < pins.size(); ++pin)
    EXPECT_EQ(GetPinPosition(part, static_cast<int>(pin)), pins[pin]) << "pin " << pin;
}

// A pin of the macro part dragged by its handle with the real pointer, on the part as
// made and on the part turned a quarter: the pin lands where the pointer let go, the box
// and the other pin stay; a release inside the box leaves the pin where it was.
TEST_F(X11AttributeScenario, APinOfAMacroPartIsDraggedByItsHandle) {
  CircuitElement* part = nullptr;
  CCirView* opened = OpenFeedMacro(home.path(), part);
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(part, nullptr);
  int pinL = -1;
  for (std::size_t i = 0; i < part->definition->pins.size(); ++i)
    if (part->definition->pins[i].name == "L") pinL = static_cast<int>(i);
  ASSERT_GE(pinL, 0);
  const int other = 1 - pinL;
  auto dragPointer = [&](std::vector<GridPoint> path) {
    ASSERT_TRUE(XDo(test::PointerAt(*opened, path.front())));
    test::SyncWithXServer();
    ASSERT_TRUE(XDo({"mousedown", "1"}));
    for (std::size_t k = 1; k < path.size(); ++k) {
      ASSERT_TRUE(XDo(test::PointerAt(*opened, path[k])));
      test::SyncWithXServer();
    }
    ASSERT_TRUE(XDo({"mouseup", "1"}));
    test::SyncWithXServer();
  };
  struct Case {
    int rotation;
    GridPoint select, pin, inside, target;
  };
  // As made the box is drawn at 8,18 to 12,24 and L at 14,20; a quarter turn draws the box
  // at 0,16 to 6,20 and L at 4,22.
  const Case cases[] = {{0, {10, 21}, {14, 20}, {11, 20}, {14, 22}}, {1, {3, 18}, {4, 22}, {3, 18}, {4, 24}}};
  // Enlarged, so that the handles show in the picture.
  for (int k = 0; k < 2; ++k) opened->HandleCommand(cirview::kZoomIn);
  test::SyncWithXServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    part->rotation = static_cast<std::int16_t>(c.rotation);
    part->boundsStale = 1;
    SetSelection(opened->Doc().circuit, kSelectElements | kSelectGridTexts, false);
    ClearBox(opened->Doc());
    opened->Area()->update();
    test::SyncWithXServer();
    ASSERT_TRUE(XDo(test::PointerAt(*opened, c.select)));
    test::SyncWithXServer();
    ASSERT_TRUE(XDo({"click", "1"}));
    ASSERT_TRUE(WaitFor([&] { return part->style.IsSelected(); }, 500));
    if (c.rotation == 0) Shot(opened->Area(), "pin-box-pin-handles");
    ASSERT_EQ(GetPinPosition(part, pinL), c.pin);
    const GridPoint otherPin = GetPinPosition(part, other);
    const GridRect box = PinBoxWorldRect(*part);
    // Straight into the box: refused.
    dragPointer({c.pin, c.inside});
    EXPECT_EQ(GetPinPosition(part, pinL), c.pin);
    dragPointer({c.pin, GridPoint{c.pin.x, c.pin.y + 1}, c.target});
    EXPECT_EQ(GetPinPosition(part, pinL), c.target);
    EXPECT_EQ(GetPinPosition(part, other), otherPin);
    EXPECT_EQ(PinBoxWorldRect(*part), box);
    // Back where it was for the next case.
    dragPointer({c.target, c.pin});
    ASSERT_EQ(GetPinPosition(part, pinL), c.pin);
  }
}

}  // namespace
}  // namespace qv
