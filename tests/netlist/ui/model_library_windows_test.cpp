// The model library windows driven through the program's main window: the library editor
// (open, edit, save, the circuit simulating the new value), Find Model Name, the limits
// editor (user.san and the next run's warning), the library check's report and Refresh
// Models as one undo step. Each scenario runs offscreen and again on a real X server (the
// RealX tests under Xvfb); QV_SCREENSHOT_DIR makes them save pictures of the windows.
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <chrono>
#include <thread>

#include "core/text_utils.h"
#include "core/undo_list.h"
#include "devices/model_type_table.h"
#include "netlist/models/library_editing.h"
#include "netlist/models/model_limits.h"
#include "netlist/ui/find_model_dialog.h"
#include "netlist/ui/library_window.h"
#include "netlist/ui/limits_editor_dialog.h"
#include "netlist/ui/refresh_models_dialog.h"
#include "app/ui/model_library_commands.h"
#include "app/ui/revert_command.h"
#include "circuit/circuit_element.h"
#include "circuit/component_library_file.h"
#include "circuit/ui/save_as_old_dialog.h"
#include "plot/old_circuit_file.h"
#include "tests/app/program_run.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {
namespace {

std::string ScreenshotFolder() {
  const char* folder = std::getenv("QV_SCREENSHOT_DIR");
  return folder ? folder : "";
}

bool OnRealX() { return QGuiApplication::platformName() == "xcb"; }

double& Value(LibraryModel& model, const char* parameter) {
  return model.values[static_cast<std::size_t>(FindModelParameter(model.type, parameter))];
}

// A divider whose lower resistor takes its multiplier R from the library.
const char* const kDivider =
    "divider\n.LIB parts.lbr\nV1 1 0 DC 1\nR1 1 2 1K\nR2 2 0 RMOD 1K\n.OPTIONS NUMDGT=8\n"
    ".TRAN 1U 2U\n.PRINT TRAN V(2)\n.END\n";

class ModelLibraryWindows : public MainWindowTest {
 protected:
  static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Replaces an edit's text by typing and confirms it with Enter.
  static void Type(QLineEdit* edit, const QString& text) {
    ASSERT_TRUE(edit);
    edit->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
  }
  static void Click(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    QApplication::processEvents();
  }
  static void Picture(QWidget* widget, const std::string& name) {
    const std::string folder = ScreenshotFolder();
    if (folder.empty() || !widget) return;
    QApplication::processEvents();
    widget->grab().save(QString::fromStdString(folder + "/" + name));
  }

  // A library of the user's: resistor models (the most), one diode.
  fs::path WriteLibrary(const std::string& name, double r) {
    CLBRDoc library;
    for (const char* model : {"RMOD", "RHALF"}) {
      LibraryModel* m = library.AddModel(kModelRes);
      SetLibraryModelDefaults(*m);
      m->name = model;
      Value(*m, "R") = r;
    }
    library.models.back().memo = "half";
    LibraryModel* d = library.AddModel(kModelDiode);
    SetLibraryModelDefaults(*d);
    d->name = "DX";
    const fs::path path = home.path() / name;
    EXPECT_EQ(library.WriteLibraryFile(path.string()), kMsgOk);
    return path;
  }
  double DividerOutput() {
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "divider.cir", kDivider, "/T");
    EXPECT_EQ(run.exitStatus, 0) << run.messages;
    const auto rows = test::ValueTableRows(run.output);
    EXPECT_FALSE(rows.empty()) << run.output;
    return rows.empty() || rows.back().size() < 2 ? -1 : rows.back()[1];
  }

