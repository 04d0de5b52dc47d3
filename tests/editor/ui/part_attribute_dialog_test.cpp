// The part attribute dialog in the schematic window (Qt's offscreen platform): placing a
// part opens it, the typed value, a model picked from the list (the program's NOM.LIB and
// a library of the user's), a model parameter edited in its grid and a waveform page reach
// the part and the run; OK with a missing or
// reserved model name shows the message and the dialog stays; a double-click opens it on
// a placed part, the step buttons walk the parts, and Cancel after steps restores them.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "core/paths.h"
#include "analysis/limits_fields.h"
#include "circuit/node_numbering.h"
#include "circuit/pin_geometry.h"
#include "plot/g2d_doc.h"
#include <cmath>
#include "core/undo_list.h"
#include "editor/page_operations.h"
#include "editor/ui/model_parameter_grid.h"
#include "tests/editor/ui/parameter_grid_field.h"
#include "editor/ui/part_attribute_dialog.h"
#include "editor/ui/part_data_file_prompt.h"
#include "platform/file_filters.h"
#include "tests/support/file_bytes.h"
#include <QFileDialog>
#include <QPushButton>
#include "editor/ui/source_waveform_pages.h"
#include "netlist/reader/compile_state.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

class AttributeDialogTest : public EditingWindowTest {
 protected:
  void SetUp() override {
    EditingWindowTest::SetUp();
    SetProgramDirectory(QV_PROGRAM_DATA_DIR);  // as installed: library indexes go to the user folder
    Paths().userPaths[kPathLibrary] = QV_PROGRAM_DATA_DIR "/library/";
    view = NewSchematic();
    ASSERT_NE(view, nullptr);
  }
  // Places the component at the point; the action runs on the dialog that opens.
  CircuitElement* PlaceWith(const std::string& component, GridPoint at, std::function<void(CAttributeDlg&)> action) {
    PlacementComponent() = Component(component);
    EXPECT_NE(PlacementComponent(), nullptr) << component;
    view->SetMode(cirview::kModeComponent);
    bool ran = false;
    WhenModalShows([&](QWidget* dialog) {
      auto* attributes = dynamic_cast<CAttributeDlg*>(dialog);
      ASSERT_NE(attributes, nullptr) << "the attribute dialog opens on placing";
      ran = true;
      action(*attributes);
    });
    const std::size_t before = view->Doc().circuit.elements.size();
    Press(view, at);
    Release(view, at);
    EXPECT_TRUE(ran);
    view->SetMode(cirview::kModeSelect);
    if (view->Doc().circuit.elements.size() != before + 1) return nullptr;
    return &view->Doc().circuit.elements.back();
  }
  static QComboBox* Value(QWidget* d) { return d->findChild<QComboBox*>("AttributeValue"); }
  static QListWidget* Models(QWidget* d) { return d->findChild<QListWidget*>("ModelList"); }
  static void TypeValue(QWidget* d, const char* text) {
    QComboBox* value = Value(d);
    ASSERT_NE(value, nullptr);
    QWidget* focus = d->focusWidget();
    ASSERT_TRUE(focus == value || focus == value->lineEdit())
        << "the value has the keyboard, not " << (focus ? focus->objectName().toStdString() : "nothing");
    QTest::keyClicks(value, text);
  }
  // The value's text selected and deleted with the keyboard.
  static void ClearValueByKeys(QWidget* d) {
    QLineEdit* line = Value(d)->lineEdit();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Delete);
  }
  std::filesystem::path LibraryPath() const { return home.path() / "mine.lib"; }
  static constexpr const char* kMyDiodeLibrary = ".MODEL MYDIODE D(IS=1e-12 N=1 RS=0)\n";
  static constexpr double kDiodeVt = 1.380649e-23 * 300.15 / 1.602176634e-19;
  // 1 mA from a current source into a diode whose dialog runs `pickModel` (the user's
  // library, which holds MYDIODE, is named on the circuit's text page), both grounded;
  // the diode's voltage in every row of the transient's numeric output.
  std::vector<double> DiodeVoltagesAtOneMilliamp(const std::function<void(CAttributeDlg&)>& pickModel) {
    std::ofstream(LibraryPath()) << kMyDiodeLibrary;
    CCirDoc& doc = view->Doc();
    for (CircuitPage& page : doc.circuit.pages)
      if (page.type != kPageSchematic && page.text) {
        page.text->SetText(".LIB \"" + LibraryPath().string() + "\"\n");
        break;
      }
    CircuitElement* diode = nullptr;
    std::vector<double> volts = VoltagesAtOneMilliamp("Diode", pickModel, &diode);
    if (diode) {
      EXPECT_EQ(GetAttributeValue(diode, kAttrModel), "MYDIODE");
    }
    return volts;
  }
  // 1 mA from a current source into a two-pin part of the component (its dialog runs
  // `edit`), both grounded; the part's first pin voltage in every row of the transient's
  // numeric output.
  std::vector<double> VoltagesAtOneMilliamp(const char* component, const std::function<void(CAttributeDlg&)>& edit,
                                            CircuitElement** placed) {
    CCirDoc& doc = view->Doc();
    CircuitElement* source = PlaceWith("ISpice", {12, 10}, [](CAttributeDlg& d) {
      Value(&d)->setEditText("DC 1m");
      d.accept();
    });
    if (!source) return {};
    EXPECT_EQ(GetAttributeValue(source, kAttrValue), "DC 1m");
    CircuitElement* diode = PlaceWith(component, GetPinPosition(source, 1), edit);
    *placed = diode;
    if (!diode) return {};
    PlacementComponent() = Component("Ground");
    view->SetMode(cirview::kModeComponent);
    for (GridPoint at : {GetPinPosition(source, 0), GetPinPosition(diode, 1)}) {
      Press(view, at);
      Release(view, at);
    }
    view->SetMode(cirview::kModeSelect);
    RenumberNodesIfDirty(doc.circuit, true);
    const int anode = diode->pinNodes[0];
    EXPECT_GT(anode, 0);
    EXPECT_EQ(source->pinNodes[1], anode);
    EXPECT_EQ(diode->pinNodes[1], 0);
    return TransientColumn("v(" + std::to_string(anode) + ")");
  }
  // Saves the schematic and runs a transient of 11 rows with the expression in the
  // numeric output; the expression's values, with their scale.
  std::vector<double> TransientColumn(const std::string& expression) {
    CCirDoc& doc = view->Doc();
    std::string path = (home.path() / "user_model.cir").string();
    EXPECT_EQ(doc.SaveToPath(&path), 0);
    doc.SetPathName(path);
    window->Command(cmd::kTransient);
    auto* analysis = dynamic_cast<CG2DDoc*>(doc.analysisDocument);
    if (!analysis) {
      ADD_FAILURE() << "no analysis";
      return {};
    }
    AnalysisKindLimits& k = analysis->limits.kinds[0];
    k.fields[0] = "1u";
    k.fields[1] = "100n";
    k.fields[2] = "11";
    if (k.rows.empty()) analysis->limits.SetLimitsRowCount(0, 1);
    k.rows[0].yExpression = expression;
    k.rows[0].xExpression = "T";
    k.rows[0].options |= kRowNumericOutput;
    window->Command(cmd::kRun);
    std::ifstream in(NumericOutputFileName(doc.PathName(), 0), std::ios::binary);
    // The table: a row of units ("(m)" for millivolts) per column, then the values.
    auto scaleOf = [](const std::string& unit) {
      const char c = unit.size() > 1 ? unit[1] : ')';
      return c == 'u' ? 1e-6 : c == 'n' ? 1e-9 : c == 'm' ? 1e-3 : c == 'p' ? 1e-12 : 1.0;
    };
    std::vector<double> volts;
    bool inTable = false;
    double valueScale = 1;
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      double t, v;
      if (fields >> t >> v) {
        if (inTable) volts.push_back(v * valueScale);
      } else if (const std::size_t first = line.find_first_not_of(' ');
                 !inTable && first != std::string::npos && line[first] == '(') {
        std::istringstream units(line);
        std::string timeUnit, valueUnit;
        units >> timeUnit >> valueUnit;
        valueScale = scaleOf(valueUnit);
        inTable = true;
      }
    }
    if (volts.empty()) ADD_FAILURE() << ReadFile(NumericOutputFileName(doc.PathName(), 0));
    window->Command(cmd::kExitAnalysis);
    return volts;
  }
  CCirView* view = nullptr;
};

