#pragma once
// The user's hands and the program's command line for the user-path tests: the main
// window with the shipped symbols and components, keys and clicks through qt_input (real
// X events on Xvfb, QTest's offscreen), the analysis limits window, File > Save As, and
// the saved circuit run by the built program.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "analysis/limits_rows_editing.h"
#include "analysis/ui/limits_grid.h"
#include "analysis/ui/limits_window.h"
#include "app/main_commands.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "core/paths.h"
#include "editor/ui/part_attribute_dialog.h"
#include "platform/control_ids.h"
#include "tests/app/program_run.h"
#include "tests/editor/ui/schematic_editing_fixture.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {

class UserPathTest : public EditingWindowTest {
 public:
  void SetUp() override {
    EditingWindowTest::SetUp();
    // NOM.LIB of the program, where the parts' models are found. The built data folder is
    // the program's own, as installed: what the program derives from its libraries (their
    // indexes) goes to the user's folder, never beside them.
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);
    Paths().userPaths[kPathLibrary] = QV_PROGRAM_DATA_DIR "/library/";
  }

  // The example RC schematic's step from a discharged capacitor: 1 V through R into 100 nF.
  static double RcStep(double t, double r) { return 1.0 - std::exp(-t / (r * 100e-9)); }
  // The part of the schematic with the PART attribute.
  static CircuitElement* PartNamed(CCirDoc& doc, const std::string& name) {
    for (CircuitElement& e : doc.circuit.elements)
      if (e.kind == kElementPart && GetAttributeValue(&e, kAttrPart) == name) return &e;
    return nullptr;
  }

  // Runs the event loop until the condition holds (false after the time).
  static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000) {
    return test::ProcessEventsUntil(condition, milliseconds);
  }

  // A click in the middle of a widget (a button); on a check box or radio button, on its
  // box (the widget may be wider than its box and text).
  static void Click(QWidget* widget) {
    ASSERT_TRUE(widget);
    test::FocusForInput(widget);
    const bool boxed = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
    test::ClickMouse(widget, boxed ? QPoint(6, widget->height() / 2) : widget->rect().center());
    test::LetEventsArrive();
  }
  // Replaces a line edit's text as typed: the field clicked, all selected, the keys.
  // (QV_DEBUG_SHOT names a picture of the screen taken when the field takes no keyboard.)
  static void Type(QWidget* edit, const QString& text) {
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isEnabled()) << "a field a user cannot type into";
    test::FocusForInput(edit);
    test::ClickMouse(edit, QPoint(4, edit->height() / 2));
    if (!WaitFor([&] { return edit->hasFocus(); }, 60000) && std::getenv("QV_DEBUG_SHOT"))
      QGuiApplication::primaryScreen()->grabWindow(0).save(std::getenv("QV_DEBUG_SHOT"));
    ASSERT_TRUE(edit->hasFocus())
        << "the field took no keyboard: " << edit->metaObject()->className() << " of "
        << edit->window()->windowTitle().toStdString() << "; the keyboard is in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    test::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
    test::TypeText(edit, text);
    test::LetEventsArrive();
  }
  // A key pressed where the keyboard is now.
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    test::PressKey(focus ? focus : QApplication::activeWindow(), key, modifiers);
    test::LetEventsArrive();
  }

  // A key of the main window's menus, pressed in the main window.
  void MainKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    window->OnIdle();
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window->Frame()) {
      test::FocusForInput(window->Frame());
      focus = QApplication::focusWidget();
    }
    test::PressKey(focus ? focus : window->Frame(), key, modifiers);
    test::LetEventsArrive();
  }

  // Places the component with a click on the schematic; the action runs on the attribute
  // dialog that opens (it presses OK or Cancel itself). The placed part, or null.
  CircuitElement* Place(CCirView* view, const std::string& component, GridPoint at,
                        const std::function<void(CAttributeDlg&)>& action) {
    PlacementComponent() = Component(component);
    EXPECT_NE(PlacementComponent(), nullptr) << component;
    view->SetMode(cirview::kModeComponent);
    bool ran = false;
    WhenModalShows([&](QWidget* dialog) {
      auto* attributes = dynamic_cast<CAttributeDlg*>(dialog);
      ASSERT_NE(attributes, nullptr) << "the attribute dialog opens on placing";
      ran = true;
      action(*attributes);
      if (attributes->isVisible()) attributes->reject();
    });
    const std::size_t before = view->Doc().circuit.elements.size();
    test::FocusForInput(view->Area());
    test::ClickMouse(view->Area(), At(view, at));
    WaitFor([&] { return ran && !QApplication::activeModalWidget(); });
    EXPECT_TRUE(ran);
    view->SetMode(cirview::kModeSelect);
    if (view->Doc().circuit.elements.size() != before + 1) return nullptr;
    return &view->Doc().circuit.elements.back();
  }
  // Places a component that opens no dialog (a ground) with a click; true when placed.
  bool PlaceWithoutDialog(CCirView* view, const std::string& component, GridPoint at) {
    PlacementComponent() = Component(component);
    EXPECT_NE(PlacementComponent(), nullptr) << component;
    view->SetMode(cirview::kModeComponent);
    const std::size_t before = view->Doc().circuit.elements.size();
    test::FocusForInput(view->Area());
    test::ClickMouse(view->Area(), At(view, at));
    view->SetMode(cirview::kModeSelect);
    return view->Doc().circuit.elements.size() == before + 1;
  }
  // The attribute dialog's value box, as typed into: the whole text replaced.
  static void TypeAttributeValue(CAttributeDlg& dialog, const QString& text) {
    auto* value = dialog.findChild<QComboBox*>("AttributeValue");
    ASSERT_TRUE(value);
    Type(value->lineEdit(), text);
  }
  // A click on the attribute's row in the dialog's list (the row shown in the value box).
  static void ClickAttributeRow(CAttributeDlg& dialog, int keyId) {
    auto* list = dialog.findChild<QListWidget*>("AttributeList");
    ASSERT_TRUE(list);
    int row = 0;
    while (dialog.Edit().Row(row) && dialog.Edit().Row(row)->keyId != keyId) ++row;
    ASSERT_TRUE(dialog.Edit().Row(row) && list->item(row)) << "no row of the attribute " << keyId;
    list->scrollToItem(list->item(row));
    test::FocusForInput(list);
    test::ClickMouse(list->viewport(), list->visualItemRect(list->item(row)).center());
    ASSERT_TRUE(WaitFor([&] { return dialog.SelectedRow() == row; }, 60000)) << "the click chose no row";
  }
  // A double click on the part at the point opens its attribute dialog: its VALUE row
  // chosen, the text typed, OK. True when the dialog came and went.
  bool TypeValueOfPartAt(CCirView* view, GridPoint at, const QString& text) {
    bool edited = false;
    WhenModalShows([&](QWidget* dialog) {
      auto* attributes = dynamic_cast<CAttributeDlg*>(dialog);
      ASSERT_TRUE(attributes) << "the double click opened no attribute dialog";
      ClickAttributeRow(*attributes, kAttrValue);
      TypeAttributeValue(*attributes, text);
      edited = true;
      PressOk(dialog);
    });
    test::FocusForInput(view->Area());
    test::DoubleClickMouse(view->Area(), At(view, at));
    return WaitFor([&] { return edited && !QApplication::activeModalWidget(); }, 60000);
  }
  static void PressOk(QWidget* dialog) {
    QWidget* ok = dialog->findChild<QPushButton*>("OK");
    Click(ok ? ok : FindControl(dialog, kIdOk));
  }

  // Alt+1, Alt+2 or Alt+3: the analysis starts and its limits window opens.
  CAnalysisLimitsDlg* StartAnalysisByKey(Qt::Key key) {
    MainKey(key, Qt::AltModifier);
    WaitFor([] { return LimitsWindow() != nullptr; }, 60000);
    return LimitsWindow();
  }
  // Types into a field of the limits window.
  static void TypeLimitsField(CAnalysisLimitsDlg* limits, int field, const QString& text) {
    Type(limits->FieldControl(field), text);
  }
  // Types into a cell of the limits window's curve rows.
  static void TypeLimitsCell(CAnalysisLimitsDlg* limits, int row, int column, const QString& text) {
    Type(limits->Grid()->Cell(row, column), text);
  }

  // A click on the numeric-output icon left of a row's line (the row's values are then
  // printed by a run).
  static void ClickNumericOutputIcon(CAnalysisLimitsDlg* limits, int row) {
    CLimitsGrid* grid = limits->Grid();
    QWidget* cell = grid->Cell(row, kColumnYExpression);
    ASSERT_TRUE(cell);
    const int y = cell->mapTo(grid, cell->rect().center()).y();
    test::FocusForInput(grid);
    test::ClickMouse(grid, QPoint(2 + grid->ZoneWidth() * 3 + grid->ZoneWidth() / 2, y));
    test::LetEventsArrive();
  }

  // File > Save As (the untitled circuit's Ctrl+S asks for a name): the name typed into the
  // file dialog. True when the file is there.
  bool SaveAs(const fs::path& path) {
    WhenModalShows([path](QWidget* dialog) {
      auto* files = dynamic_cast<QFileDialog*>(dialog);
      ASSERT_TRUE(files) << "no file dialog";
      files->setDirectory(QString::fromStdString(path.parent_path().string()));
      auto* box = files->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(box);
      Type(box, QString::fromStdString(path.filename().string()));
      Key(Qt::Key_Return);
    });
    window->Command(cmd::kFileSaveAs);
    return WaitFor([&] { return fs::exists(path); }, 60000);
  }

  // The rows of the printed value tables in SI units: a table's scale letters stand in
  // parentheses under its headings, each ending where its column's numbers end ("(u)" over
  // microseconds); rows with N/A are left out.
  static std::vector<std::vector<double>> PrintedRows(const std::string& output) {
    std::vector<std::vector<double>> rows;
    std::map<std::size_t, double> scales;  // the column's last character: its factor
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::pair<std::string, std::size_t>> words;  // the word and its end
      for (std::size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string::npos;) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        words.emplace_back(line.substr(at, end - at), end);
        at = end;
      }
      if (words.empty()) continue;
      if (words[0].first.front() == '(') {
        scales.clear();
        for (const auto& [word, end] : words)
          scales[end] = word == "(f)" ? 1e-15 : word == "(p)" ? 1e-12 : word == "(n)" ? 1e-9 : word == "(u)" ? 1e-6
                      : word == "(m)" ? 1e-3 : word == "(K)" ? 1e3 : word == "(MEG)" ? 1e6 : word == "(G)" ? 1e9 : 1.0;
        continue;
      }
      std::vector<double> row;
      for (const auto& [word, end] : words) {
        char* stop = nullptr;
        const double v = std::strtod(word.c_str(), &stop);
        if (*stop || stop == word.c_str()) {
          row.clear();
          break;
        }
        const auto scale = scales.find(end);
        row.push_back(scale == scales.end() ? v : v * scale->second);
      }
      if (!row.empty()) rows.push_back(row);
    }
    return rows;
  }

  // F3 in the circuit's window leaves the analysis (its set-up stays with the circuit) and
  // Ctrl+S saves the circuit; true when the saved file holds the text.
  bool ExitAnalysisAndSave(CCirView* view, const fs::path& file, const std::string& holds) {
    view->ActivateFrame();
    MainKey(Qt::Key_F3);
    if (!WaitFor([] { return LimitsWindow() == nullptr; }, 60000)) return false;
    return Save(view, file, holds);
  }
  // Ctrl+S in the circuit's window; true when the saved file holds the text.
  bool Save(CCirView* view, const fs::path& file, const std::string& holds) {
    view->ActivateFrame();
    MainKey(Qt::Key_S, Qt::ControlModifier);
    return WaitFor([&] { return test::ReadFileText(file).find(holds) != std::string::npos; }, 60000);
  }

  // The file run by the program with /T prints one table of T and the RC step of the
  // resistor r in at least `rows` rows (each within the tolerance).
  static void ExpectRcStepRun(const fs::path& file, double r, double tolerance, std::size_t rows) {
    const test::ProgramRun run = RunSaved(file, "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output << test::ReadFileText(file);
    const auto printed = PrintedRows(run.output);
    EXPECT_GE(printed.size(), rows) << run.output;
    for (const auto& row : printed) {
      ASSERT_EQ(row.size(), 2u) << run.output;
      EXPECT_NEAR(row[1], RcStep(row[0], r), tolerance) << "at " << row[0] << " s\n" << run.output;
    }
  }

  // The saved circuit run by the program (`quasivolt file switch`).
  static test::ProgramRun RunSaved(const fs::path& path, const std::string& analysisSwitch) {
    return test::RunProgram(path, analysisSwitch);
  }
};

}  // namespace qv::test_ui