  // File > New with the Library choice: an empty library window whose first model, named
  // and given a value, is saved under a name of the user's and reads back.
  void NewLibraryFromTheFileMenu() {
    WhenModalShows([](QWidget* dialog) {
      QWidget* icon = dialog->findChild<QWidget*>("icon11403");
      ASSERT_TRUE(icon);
      QTest::mouseClick(icon, Qt::LeftButton);
      EXPECT_TRUE(dialog->findChild<QAbstractButton*>("11403")->isChecked());
      FindControlAs<QPushButton>(dialog, 1)->click();
    });
    window->Command(cmd::kFileNew);
    CDoc* document = GetTopDocument();
    ASSERT_TRUE(document);
    ASSERT_EQ(document->windowKind, kWindowLibrary);
    CLBRView* view = LibraryViewOf(document);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->Library().models.empty());
    EXPECT_EQ(view->NameList()->count(), 0);
    // The resistor type chosen from the type list as a user does.
    QComboBox* types = view->TypeList();
    const int row = types->findText(QString::fromStdString(ModelTypeTable[kModelRes].family));
    ASSERT_GE(row, 0);
    types->setCurrentIndex(row);
    emit types->activated(row);
    QApplication::processEvents();
    Click(FindControl(view, kLibraryAdd));
    Type(view->NameEdit(), "MYR");
    Type(view->CellOf(FindModelParameter(kModelRes, "R")), "2");
    ChooseInFileDialog((home.path() / "mine").string());
    window->Command(cmd::kFileSave);
    fs::path saved;
    for (const auto& entry : fs::directory_iterator(home.path()))
      if (entry.path().stem() == "mine") saved = entry.path();
    ASSERT_FALSE(saved.empty()) << "the library was not saved";
    EXPECT_TRUE(EqualNoCase(saved.extension().string(), ".lbr")) << saved;
    CLBRDoc read;
    ASSERT_EQ(read.ReadLibraryFile(saved.string(), false), kMsgOk);
    ASSERT_EQ(read.models.size(), 1u);
    EXPECT_EQ(read.models.front().name, "MYR");
    EXPECT_EQ(read.models.front().type, kModelRes);
    EXPECT_EQ(Value(read.models.front(), "R"), 2.0);
  }

  void EditSaveAndSimulate() {
    const fs::path path = WriteLibrary("parts.lbr", 1.0);
    EXPECT_NEAR(DividerOutput(), 0.5, 1e-6);  // R2 = 1k: half of the source
    CLBRView* view = LibraryViewOf(Open(path));
    ASSERT_TRUE(view);
    view->Frame()->showMaximized();
    QApplication::processEvents();
    // The window opens on the type with the most models, the first model selected.
    EXPECT_EQ(view->TypeList()->currentText().toStdString(), ModelTypeTable[kModelRes].family);
    EXPECT_EQ(view->NameList()->count(), 2);
    EXPECT_EQ(view->NameEdit()->text().toStdString(), "RMOD");
    const int r = FindModelParameter(kModelRes, "R");
    QLineEdit* cell = view->CellOf(r);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text().toStdString(), "1");
    Type(cell, "3");
    EXPECT_TRUE(view->Library().IsDirty());
    // A value its check refuses is not stored.
    Type(view->CellOf(FindModelParameter(kModelRes, "R")), "abc");
    EXPECT_EQ(view->CellOf(r)->text().toStdString(), "3");
    Picture(view->Frame(), "library-editor.png");
    window->Command(cmd::kFileSave);
    EXPECT_FALSE(view->Library().IsDirty());
    CLBRDoc saved;
    ASSERT_EQ(saved.ReadLibraryFile(path.string(), false), kMsgOk);
    EXPECT_EQ(Value(*const_cast<LibraryModel*>(saved.GetModel(kModelRes, 0)), "R"), 3.0);
    // R2 = 3k now: three quarters of the source.
    EXPECT_NEAR(DividerOutput(), 0.75, 1e-6);
  }

  void FindAcrossTheLibraryPath() {
    const fs::path folder = home.path() / "lib";
    fs::create_directories(folder);
    Paths().userPaths[kPathLibrary] = folder.string() + "/";
    CLBRDoc elsewhere;
    LibraryModel* m = elsewhere.AddModel(kModelNpn);
    SetLibraryModelDefaults(*m);
    m->name = "Q2N3904";
    ASSERT_EQ(elsewhere.WriteLibraryFile((folder / "bjt.lbr").string()), kMsgOk);
    CLBRView* view = LibraryViewOf(Open(WriteLibrary("parts.lbr", 1.0)));
    ASSERT_TRUE(view);
    // The dialog through the view's Find command: the whole library, a pattern.
    WhenModalShows([](QWidget* dialog) {
      auto* find = dynamic_cast<CFindModelDlg*>(dialog);
      ASSERT_TRUE(find);
      find->Choice(kSearchCurrentLibrary)->setChecked(true);
      find->NameEdit()->setText("D*");
      find->OnOK();
    });
    EXPECT_TRUE(view->HandleCommand(kFindModelCommand));
    EXPECT_EQ(view->CurrentType(), kModelDiode);
    EXPECT_EQ(view->NameEdit()->text().toStdString(), "DX");
    // On disk: the file that has it opens, the model selected.
    BoxAnswerer none(kButtonOk);
    EXPECT_TRUE(FindModelFrom(*view, {kSearchDisk, "q2n3904"}));
    CLBRView* opened = dynamic_cast<CLBRView*>(GetTopDocumentView());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Library().PathName(), (folder / "bjt.lbr").string());
    EXPECT_EQ(opened->NameEdit()->text().toStdString(), "Q2N3904");
    EXPECT_EQ(none.count, 0);
    EXPECT_FALSE(FindModelFrom(*view, {kSearchDisk, "NOWHERE"}));
    EXPECT_TRUE(WaitFor([&] { return none.count == 1; }));
  }

  void LimitsEditorWritesUserSan() {
    ASSERT_TRUE(Enabled(kLimitsEditorCommand));
    WhenModalShows([](QWidget* dialog) {
      auto* editor = dynamic_cast<CLimitsEditorDlg*>(dialog);
      ASSERT_TRUE(editor);
      const auto rows = editor->Types()->findItems("DIODE", Qt::MatchExactly);
      ASSERT_EQ(rows.size(), 1);
      editor->Types()->setCurrentItem(rows[0]);
      const int is = FindModelParameter(kModelDiode, "IS");
      ASSERT_LT(is, kLimitsRows);
      EXPECT_EQ(editor->NameLabel(is)->text().toStdString(), "IS");
      EXPECT_EQ(editor->DefaultLabel(is)->text().toStdString(), FormatParameterValue(1e-14));
      Type(editor->MaxEdit(is), "1e-10");
      Type(editor->MinEdit(is), "NONE");
      editor->MinEdit(is + 1)->setFocus();  // the edit's limit is stored when it loses the focus
      QApplication::processEvents();
      EXPECT_EQ(editor->MaxEdit(is)->text().toStdString(), "100p");
      EXPECT_EQ(editor->MinEdit(is)->text().toStdString(), "None");
      // Every limit field is wide enough to show its whole text.
      for (int row = 0; row < kLimitsRows; ++row)
        for (QLineEdit* edit : {editor->MinEdit(row), editor->MaxEdit(row)})
          EXPECT_GE(edit->width() - 8, edit->fontMetrics().horizontalAdvance(edit->text())) << "row " << row;
      Picture(editor, "limits-editor.png");
      Click(FindControl(editor, kIdOk));
    });
    window->Command(kLimitsEditorCommand);
    ASSERT_TRUE(fs::exists(home.path() / "user.san"));
    EXPECT_NE(ReadFile(home.path() / "user.san").find("IS=None,100p"), std::string::npos)
        << ReadFile(home.path() / "user.san");
    const test::ProgramRun run = test::RunProgramOnText(
        home.path(), "diode.cir",
        "diode\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 DMOD\n.MODEL DMOD D (IS=1)\n.TRAN 1U 2U\n.PRINT TRAN V(2)\n.END\n",
        "/T");
    EXPECT_NE(run.output.find("Warning parameter IS=1 is too big(max=100p) in model DMOD."), std::string::npos)
        << run.output;
  }

  void LibraryCheckReportsEveryViolation() {
    const fs::path folder = home.path() / "lib";
    fs::create_directories(folder);
    Paths().userPaths[kPathLibrary] = folder.string() + "/";
    const fs::path data = test::TestDataDir() / "netlist" / "library_check";
    fs::copy_file(data / "NOM.LIB", folder / "NOM.LIB");
    fs::copy_file(data / "check.san", home.path() / "user.san");
    ASSERT_EQ(ReadLimitsFile(1), kMsgOk);
    ASSERT_TRUE(Enabled(kCheckLibraryCommand));
    window->Command(kCheckLibraryCommand);
    const fs::path report = home.path() / "Sanity.doc";
    ASSERT_TRUE(fs::exists(report));
    // Written by hand from the fixture: DHIDDEN lies inside a .SUBCKT and is not checked.
    const std::string expected = "File:" + (folder / "NOM.LIB").string() +
                                 "\n"
                                 "\tParameter IS=1 is too big(max=100p) in model DBIG.\n"
                                 "\tParameter N=3 is too big(max=2) in model DBIG.\n"
                                 "\tParameter N=250m is too small(min=500m) in model DSMALL.\n"
                                 "\tParameter BF=5 is too small(min=10) in model QLOW.\n"
                                 "\tParameter BF=900 is too big(max=500) in model QHIGH.\n";
    std::string text = ReadFile(report);
    std::erase(text, '\r');
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The report opens in a text window.
    auto* top = dynamic_cast<CCTDoc*>(GetTopDocument());
    ASSERT_TRUE(top);
    EXPECT_EQ(fs::path(top->PathName()).filename(), "Sanity.doc");
    // Checked again with the report's window still open: the window shows the new report.
    std::ofstream(folder / "NOM.LIB", std::ios::app) << ".MODEL DNEW D (N=5)\n";
    window->Command(kCheckLibraryCommand);
    ASSERT_EQ(GetTopDocument(), top);
    const int page = top->FindTextPage();
    ASSERT_GE(page, 0);
    EXPECT_NE(top->PageText(page)->Text().find("in model DNEW"), std::string::npos) << top->PageText(page)->Text();
  }

  void RefreshModelsIsOneUndoStep() {
    std::ofstream(home.path() / "parts.lib") << ".MODEL DLIB D (IS=2E-14 N=1.5)\n";
    CDoc* circuit = Open(WriteCircuit(
        "diode.ckt", "diode\r\n.LIB parts.lib\r\nV1 1 0 DC 1\r\nR1 1 2 1K\r\nD1 2 0 DLIB\r\n.TRAN 1U 2U\r\n.END\r\n"));
    auto* text = dynamic_cast<CCTDoc*>(circuit);
    ASSERT_TRUE(text);
    const std::string before = ViewText(circuit);
    WhenModalShows([](QWidget* dialog) {
      auto* refresh = dynamic_cast<CRefreshModelsDlg*>(dialog);
      ASSERT_TRUE(refresh);
      refresh->ModelStatements()->setChecked(true);
      refresh->AddChoice()->setChecked(true);
      Click(FindControl(refresh, kIdOk));
    });
    window->Command(kRefreshModelsCommand);
    const std::string after = ViewText(circuit);
    const std::size_t copy = after.find(".MODEL DLIB D (IS=2E-14 N=1.5)");
    ASSERT_NE(copy, std::string::npos) << after;
    EXPECT_LT(copy, after.find(".END"));
    EXPECT_NE(after.find("*** From file"), std::string::npos) << after;
    // One Undo takes the whole refresh back.
    window->Command(cmd::kEditUndo);
    EXPECT_EQ(ViewText(circuit), before);
  }

  void RevertRestoresTheSavedFile() {
    const fs::path path = WriteCircuit("rc.ckt");
    CDoc* document = Open(path);
    ASSERT_TRUE(document);
    const std::string saved = ViewText(document);
    AppendViewLine(document, "* an edit");
    ASSERT_NE(ViewText(document), saved);
    // No, then Yes to "Revert to the disk version ?".
    {
      BoxAnswerer no(kButtonNo);
      window->Command(kRevertCommand);
      EXPECT_EQ(no.count, 1);
      EXPECT_NE(ViewText(GetTopDocument()), saved);
    }
    BoxAnswerer yes(kButtonYes);
    window->Command(kRevertCommand);
    EXPECT_EQ(yes.count, 1);
    CDoc* reverted = GetTopDocument();
    ASSERT_TRUE(reverted);
    EXPECT_EQ(ViewText(reverted), saved);
    EXPECT_FALSE(dynamic_cast<CIODoc*>(reverted)->IsDirty());
    // A document never saved has nothing to revert to.
    auto* fresh = dynamic_cast<CIODoc*>(NewDocumentOfKind(kWindowSpiceText));
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(CanRevert(*fresh));
  }

  void SaveAsOldVersionWritesEachFormat() {
    CCirView* view = OpenExampleSchematic();
    ASSERT_TRUE(view);
    auto* schematic = dynamic_cast<CCirDoc*>(view->Document());
    ASSERT_TRUE(schematic);
    const bool dirty = schematic->IsDirty();
    const std::size_t elements = schematic->circuit.elements.size();
    const std::size_t pages = schematic->circuit.pages.size();
    const struct {
      int choice;
      const char* start;
    } cases[] = {{kSaveAsQv5Version1, "5.03\r\n"},
                 {kSaveAsQv5Version2, "[Main]\r\nFileType=CIR\r\nVersion=5.20\r\n"},
                 {kSaveAsQv6, "[Main]\r\nFileType=CIR\r\nVersion=6.00\r\n"},
                 {kSaveAsQv7, "[Main]\r\nFileType=CIR\r\nVersion=7.00\r\n"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.choice);
      const fs::path path = home.path() / ("old" + std::to_string(c.choice) + ".cir");
      WhenModalShows([&](QWidget* dialog) {
        auto* old = dynamic_cast<CSaveAsOldDlg*>(dialog);
        ASSERT_TRUE(old);
        EXPECT_EQ(old->PathEdit()->text().toStdString(), schematic->PathName());
        old->Choice(c.choice)->click();
        old->PathEdit()->setText(QString::fromStdString(path.string()));
        Click(FindControl(old, kIdOk));
      });
      ASSERT_TRUE(Enabled(kSaveAsOldCommand));
      window->Command(kSaveAsOldCommand);
      ASSERT_TRUE(fs::exists(path));
      EXPECT_EQ(ReadFile(path).rfind(c.start, 0), 0u);
      EXPECT_EQ(LastOldVersionChoice(), c.choice);
      // The document is as it was.
      EXPECT_EQ(schematic->circuit.elements.size(), elements);
      EXPECT_EQ(schematic->circuit.pages.size(), pages);
      EXPECT_EQ(schematic->IsDirty(), dirty);
      // The file opens in the program with the same parts and wires.
      BoxAnswerer imports(kButtonOk);
      auto* back = dynamic_cast<CCirDoc*>(Open(path));
      ASSERT_TRUE(back);
      ASSERT_EQ(back->circuit.elements.size(), elements);
      auto b = back->circuit.elements.begin();
      for (const CircuitElement& a : schematic->circuit.elements) {
        EXPECT_EQ(b->kind, a.kind);
        EXPECT_EQ(b->x1, a.x1);
        EXPECT_EQ(b->y1, a.y1);
        EXPECT_EQ(b->definition ? b->definition->name : "", a.definition ? a.definition->name : "");
        ++b;
      }
      CloseDocument(back);
      view->ActivateFrame();
      QApplication::processEvents();
    }
  }

  // NOM.LIB as SPICE text becomes a binary library in the library window.
  void SpiceTextBecomesALibrary() {
    const fs::path text = home.path() / "NOM.LIB";
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "data" / "library" / "NOM.LIB", text);
    ASSERT_TRUE(Open(text));
    ASSERT_TRUE(Enabled(kSpiceTextToLibraryCommand));
    const fs::path library = home.path() / "NOM.LBR";
    ChooseInFileDialog(library.string());
    window->Command(kSpiceTextToLibraryCommand);
    ASSERT_TRUE(fs::exists(library));
    CLBRView* view = dynamic_cast<CLBRView*>(GetTopDocumentView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Library().models.size(), 11u);  // the analog models, outside .SUBCKTs
    EXPECT_EQ(view->CurrentType(), kModelDiode);    // three diodes: the most
    EXPECT_EQ(view->NameEdit()->text().toStdString(), "GENERIC_D");
    // And back: Binary Library to SPICE Text File, which opens in a text window.
    const fs::path back = home.path() / "NOM2.LIB";
    ChooseInFileDialog(back.string());
    ASSERT_TRUE(Enabled(kLibraryToSpiceText));
    window->Command(kLibraryToSpiceText);
    ASSERT_TRUE(fs::exists(back));
    const std::string written = ReadFile(back);
    EXPECT_NE(written.find(".MODEL GENERIC_NPN NPN ("), std::string::npos) << written;
    auto* shown = dynamic_cast<CCTDoc*>(GetTopDocument());
    ASSERT_TRUE(shown);
    EXPECT_EQ(fs::path(shown->PathName()).filename(), "NOM2.LIB");
  }
};