TEST_F(AttributeDialogTest, TheTypedValueReplacesTheSelectedOneAndEnterIsOk) {
  CircuitElement* resistor = PlaceWith("Resistor", {10, 10}, [](CAttributeDlg& d) {
    EXPECT_EQ(Value(&d)->currentText(), "") << "a new resistor has no value yet";
    TypeValue(&d, "4.7k");
    QTest::keyClick(Value(&d), Qt::Key_Return);
  });
  ASSERT_NE(resistor, nullptr);
  EXPECT_EQ(GetAttributeValue(resistor, kAttrValue), "4.7k");
  EXPECT_EQ(GetAttributeValue(resistor, kAttrPart), "R1");
  // Cancel on placing leaves no part behind.
  CircuitElement* none = PlaceWith("Resistor", {30, 10}, [](CAttributeDlg& d) { d.reject(); });
  EXPECT_EQ(none, nullptr);
}

TEST_F(AttributeDialogTest, AMissingOrReservedModelNameKeepsTheDialogOpen) {
  std::vector<std::string> boxes;
  CircuitElement* diode = PlaceWith("Diode", {10, 10}, [&](CAttributeDlg& d) {
    EXPECT_TRUE(d.Edit().IsModelNameRow(d.SelectedRow())) << "a diode opens on its model";
    for (const char* name : {"", "PI"}) {
      Value(&d)->setEditText(name);
      BoxAnswerer answer(1);
      d.accept();
      (void)QTest::qWaitFor([&] { return answer.count >= 1; }, 60000);
      EXPECT_EQ(answer.count, 1) << name;
      if (!answer.texts.empty()) boxes.push_back(answer.texts[0]);
      EXPECT_TRUE(d.isVisible()) << "the dialog stays open after " << name;
    }
    // The program's NOM.LIB lists its generic diodes; picking one names the model.
    QListWidget* models = Models(&d);
    const auto found = models->findItems("GENERIC_D", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    models->setCurrentItem(found[0]);
    EXPECT_EQ(Value(&d)->currentText(), "GENERIC_D");
    const std::string line = d.findChild<QLabel*>("SourceLine")->text().toStdString();
    EXPECT_EQ(line.rfind("Source:Global library located at ", 0), 0u) << line;
    EXPECT_NE(line.find("NOM.LIB"), std::string::npos) << line;
    d.accept();
  });
  ASSERT_NE(diode, nullptr);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("No Model Name Given."), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("Illegal use of reserved variable or symbol, 'PI'."), std::string::npos) << boxes[1];
  EXPECT_EQ(GetAttributeValue(diode, kAttrModel), "GENERIC_D");
}

