// Options > Show All Paths through the main window: the example schematic with a stimulus
// and gates beside it opens the path list, a selected path is marked on the drawing, while
// the list is open analyses wait, and closing it releases the circuit. A compile error
// opens no list. (The rows and delays are checked on a compiled netlist in
// tests/app/digital_path_listing_test.cpp.)
#include <QApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>

#include "app/ui/show_all_paths_dialog.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/selection_ops.h"
#include "core/text_buffer.h"
#include "editor/page_renderer.h"
#include "editor/ui/schematic_view.h"
#include "platform/print_jobs.h"
#include "platform/window_hooks.h"
#include "tests/platform/qt_test_support.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/editor/editor_fixture.h"

namespace qv::test_ui {
namespace {

class ShowAllPathsTest : public MainWindowTest {
 protected:
  // The example schematic with a digital chain beside it: a stimulus, two inverters and an
  // AND gate, joined by node names; the timing models are statements on the drawing.
  CCirView* OpenExample(bool withModels = true) {
    CCirView* view = OpenExampleSchematic();
    if (!view) return nullptr;
    CCirDoc& doc = view->Doc();
    const auto part = [&](const ComponentDefinition& def, const char* name, int x, int y) -> CircuitElement& {
      CircuitElement& e = *doc.circuit.NewElement();
      e.kind = kElementPart;
      e.definition = &def;
      e.x1 = e.x2 = x;
      e.y1 = e.y2 = y;
      e.pinNodes.assign(def.pins.size(), 0);
      SetAttributeValue(doc.circuit, e, kAttrPart, std::string_view(name));
      SetAttributeValue(doc.circuit, e, kAttrIoModel, std::string_view("IO_STD"));
      return e;
    };
    const auto text = [&](const char* value, int x, int y) {
      GridTextRecord& t = *doc.circuit.NewGridText();
      t.text = value;
      t.x = x;
      t.y = y;
      UpdateGridTextNodeFlag(t);
    };
    CircuitElement& u0 = part(*stim, "U0", 40, 10);
    SetAttributeValue(doc.circuit, u0, std::string_view("FORMAT"), std::string_view("1"));
    SetAttributeValue(doc.circuit, u0, std::string_view("COMMAND"), std::string_view("0NS 0 10NS 1"));
    for (auto [name, x] : {std::pair{"U1", 50}, {"U2", 60}})
      SetAttributeValue(doc.circuit, part(*inv, name, x, 10), kAttrTimingModel, std::string_view("INV_DLY"));
    SetAttributeValue(doc.circuit, part(*and2, "U4", 50, 20), kAttrTimingModel, std::string_view("AND_DLY"));
    // Node names on the pins: A (U0 out, U1 in, U4 in 1), B (U1 out, U2 in, U4 in 2), C, E.
    for (auto [name, x, y] : {std::tuple{"A", 40, 10}, {"A", 50, 10}, {"A", 50, 20}, {"B", 56, 10}, {"B", 60, 10},
                              {"B", 50, 22}, {"C", 66, 10}, {"E", 56, 21}})
      text(name, x, y);
    if (withModels) {
      text(".MODEL IO_STD UIO", 40, 30);
      text(".MODEL INV_DLY UGATE (TPLHTY=2NS TPHLTY=3NS)", 40, 32);
      text(".MODEL AND_DLY UGATE (TPLHTY=5NS TPHLTY=7NS)", 40, 34);
    }
    doc.OnDocumentChanged();
    return view;
  }
  // inputs and outputs: the component's gate counts (a stimulus: its width).
  static std::unique_ptr<ComponentDefinition> Component(const char* type, const char* name,
                                                        const std::vector<GridPoint>& pins, int inputs, int outputs) {
    auto d = test::Fixture::MakeComponent(FindElectricalTypeByName(type), name, nullptr, pins);
    d->data1 = static_cast<std::int16_t>(inputs);
    d->data2 = static_cast<std::int16_t>(outputs);
    return d;
  }
  std::unique_ptr<ComponentDefinition> stim = Component("STIM", "Test Stim", {{0, 0}}, 1, 1);
  std::unique_ptr<ComponentDefinition> inv = Component("INV", "Test Inverter", {{0, 0}, {6, 0}}, 1, 1);
  std::unique_ptr<ComponentDefinition> and2 = Component("AND", "Test And", {{0, 0}, {0, 2}, {6, 1}}, 2, 1);
  static std::vector<std::vector<std::string>> Listed(const CShowAllPathsDlg& dialog) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < dialog.list->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = dialog.list->topLevelItem(i);
      rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString(),
                      item->text(3).toStdString()});
    }
    return rows;
  }
};