TEST_F(ModelLibraryWindows, EditSaveAndSimulate) { EditSaveAndSimulate(); }
TEST_F(ModelLibraryWindows, NewLibraryFromTheFileMenu) { NewLibraryFromTheFileMenu(); }
TEST_F(ModelLibraryWindows, FindAcrossTheLibraryPath) { FindAcrossTheLibraryPath(); }
TEST_F(ModelLibraryWindows, LimitsEditorWritesUserSan) { LimitsEditorWritesUserSan(); }
TEST_F(ModelLibraryWindows, LibraryCheckReportsEveryViolation) { LibraryCheckReportsEveryViolation(); }
TEST_F(ModelLibraryWindows, RefreshModelsIsOneUndoStep) { RefreshModelsIsOneUndoStep(); }
TEST_F(ModelLibraryWindows, RevertRestoresTheSavedFile) { RevertRestoresTheSavedFile(); }
TEST_F(ModelLibraryWindows, SaveAsOldVersionWritesEachFormat) { SaveAsOldVersionWritesEachFormat(); }
TEST_F(ModelLibraryWindows, SpiceTextBecomesALibrary) { SpiceTextBecomesALibrary(); }

// The library window's own commands: Add, a name typed, Delete (asked), Copy within the
// library, Pack, Go To and the Down key between cells.
TEST_F(ModelLibraryWindows, LibraryWindowCommands) {
  CLBRView* view = LibraryViewOf(Open(WriteLibrary("parts.lbr", 1.0)));
  ASSERT_TRUE(view);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  const LibraryWindowLinks saved = LibraryLinks();
  Click(FindControl(view, kLibraryAdd));
  EXPECT_EQ(view->NameList()->count(), 3);
  EXPECT_EQ(view->NameList()->currentItem()->text().toStdString(), "New");
  Type(view->NameEdit(), "R 1+A");
  EXPECT_EQ(view->NameEdit()->text().toStdString(), "R_1+A");
  EXPECT_EQ(view->NameList()->item(2)->text().toStdString(), "R_1+A");
  {
    BoxAnswerer cancel(kButtonCancel);
    Click(FindControl(view, kLibraryDelete));
    EXPECT_EQ(cancel.count, 1);
    EXPECT_EQ(view->NameList()->count(), 3);
  }
  {
    BoxAnswerer ok(kButtonOk);
    Click(FindControl(view, kLibraryDelete));
    EXPECT_EQ(ok.count, 1);
    EXPECT_EQ(view->NameList()->count(), 2);
    EXPECT_EQ(view->NameEdit()->text().toStdString(), "RHALF");  // the one before
  }
  LibraryLinks().askCopy = [&](std::string& name, std::string& target) {
    EXPECT_EQ(name, "RHALF");
    EXPECT_EQ(target, view->Library().PathName());
    name = "RMOD";
    return true;
  };
  Click(FindControl(view, kLibraryCopy));
  ASSERT_EQ(view->NameList()->count(), 3);
  EXPECT_EQ(view->NameList()->item(2)->text().toStdString(), "RMOD_copy");
  Click(FindControl(view, kLibraryAdd));  // an unnamed model: Pack removes it, and sorts
  Click(FindControl(view, kLibraryPack));
  ASSERT_EQ(view->NameList()->count(), 3);
  EXPECT_EQ(view->NameList()->item(0)->text().toStdString(), "RHALF");
  EXPECT_EQ(view->NameList()->item(1)->text().toStdString(), "RMOD");
  EXPECT_EQ(view->NameList()->item(2)->text().toStdString(), "RMOD_copy");
  LibraryLinks().askParameter = [](std::string& parameter) {
    parameter = "t_rel_l";  // the first name that begins so
    return true;
  };
  Click(FindControl(view, kLibraryGoTo));
  const int local = FindModelParameter(kModelRes, "T_REL_LOCAL");
  ASSERT_TRUE(view->CellOf(local));
  EXPECT_TRUE(view->CellOf(local)->hasFocus());
  // Up from a cell moves to the previous parameter's cell.
  QTest::keyClick(view->CellOf(local), Qt::Key_Up);
  ASSERT_TRUE(view->CellOf(local - 1));
  EXPECT_TRUE(view->CellOf(local - 1)->hasFocus());
  // The type list shows another type's models.
  view->SelectType(kModelDiode);
  EXPECT_EQ(view->NameList()->count(), 1);
  EXPECT_EQ(view->NameEdit()->text().toStdString(), "DX");
  // A name no parameter begins with is said so.
  LibraryLinks().askParameter = [](std::string& parameter) {
    parameter = "nosuch";
    return true;
  };
  {
    BoxAnswerer told(kButtonOk);
    Click(FindControl(view, kLibraryGoTo));
    ASSERT_EQ(told.count, 1);
    EXPECT_NE(told.texts[0].find("No items found."), std::string::npos) << told.texts[0];
  }
  LibraryLinks() = saved;
}