TEST_F(AttributeDialogTest, TheModelListHoldsTheUsersLibraryAndTheCircuitsOwnModels) {
  const std::filesystem::path library = home.path() / "mine.lib";
  std::ofstream(library) << ".MODEL MYDIODE D(IS=1e-12)\n";
  CCirDoc& doc = view->Doc();
  for (CircuitPage& page : doc.circuit.pages)
    if (page.type != kPageSchematic && page.text) {
      page.text->SetText(".LIB \"" + library.string() + "\"\n.MODEL LOCALD D(IS=2e-12)\n");
      break;
    }
  CircuitElement* diode = PlaceWith("Diode", {10, 10}, [&](CAttributeDlg& d) {
    QListWidget* models = Models(&d);
    EXPECT_EQ(models->findItems("MYDIODE", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(models->findItems("LOCALD", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(models->findItems("GENERIC_NPN", Qt::MatchExactly).size(), 0) << "only diodes";
    models->setCurrentItem(models->findItems("MYDIODE", Qt::MatchExactly).value(0));
    d.accept();
  });
  ASSERT_NE(diode, nullptr);
  EXPECT_EQ(GetAttributeValue(diode, kAttrModel), "MYDIODE");
}

// A circuit's own model given as AKO of another shows its own parameters in the grid, as
// the user wrote them, while the dialog is open: the dialog reads the statement alone and
// does not refuse it for the base it did not read. An edited value is written back into
// the statement, which stays AKO of its base. Closing the dialog leaves the compile strict
// again.
TEST_F(AttributeDialogTest, AnAkoModelOfTheCircuitShowsItsOwnParameters) {
  CCirDoc& doc = view->Doc();
  for (CircuitPage& page : doc.circuit.pages)
    if (page.type != kPageSchematic && page.text) {
      page.text->SetText(".MODEL LocalD D(IS=2e-12 N=1.5)\r\n.MODEL Slow AKO:LocalD D(BV=50 TT=5n)\r\n");
      break;
    }
  BoxAnswerer boxes(1);
  std::string bv, tt;
  bool kept = false;
  CircuitElement* diode = PlaceWith("Diode", {10, 10}, [&](CAttributeDlg& d) {
    EXPECT_EQ(Models(&d)->findItems("SLOW", Qt::MatchExactly).size(), 1) << "the list offers the circuit's AKO model";
    ClearValueByKeys(&d);
    TypeValue(&d, "Slow");
    QTest::keyClick(Value(&d)->lineEdit(), Qt::Key_Tab);  // the name is left: its model loads
    auto* grid = d.findChild<ModelParameterGrid*>("ModelParameters");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(test::ParameterField(grid, "BV"), nullptr);
    bv = test::ParameterField(grid, "BV")->text().toStdString();
    tt = test::ParameterField(grid, "TT")->text().toStdString();
    kept = Compile().g_keepStatementCase;
    QLineEdit* field = test::ParameterField(grid, "BV");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "60");
    QTest::keyClick(field, Qt::Key_Return);  // stores the field, then is the dialog's OK
    EXPECT_FALSE(d.isVisible());
  });
  ASSERT_NE(diode, nullptr);
  EXPECT_EQ(GetAttributeValue(diode, kAttrModel), "Slow");
  std::string text;
  for (CircuitPage& page : doc.circuit.pages)
    if (page.type != kPageSchematic && page.text) text += page.text->Text();
  EXPECT_NE(text.find(".MODEL LocalD D(IS=2e-12 N=1.5)"), std::string::npos) << "the base as it was: " << text;
  const std::size_t slow = text.find(".MODEL Slow AKO:LocalD D (");
  ASSERT_NE(slow, std::string::npos) << "the edited model is still AKO of its base: " << text;
  EXPECT_NE(text.find("BV=60", slow), std::string::npos) << text;
  EXPECT_NE(text.find("TT=5n", slow), std::string::npos) << text;
  EXPECT_EQ(text.find("IS=", slow), std::string::npos) << "the base's values are not copied in: " << text;
  EXPECT_EQ(bv, "50");
  EXPECT_EQ(tt, "5n");
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
  EXPECT_TRUE(kept) << "statements keep their case while the dialog is open";
  EXPECT_FALSE(Compile().g_keepStatementCase) << "and the compile is strict again after it";
}

// A current source typed in the dialog drives a diode whose model is picked from the
// user's library: the run gives V = Vt ln(I/IS + 1) (N = 1, no series resistance).
TEST_F(AttributeDialogTest, AModelOfTheUsersLibraryReachesTheRun) {
  BoxAnswerer boxes(1);
  const std::vector<double> volts = DiodeVoltagesAtOneMilliamp([](CAttributeDlg& d) {
    QListWidget* models = Models(&d);
    models->setCurrentItem(models->findItems("MYDIODE", Qt::MatchExactly).value(0));
    d.accept();
  });
  EXPECT_GT(volts.size(), 5u);
  for (double v : volts) EXPECT_NEAR(v, kDiodeVt * std::log(1e-3 / 1e-12 + 1), 1e-3);
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
}

// The parameter grid shows the picked library model's values; IS typed there is written
// into the circuit (a copy of the model on its Models page; the library stays) and the
// run's diode voltage moves by Vt ln(100) with IS a hundred times smaller.
TEST_F(AttributeDialogTest, AValueEditedInTheParameterGridReachesTheRun) {
  BoxAnswerer boxes(1);
  std::string shownIs, lineBefore, lineAfter;
  const std::vector<double> volts = DiodeVoltagesAtOneMilliamp([&](CAttributeDlg& d) {
    QListWidget* models = Models(&d);
    models->setCurrentItem(models->findItems("MYDIODE", Qt::MatchExactly).value(0));
    ModelParameterGrid* grid = d.findChild<ModelParameterGrid*>("ModelParameters");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisibleTo(&d));
    EXPECT_TRUE(grid->isEnabled()) << "the model's name is selected";
    QLineEdit* is = test::ParameterField(grid, "IS");
    ASSERT_NE(is, nullptr);
    shownIs = is->text().toStdString();
    lineBefore = d.findChild<QLabel*>("SourceLine")->text().toStdString();
    is->selectAll();
    QTest::keyClicks(is, "1e-14");
    EXPECT_EQ(d.EditedModelStatement(), "") << "nothing is stored while the field is typed in";
    // Return stores the field, then is the dialog's OK.
    QTest::keyClick(is, Qt::Key_Return);
    lineAfter = d.findChild<QLabel*>("SourceLine")->text().toStdString();
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(shownIs, "1p");
  EXPECT_EQ(lineBefore, "Source:Global library located at " + LibraryPath().string());
  EXPECT_EQ(lineAfter.rfind("Source:Local text area of ", 0), 0u) << lineAfter;
  EXPECT_GT(volts.size(), 5u);
  for (double v : volts) EXPECT_NEAR(v, kDiodeVt * std::log(1e-3 / 1e-14 + 1), 1e-3);
  CCirDoc& doc = view->Doc();
  const std::string models = doc.PageText(FindModelsPage(doc))->Text();
  EXPECT_NE(models.find("*** From file " + LibraryPath().string() + "\r\n.MODEL MYDIODE D ("), std::string::npos) << models;
  EXPECT_EQ(ReadFile(LibraryPath()), kMyDiodeLibrary) << "the library itself is not changed";
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
}

// LEVEL 8 typed into a level-3 NMOS model asks first: No puts LEVEL 3 back with the
// model's values, Yes shows the BSIM3 parameters with LEVEL 8, and OK writes that model.
TEST_F(AttributeDialogTest, ALevelOfAnotherMosfetParameterSetAsksFirst) {
  CCirDoc& doc = view->Doc();
  TextBuffer* text = doc.PageText(FindModelsPage(doc));
  text->SetText(".MODEL M3 NMOS (LEVEL=3 VTO=0.8)\r\n");
  std::vector<std::string> asked;
  CircuitElement* mosfet = PlaceWith("NMOS", {10, 10}, [&](CAttributeDlg& d) {
    Models(&d)->setCurrentItem(Models(&d)->findItems("M3", Qt::MatchExactly).value(0));
    ModelParameterGrid* grid = d.findChild<ModelParameterGrid*>("ModelParameters");
    ASSERT_NE(test::ParameterField(grid, "VTO"), nullptr);
    EXPECT_EQ(test::ParameterField(grid, "VTO")->text(), "800m");
    {
      BoxAnswerer no(kButtonNo);
      QLineEdit* level = test::ParameterField(grid, "LEVEL");
      level->setText("8");
      emit level->editingFinished();
      (void)QTest::qWaitFor([&] { return !no.texts.empty(); }, 60000);
      asked.insert(asked.end(), no.texts.begin(), no.texts.end());
    }
    EXPECT_EQ(test::ParameterField(grid, "LEVEL")->text(), "3");
    EXPECT_EQ(test::ParameterField(grid, "VTH0"), nullptr);
    {
      BoxAnswerer yes(kButtonYes);
      QLineEdit* level = test::ParameterField(grid, "LEVEL");
      level->setText("8");
      emit level->editingFinished();
      (void)QTest::qWaitFor([&] { return !yes.texts.empty(); }, 60000);
      asked.insert(asked.end(), yes.texts.begin(), yes.texts.end());
    }
    EXPECT_EQ(test::ParameterField(grid, "LEVEL")->text(), "8");
    EXPECT_NE(test::ParameterField(grid, "VTH0"), nullptr) << "the BSIM3 parameters";
    EXPECT_EQ(test::ParameterField(grid, "VTO"), nullptr);
    d.accept();
  });
  ASSERT_NE(mosfet, nullptr);
  ASSERT_EQ(asked.size(), 2u);
  for (const std::string& box : asked) EXPECT_NE(box.find("lose the old model data"), std::string::npos) << box;
  EXPECT_EQ(text->Text().rfind(".MODEL M3 NMOS (", 0), 0u) << text->Text();
  EXPECT_NE(text->Text().find("LEVEL=8"), std::string::npos) << text->Text();
  EXPECT_EQ(text->Text().find("VTO="), std::string::npos) << text->Text();
}

// A transmission line's grid offers its two forms: the ideal line's fields are typed with
// "Ideal", the lossy line's with "Lossy"; OK after "Lossy" writes only the lossy values.
TEST_F(AttributeDialogTest, TheLineFormRadiosChooseTheFieldsOfATransmissionLine) {
  CCirDoc& doc = view->Doc();
  TextBuffer* text = doc.PageText(FindModelsPage(doc));
  text->SetText(".MODEL T1 TRN (ZO=50 TD=1n)\r\n");
  CircuitElement* line = PlaceWith("Tline", {10, 10}, [&](CAttributeDlg& d) {
    for (int i = 0; i < d.Edit().RowCount(); ++i)
      if (d.Edit().IsModelNameRow(i)) d.SelectRow(i);
    Models(&d)->setCurrentItem(Models(&d)->findItems("T1", Qt::MatchExactly).value(0));
    ModelParameterGrid* grid = d.findChild<ModelParameterGrid*>("ModelParameters");
    ASSERT_TRUE(grid->isEnabled());
    QRadioButton* ideal = grid->findChild<QRadioButton*>("FirstLineForm");
    QRadioButton* lossy = grid->findChild<QRadioButton*>("SecondLineForm");
    ASSERT_TRUE(ideal->isVisibleTo(&d));
    EXPECT_EQ(ideal->text(), "Ideal");
    EXPECT_EQ(lossy->text(), "Lossy");
    EXPECT_TRUE(ideal->isChecked());
    EXPECT_TRUE(test::ParameterField(grid, "ZO")->isEnabled());
    EXPECT_FALSE(test::ParameterField(grid, "R")->isEnabled());
    lossy->click();
    EXPECT_FALSE(test::ParameterField(grid, "ZO")->isEnabled());
    for (const char* name : {"R", "L", "C", "LEN"}) {
      QLineEdit* field = test::ParameterField(grid, name);
      ASSERT_TRUE(field->isEnabled()) << name;
      field->setText(std::string_view(name) == "L" ? "250n" : std::string_view(name) == "C" ? "100p" : "1");
      emit field->editingFinished();
    }
    d.accept();
  });
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(text->Text().rfind(".MODEL T1 TRN (", 0), 0u) << text->Text();
  for (const char* written : {"R=1", "L=250n", "C=100p", "LEN=1"})
    EXPECT_NE(text->Text().find(written), std::string::npos) << written << " in " << text->Text();
  for (const char* dropped : {"ZO=", "TD="}) EXPECT_EQ(text->Text().find(dropped), std::string::npos) << text->Text();
}

TEST_F(AttributeDialogTest, ThePulsePageBuildsTheSourceValue) {
  CircuitElement* source = PlaceWith("VSpice", {10, 10}, [&](CAttributeDlg& d) {
    auto* tabs = d.findChild<SourceWaveformPages*>("SourceTabs");
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->currentIndex(), kSourceTabPulse) << "a source without a value starts on Pulse";
    // The Sin page, then the first preset of the Pulse page.
    tabs->setCurrentIndex(2);
    EXPECT_EQ(GetAttributeValue(&d.Edit().Copy(), kAttrValue), "DC 0 AC 1 0 SIN 0 1 1meg 0 0 0");
    tabs->setCurrentIndex(kSourceTabPulse);
    auto* typical = tabs->widget(kSourceTabPulse)->findChild<QPushButton*>("Preset1");
    ASSERT_NE(typical, nullptr);
    EXPECT_EQ(typical->text(), "Typical");
    typical->click();
    // A field typed and left.
    auto* width = tabs->widget(kSourceTabPulse)->findChild<QLineEdit*>("Parameter5");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->text(), "400n");
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "300n");
    d.findChild<QListWidget*>("AttributeList")->setFocus();
    QApplication::processEvents();
    d.accept();
  });
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(GetAttributeValue(source, kAttrValue), "DC 0 AC 1 0 PULSE 0 5 100n 20n 20n 300n 1u");
}

// A pulse source's model fields open as soon as a model name is typed, and "New" keeps
// the typed name of a model that does not exist yet; with nothing typed it proposes one.
TEST_F(AttributeDialogTest, ATypedNewModelNameOpensTheFieldsAndNewKeepsIt) {
  CircuitElement* pulse = PlaceWith("Pulse Source", {10, 10}, [&](CAttributeDlg& d) {
    ASSERT_TRUE(d.Edit().IsModelNameRow(d.SelectedRow())) << "a pulse source opens on its model";
    auto* grid = d.findChild<ModelParameterGrid*>("ModelParameters");
    auto* newModel = d.findChild<QPushButton*>("New");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(newModel, nullptr);
    ClearValueByKeys(&d);
    EXPECT_FALSE(grid->isEnabled()) << "no model named yet";
    TypeValue(&d, "MYPULSE");
    EXPECT_TRUE(grid->isEnabled()) << "the typed name opens the fields before the value is left";
    QTest::mouseClick(newModel, Qt::LeftButton);
    EXPECT_EQ(Value(&d)->currentText(), "MYPULSE") << "New keeps the typed name";
    EXPECT_TRUE(grid->isEnabled());
    if (const QByteArray folder = qgetenv("QV_SCREENSHOT_DIR"); !folder.isEmpty())
      d.grab().save(QString::fromLocal8Bit(folder) + "/attribute-dialog-new-model.png");
    d.accept();
  });
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(GetAttributeValue(pulse, kAttrModel), "MYPULSE");
  CircuitElement* second = PlaceWith("Pulse Source", {30, 10}, [&](CAttributeDlg& d) {
    ClearValueByKeys(&d);  // the first one's model is offered
    QTest::mouseClick(d.findChild<QPushButton*>("New"), Qt::LeftButton);
    EXPECT_EQ(Value(&d)->currentText().left(8), "NewModel") << "nothing typed: a proposed name";
    d.accept();
  });
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetAttributeValue(second, kAttrModel).rfind("NewModel", 0), 0u);
}