TEST_F(ShowAllPathsTest, TheListOpensFromTheMenuMarksItsPathAndReleasesTheCircuit) {
  CCirView* view = OpenExample();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Enabled(cirview::kShowAllPaths));
  {
    BoxAnswerer none(kButtonOk);
    window->Command(cirview::kShowAllPaths);
    EXPECT_EQ(none.count, 0) << "the drawn gates compile as digital parts";
  }
  CShowAllPathsDlg* dialog = ShowAllPathsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(ShowAllPathsOpen());
  const auto rows = Listed(*dialog);
  // The stimulus drives U1 and U4; U1 drives U2 and U4 (the netlist's chain of
  // tests/app/digital_path_listing_test.cpp, drawn).
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0][0], "0000");
  EXPECT_EQ(rows[0][1].rfind("U0 ", 0), 0u) << rows[0][1];
  std::string paths;
  for (const auto& row : rows) paths += row[1] + " (" + row[2] + ", " + row[3] + ")\n";
  for (const char* gate : {"U1", "U2", "U4"}) EXPECT_NE(paths.find(gate), std::string::npos) << gate << " in\n" << paths;
  // Selecting a path marks its parts on the drawing.
  dialog->list->setCurrentItem(dialog->list->topLevelItem(0));
  std::vector<std::string> marked;
  for (const CircuitElement& e : view->Doc().circuit.elements)
    if (e.kind == kElementPart && (e.style.flags & kOnDigitalPath)) marked.push_back(GetAttributeValue(&e, kAttrPart));
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(marked.front(), "U0");
  // Print writes the list (a PDF on a machine without a printer): the page header with the
  // circuit's name, the column titles and the rows.
  if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    ApplicationPrinter().setOutputFormat(QPrinter::PdfFormat);
    WhenModalShows([](QWidget* shown) {
      if (auto* print = dynamic_cast<QPrintDialog*>(shown)) print->accept();
    });
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == "Print") button->click();
    const fs::path pdf = home.path() / "rc_schematic.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    QProcess text;
    text.start("pdftotext", {"-raw", QString::fromStdString(pdf.string()), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const std::string printed = text.readAllStandardOutput().toStdString();
    for (const char* expected : {"Page 1", "rc_schematic", "No.", "Path", "LH-Delay", "HL-Delay", "0000", "U0"})
      EXPECT_NE(printed.find(expected), std::string::npos) << expected << " in\n" << printed;
  }
  // While the list is open analyses wait and the menus are greyed; closing it releases
  // the circuit and the marks.
  EXPECT_FALSE(Enabled(cmd::kTransient));
  EXPECT_FALSE(window->Menu(kMenuAnalysis)->menuAction()->isEnabled());
  dialog->close();
  QApplication::processEvents();
  EXPECT_EQ(ShowAllPathsDialog(), nullptr);
  EXPECT_FALSE(ShowAllPathsOpen());
  EXPECT_TRUE(Enabled(cmd::kTransient));
  EXPECT_TRUE(window->Menu(kMenuAnalysis)->menuAction()->isEnabled());
  for (const CircuitElement& e : view->Doc().circuit.elements) EXPECT_FALSE(e.style.flags & kOnDigitalPath);
}

TEST_F(ShowAllPathsTest, ACompileErrorOpensNoList) {
  CCirView* view = OpenExample(false);  // no timing models: the gates' models are missing
  ASSERT_NE(view, nullptr);
  BoxAnswerer ok(kButtonOk);
  window->Command(cirview::kShowAllPaths);
  EXPECT_EQ(ShowAllPathsDialog(), nullptr);
  EXPECT_GE(ok.count, 1);
}

}  // namespace
}  // namespace qv::test_ui