// The shipped default.san: a saturation current of amperes is warned about in a run from
// the command line (no user.san in the user folder).
TEST_F(ModelLibraryWindows, ShippedLimitsWarnInTheNumericOutput) {
  ASSERT_TRUE(fs::exists(test::ProgramDataFile("default.san")));
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "shipped.cir",
      "shipped\nV1 1 0 DC 1\nR1 1 2 1k\nD1 2 0 DM\nD2 2 0 DOK\n.MODEL DM D (IS=2 N=1)\n.MODEL DOK D (IS=1E-14)\n"
      ".TRAN 1U 2U\n.PRINT TRAN V(2)\n.END\n",
      "/T");
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_NE(run.output.find("Warning parameter IS=2 is too big(max=1) in model DM."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("in model DOK"), std::string::npos) << run.output;
}

// The Refresh Models dialog shows the last choice and returns the new one.
TEST_F(ModelLibraryWindows, RefreshModelsDialogKeepsTheChoice) {
  RefreshModelsRequest request;
  request.subcircuits = false;
  request.update = true;
  WhenModalShows([](QWidget* dialog) {
    auto* refresh = dynamic_cast<CRefreshModelsDlg*>(dialog);
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(refresh->ModelStatements()->isChecked());
    EXPECT_FALSE(refresh->Subcircuits()->isChecked());
    EXPECT_TRUE(refresh->UpdateChoice()->isChecked());
    refresh->Subcircuits()->click();
    refresh->AddChoice()->click();
    refresh->DispatchCommand(kIdOk);
  });
  ASSERT_TRUE(AskRefreshModels(window->Frame(), request));
  EXPECT_TRUE(request.subcircuits);
  EXPECT_FALSE(request.update);
  WhenModalShows([](QWidget* dialog) { static_cast<CDialog2*>(dialog)->DispatchCommand(kIdCancel); });
  EXPECT_FALSE(AskRefreshModels(window->Frame(), request));
}