TEST_F(AttributeDialogTest, DoubleClickStepsAndCancelRestoresEveryPart) {
  CircuitElement* r1 = PlaceWith("Resistor", {10, 10}, [](CAttributeDlg& d) {
    Value(&d)->setEditText("1k");
    d.accept();
  });
  CircuitElement* r2 = PlaceWith("Resistor", {10, 30}, [](CAttributeDlg& d) {
    Value(&d)->setEditText("2k");
    d.accept();
  });
  ASSERT_TRUE(r1 && r2);
  const GridRect bounds = GetElementBounds(*r1);
  const GridPoint body{(bounds.left + bounds.right) / 16, (bounds.top + bounds.bottom) / 16};
  // OK after a step writes both parts.
  bool stepped = false;
  WhenModalShows([&](QWidget* dialog) {
    auto& d = dynamic_cast<CAttributeDlg&>(*dialog);
    EXPECT_EQ(Value(&d)->currentText(), "1k");
    Value(&d)->setEditText("10k");
    d.findChild<QPushButton*>("NextPart")->click();
    EXPECT_EQ(Value(&d)->currentText(), "2k") << "the next resistor";
    Value(&d)->setEditText("20k");
    stepped = true;
    d.accept();
  });
  QTest::mouseDClick(view->Area(), Qt::LeftButton, {}, At(view, body));
  ASSERT_TRUE(stepped);
  auto value = [&](int n) {
    int i = 0;
    for (CircuitElement& e : view->Doc().circuit.elements)
      if (e.kind == kElementPart && i++ == n) return GetAttributeValue(&e, kAttrValue);
    return std::string();
  };
  EXPECT_EQ(value(0), "10k");
  EXPECT_EQ(value(1), "20k");
  // Cancel after a step: both as before.
  WhenModalShows([&](QWidget* dialog) {
    auto& d = dynamic_cast<CAttributeDlg&>(*dialog);
    Value(&d)->setEditText("1");
    d.findChild<QPushButton*>("NextPart")->click();
    Value(&d)->setEditText("2");
    d.reject();
  });
  QTest::mouseDClick(view->Area(), Qt::LeftButton, {}, At(view, body));
  EXPECT_EQ(value(0), "10k");
  EXPECT_EQ(value(1), "20k");
}