// A parameter cell under the mouse, or clicked into, puts the parameter's name and its
// description on the status bar (a user's mouse on X).
void CellPromptsNameTheirParameter(MainWindow* window, CLBRView* view) {
  ASSERT_TRUE(view);
  const int r = FindModelParameter(kModelRes, "TC1");
  QLineEdit* cell = view->CellOf(r);
  ASSERT_TRUE(cell);
  CPromptStatusBar* bar = window->Frame()->StatusBar();
  test::ClickMouse(cell, QPoint(6, cell->height() / 2));
  test::LetEventsArrive();
  const std::string shown = bar->PaneText(bar->PaneIndex(kPaneMessage));
  const ModelParameterEntry* entry = GetModelParameterEntry(kModelRes, r);
  ASSERT_TRUE(entry && entry->description);
  EXPECT_EQ(shown, std::string("TC1  ") + entry->description);
}

TEST_F(ModelLibraryWindows, CellPromptsNameTheirParameter) {
  CLBRView* view = LibraryViewOf(Open(WriteLibrary("parts.lbr", 1.0)));
  ASSERT_TRUE(view);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  CellPromptsNameTheirParameter(window, view);
}

// The same scenarios on a real X server (run_on_xvfb starts one).
class RealX : public ModelLibraryWindows {
 protected:
  void SetUp() override {
    if (!OnRealX()) GTEST_SKIP() << "needs an X server (run_on_xvfb)";
    ModelLibraryWindows::SetUp();
  }
};