TEST_F(AttributeDialogTest, ChangeGivesTheValueToThePartsLeftSelectedAndExpandEditsIt) {
  std::vector<CircuitElement*> parts;
  for (const char* value : {"1k", "2k", "3k"}) {
    const std::string text = value;
    parts.push_back(PlaceWith("Resistor", {10, 10 + 20 * static_cast<int>(parts.size())}, [text](CAttributeDlg& d) {
      Value(&d)->setEditText(QString::fromStdString(text));
      d.accept();
    }));
    ASSERT_NE(parts.back(), nullptr);
  }
  const GridRect bounds = GetElementBounds(*parts[0]);
  const GridPoint body{(bounds.left + bounds.right) / 16, (bounds.top + bounds.bottom) / 16};
  std::string listTitle;
  std::vector<std::string> listed;
  QTimer companion;
  QObject::connect(&companion, &QTimer::timeout, [&] {
    QWidget* top = QApplication::activeModalWidget();
    if (!top) return;
    if (top->objectName() == "SelectList") {
      auto* entries = top->findChild<QListWidget*>("Entries");
      listTitle = top->windowTitle().toStdString();
      for (int i = 0; i < entries->count(); ++i) listed.push_back(entries->item(i)->text().toStdString());
      entries->item(1)->setSelected(false);
      static_cast<QDialog*>(top)->accept();
    } else if (top->objectName() == "ExpandAttribute") {
      auto* text = top->findChild<QPlainTextEdit*>("ExpandedText");
      text->setPlainText("  5k\n");
      static_cast<QDialog*>(top)->accept();
    }
  });
  companion.start(10);
  WhenModalShows([&](QWidget* dialog) {
    auto& d = dynamic_cast<CAttributeDlg&>(*dialog);
    d.findChild<QPushButton*>("Expand")->click();
    EXPECT_EQ(Value(&d)->currentText(), "5k") << "the expanded text, trimmed";
    d.findChild<QPushButton*>("ChangeAll")->click();
    d.accept();
  });
  QTest::mouseDClick(view->Area(), Qt::LeftButton, {}, At(view, body));
  EXPECT_EQ(listTitle, "Change VALUE Attribute To 5k for selected part names");
  EXPECT_EQ(listed, (std::vector<std::string>{"R2 2k", "R3 3k"}));
  EXPECT_EQ(GetAttributeValue(parts[0], kAttrValue), "5k");
  EXPECT_EQ(GetAttributeValue(parts[1], kAttrValue), "5k");
  EXPECT_EQ(GetAttributeValue(parts[2], kAttrValue), "3k") << "left out of the list's choice";
}


TEST_F(AttributeDialogTest, BrowseGivesTheFileAttributeTheChosenFile) {
  const std::filesystem::path usr = home.path() / "wave.usr";
  test::WriteBytes(usr, "0 0\n1 1\n");
  std::vector<std::string> seen;
  CircuitElement* source = PlaceWith("User Source", {10, 10}, [&](CAttributeDlg& d) {
    auto* browse = d.findChild<QPushButton*>("Browse");
    ASSERT_NE(browse, nullptr);
    int fileRow = -1;
    for (int i = 0; i < d.Edit().RowCount(); ++i) {
      d.SelectRow(i);
      const bool isFile = d.Edit().Row(i)->keyId == kAttrFile;
      EXPECT_EQ(browse->isEnabled(), isFile) << "row " << i;
      if (isFile) fileRow = i;
    }
    ASSERT_GE(fileRow, 0) << "a user source names its waveform file";
    d.SelectRow(fileRow);
    WhenModalShows([&](QWidget* dialog) {
      auto* files = dynamic_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      seen = {files->windowTitle().toStdString(), files->nameFilters().value(0).toStdString()};
      test::TypeFileName(files, usr.string());
      static_cast<QDialog*>(files)->accept();
    });
    browse->click();
    EXPECT_EQ(Value(&d)->currentText().toStdString(), usr.string());
    d.accept();
  });
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"Browse", "Waveform (*.usr *.USR)"}));
  EXPECT_EQ(GetAttributeValue(source, kAttrFile), usr.string());
}