TEST_F(RealX, EditSaveAndSimulate) { EditSaveAndSimulate(); }
TEST_F(RealX, NewLibraryFromTheFileMenu) { NewLibraryFromTheFileMenu(); }
TEST_F(RealX, FindAcrossTheLibraryPath) { FindAcrossTheLibraryPath(); }
TEST_F(RealX, LimitsEditorWritesUserSan) { LimitsEditorWritesUserSan(); }
TEST_F(RealX, LibraryCheckReportsEveryViolation) { LibraryCheckReportsEveryViolation(); }
TEST_F(RealX, RefreshModelsIsOneUndoStep) { RefreshModelsIsOneUndoStep(); }
TEST_F(RealX, RevertRestoresTheSavedFile) { RevertRestoresTheSavedFile(); }
TEST_F(RealX, SaveAsOldVersionWritesEachFormat) { SaveAsOldVersionWritesEachFormat(); }
TEST_F(RealX, SpiceTextBecomesALibrary) { SpiceTextBecomesALibrary(); }
TEST_F(RealX, CellPromptsNameTheirParameter) {
  CLBRView* view = LibraryViewOf(Open(WriteLibrary("parts.lbr", 1.0)));
  ASSERT_TRUE(view);
  view->Frame()->showMaximized();
  test::LetEventsArrive();
  CellPromptsNameTheirParameter(window, view);
}

}  // namespace
}  // namespace qv::test_ui