TEST(PartDataFileFilterTest, TheFilterFollowsThePartKind) {
  int modelled = -1, plain = -1;
  for (int type = 0; type < kElectricalTypeCount && (modelled < 0 || plain < 0); ++type) {
    if (type == 16 || type == 22 || type == 49 || type == 124 || type == 136 || (type >= 101 && type <= 112)) continue;
    (ElectricalTypeTable[type].modelType >= 0 ? modelled : plain) = type;
  }
  struct Case {
    int kind, ports;
    std::string filter;
    int pathKind;
  } cases[] = {
      {16, 0, FilterTextOf(kWaveformFilter), 0},
      {22, 0, "Macro (*.MAC)|*.MAC|", 1},
      {49, 0, "subckt (*.LIB;*.CKT)|*.LIB;*.CKT|", 1},
      {101, 0, FilterTextOf(10149), 0},
      {112, 0, FilterTextOf(10149), 0},
      {124, 0, "SPICE Stim (*.STM)|*.STM|", 0},
      {136, 2, "Touchstone File (*.s2p;*.z2p;*.y2p;*.g2p;*.h2p;*.t2p;*.a2p)|*.s2p;*.z2p;*.y2p;*.g2p;*.h2p;*.t2p;*.a2p|", 0},
      {136, 4, "Touchstone File (*.s4p;*.z4p;*.y4p)|*.s4p;*.z4p;*.y4p|", 0},
      {modelled, 0, FilterTextOf(10114), 1},
      {plain, 0, FilterTextOf(kAllFilesFilter), 0},
  };
  for (const Case& c : cases) {
    const PartDataFileFilter f = PartDataFileFilterOf(c.kind, c.ports);
    EXPECT_EQ(f.filterText, c.filter) << c.kind;
    EXPECT_EQ(f.pathKind, c.pathKind) << c.kind;
  }
}


// The attribute dialog's row of an attribute id (-1 when the part has none).
int RowOfAttribute(CAttributeDlg& d, int id) {
  for (int i = 0; i < d.Edit().RowCount(); ++i)
    if (d.Edit().Row(i)->keyId == id) return i;
  return -1;
}

// Puts the text at the end of the text box's first line, as typed.
void TypeAfterFirstLine(QPlainTextEdit* box, const char* text) {
  box->setFocus();
  QTextCursor cursor = box->textCursor();
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::EndOfLine);
  box->setTextCursor(cursor);
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClicks(box, text);
}

// A subcircuit block named anew shows the skeleton of the name with the block's pins; the
// body typed into it goes onto the circuit's Text page with OK, and the run uses it:
// 1 mA into the 2k it holds is 2 V.
TEST_F(AttributeDialogTest, TheSubcktTextTypedForANewNameIsWrittenAndRuns) {
  BoxAnswerer boxes(1);
  std::string skeleton, lineAfter;
  CircuitElement* block = nullptr;
  const std::vector<double> volts = VoltagesAtOneMilliamp("Subckt 2", [&](CAttributeDlg& d) {
    auto* text = d.findChild<QPlainTextEdit*>("DefinitionText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisibleTo(&d));
    const int nameRow = RowOfAttribute(d, kAttrName);
    ASSERT_GE(nameRow, 0);
    d.SelectRow(nameRow);
    Value(&d)->lineEdit()->selectAll();
    TypeValue(&d, "TWOK");
    skeleton = text->toPlainText().toStdString();
    TypeAfterFirstLine(text, "R1 1 2 2k");
    lineAfter = d.findChild<QLabel*>("SourceLine")->text().toStdString();
    d.accept();
  }, &block);
  EXPECT_EQ(skeleton, ".SUBCKT TWOK 1 2 \n.ENDS TWOK");
  EXPECT_EQ(lineAfter.rfind("Source:Local text area of ", 0), 0u) << lineAfter;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GetAttributeValue(block, kAttrName), "TWOK");
  CCirDoc& doc = view->Doc();
  const std::string page = doc.PageText(doc.FindTextPage())->Text();
  EXPECT_NE(page.find(".SUBCKT TWOK 1 2 \r\nR1 1 2 2k\r\n.ENDS TWOK"), std::string::npos) << page;
  EXPECT_GT(volts.size(), 5u);
  for (double v : volts) EXPECT_NEAR(v, 2.0, 1e-6);
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
}

// A block whose NAME a library of the circuit defines shows that definition and where it
// stands; OK without an edit leaves the circuit's text alone. Cancel after an edit too.
TEST_F(AttributeDialogTest, ALibrarySubcktIsShownAndOnlyAnEditIsWritten) {
  std::ofstream(home.path() / "blocks.lib") << ".SUBCKT HALF in out\nR1 in out 1k\n.ENDS HALF\n";
  CCirDoc& doc = view->Doc();
  TextBuffer* page = doc.PageText(doc.FindTextPage());
  const std::string before = ".LIB \"" + (home.path() / "blocks.lib").string() + "\"\r\n";
  page->SetText(before);
  std::string shown, line;
  CircuitElement* block = PlaceWith("Subckt 2", {10, 10}, [&](CAttributeDlg& d) {
    d.SelectRow(RowOfAttribute(d, kAttrName));
    TypeValue(&d, "half");
    shown = d.findChild<QPlainTextEdit*>("DefinitionText")->toPlainText().toStdString();
    line = d.findChild<QLabel*>("SourceLine")->text().toStdString();
    d.accept();
  });
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(shown, ".SUBCKT HALF in out\nR1 in out 1k\n.ENDS HALF");
  EXPECT_EQ(line, "Source:Global library located at " + (home.path() / "blocks.lib").string());
  EXPECT_EQ(page->Text(), before);
  WhenModalShows([&](QWidget* dialog) {
    auto* text = dialog->findChild<QPlainTextEdit*>("DefinitionText");
    TypeAfterFirstLine(text, "R2 in out 1k");
    static_cast<QDialog*>(dialog)->reject();
  });
  RunPartAttributeDialog(view->Area(), doc, *block);
  EXPECT_EQ(page->Text(), before) << "Cancel writes nothing";
}

// A stimulus shows the .define its COMMAND names while COMMAND is selected; a define the
// text names anew becomes the COMMAND, and OK writes it beside the first.
TEST_F(AttributeDialogTest, AStimulusShowsAndWritesTheDefineItsCommandNames) {
  CCirDoc& doc = view->Doc();
  TextBuffer* page = doc.PageText(doc.FindTextPage());
  page->SetText(".define CLK\r\n+ 0ns 0\r\n+ 10ns 1\r\n");
  std::string found, hiddenOther;
  CircuitElement* stimulus = PlaceWith("Digital Stimulus", {10, 10}, [&](CAttributeDlg& d) {
    auto* text = d.findChild<QPlainTextEdit*>("DefinitionText");
    const int command = RowOfAttribute(d, 13);
    ASSERT_GE(command, 0);
    EXPECT_EQ(d.SelectedRow(), command) << "a stimulus opens on its COMMAND";
    EXPECT_TRUE(text->isVisibleTo(&d));
    d.SelectRow(command);
    Value(&d)->lineEdit()->selectAll();
    TypeValue(&d, "clk");
    found = text->toPlainText().toStdString();
    d.SelectRow(command == 0 ? 1 : 0);
    hiddenOther = text->isVisibleTo(&d) ? "shown" : "hidden";
    d.SelectRow(command);
    text->selectAll();
    text->setFocus();
    QTest::keyClicks(text, ".define fast");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "+ 0ns 1");
    EXPECT_EQ(d.Edit().Row(command)->value, "fast");
    d.accept();
  });
  ASSERT_NE(stimulus, nullptr);
  EXPECT_EQ(found, ".define CLK\n+ 0ns 0\n+ 10ns 1");
  EXPECT_EQ(hiddenOther, "hidden");
  EXPECT_EQ(GetAttributeValue(stimulus, 13), "fast") << "as the text names it";
  EXPECT_EQ(page->Text(), ".define CLK\r\n+ 0ns 0\r\n+ 10ns 1\r\n.define fast\r\n+ 0ns 1\r\n");
}


}  // namespace
}  // namespace qv::test_ui

namespace qv::test_ui {
namespace {

// A MOSFET naming a binned family: the grid shows the bin whose L and W ranges hold the
// part's sizes, whichever bin of the family was clicked in the list, and follows a new
// VALUE; OK keeps the family's name without a message.
TEST_F(AttributeDialogTest, TheGridOfABinnedMosfetShowsTheBinItsSizesPick) {
  CCirDoc& doc = view->Doc();
  doc.PageText(FindModelsPage(doc))
      ->SetText(".MODEL NCH.1 NMOS (LEVEL=8 VTH0=0.4 LMIN=0.18U LMAX=0.5U WMIN=1U WMAX=10U)\r\n"
                ".MODEL NCH.2 NMOS (LEVEL=8 VTH0=0.6 LMIN=0.5U LMAX=5U WMIN=1U WMAX=10U)\r\n");
  BoxAnswerer boxes(1);
  std::vector<std::string> shownVth0;
  CircuitElement* mosfet = PlaceWith("NMOS", {10, 10}, [&](CAttributeDlg& d) {
    ModelParameterGrid* grid = d.findChild<ModelParameterGrid*>("ModelParameters");
    ASSERT_NE(grid, nullptr);
    auto vth0 = [&] {
      QLineEdit* field = test::ParameterField(grid, "VTH0");
      return field ? field->text().toStdString() : std::string("(no VTH0)");
    };
    const int valueRow = RowOfAttribute(d, kAttrValue);
    const int modelRow = RowOfAttribute(d, kAttrModel);
    ASSERT_GE(valueRow, 0);
    ASSERT_GE(modelRow, 0);
    d.SelectRow(valueRow);
    Value(&d)->setEditText("L=0.3u W=2u");
    d.SelectRow(modelRow);
    // The second bin clicked: the family is named, and the sizes pick the first bin.
    const auto items = Models(&d)->findItems("NCH.2", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    Models(&d)->setCurrentItem(items[0]);
    EXPECT_EQ(Value(&d)->currentText(), "NCH");
    shownVth0.push_back(vth0());
    // A length of the second bin's range.
    d.SelectRow(valueRow);
    Value(&d)->setEditText("L=2u W=2u");
    d.SelectRow(modelRow);
    shownVth0.push_back(vth0());
    d.accept();
    QApplication::processEvents();
    if (d.isVisible()) d.reject();
  });
  ASSERT_NE(mosfet, nullptr);
  EXPECT_EQ(boxes.count, 0) << (boxes.texts.empty() ? "" : boxes.texts[0]);
  EXPECT_EQ(shownVth0, (std::vector<std::string>{"400m", "600m"}));
  EXPECT_EQ(GetAttributeValue(mosfet, kAttrModel), "NCH");
  EXPECT_EQ(GetAttributeValue(mosfet, kAttrValue), "L=2u W=2u");
}

}  // namespace
}  // namespace qv::test_ui
