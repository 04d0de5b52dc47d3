// File > IBIS to SPICE File... in the program's main window: an IBIS file loaded into the
// dialog lists its component, pins and models and checks its log in; the driver's
// waveforms are previewed; "Create Standard IBIS Models" writes the model file, which the
// main window opens in a SPICE text window. On an X display the button is clicked with a
// real mouse event (xdotool); with QV_SCREENSHOT_DIR set the dialog is saved as a PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/engine_startup.h"
#include "app/preferences.h"
#include "app/ui/main_window.h"
#include "app/ui/window_program.h"
#include "core/state_registry.h"
#include "platform/control_ids.h"
#include "platform/main_frame.h"
#include "tests/support/temp_home.h"
#include "tests/platform/x_event_sync.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ui/ibis_preview.h"
#include "translate/ui/ibis_to_spice_dialog.h"
#include "app/main_commands.h"
#include "circuit/io_doc.h"
#include "core/document_list.h"
#include "editor/text_editor.h"
#include "tests/app/program_run.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Handles events until the condition holds; the minute is a guard for a failing test.
bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60000); }

// A click at the middle of a widget: through the X server when the test runs on one and
// xdotool is there, else a synthesised one.
void Click(QWidget* widget) {
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (QGuiApplication::platformName() == "xcb" && !xdotool.isEmpty()) {
    widget->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(widget->window(), 60000));
    const QPoint p = test::PlacedGlobalPoint(widget, widget->rect().center());
    if (!test::PointerIsAt(p))
      QProcess::execute(xdotool, {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    QProcess::execute(xdotool, {"click", "1"});
    test::SyncWithXServer();
    return;
  }
  QTest::mouseClick(widget, Qt::LeftButton);
}

class IbisDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    InstallEngine();
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    Preferences().quitWarning = 0;
    MainWindow::Instance()->Frame()->show();
    std::filesystem::copy_file(test::TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs", home.path() / "buffer.ibs");
  }
  void TearDown() override {
    EndMainWindow();
    ibis::IBIS_FreeAll();
    ResetAllState();
  }
  test::TempHome home;
};

TEST_F(IbisDialogTest, FileMenuCommandLoadsPreviewsAndWritesModels) {
  bool checked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->objectName() != "IbisToSpice" || !dialog->isVisible()) return;
    poll.stop();
    auto* input = FindControlAs<QLineEdit>(dialog, 1397);
    input->setText(QString::fromStdString((home.path() / "buffer.ibs").string()));
    emit input->editingFinished();
    auto* components = FindControlAs<QListWidget>(dialog, 1418);
    ASSERT_TRUE(WaitFor([&] { return components->count() == 1; }));
    EXPECT_EQ(components->item(0)->text(), "Buf");
    EXPECT_TRUE(FindControlAs<QPlainTextEdit>(dialog, 1393)->toPlainText().contains("File Passed"));
    EXPECT_EQ(FindControlAs<QLineEdit>(dialog, 1398)->text().toStdString(), (home.path() / "buffer.lib").string());
    // The pin with a driver is chosen first; the preview shows its waveforms.
    auto* pins = FindControlAs<QTreeWidget>(dialog, 1386);
    ASSERT_EQ(pins->topLevelItemCount(), 1);
    EXPECT_EQ(pins->topLevelItem(0)->text(2), "buf");
    EXPECT_EQ(pins->topLevelItem(0)->text(3), "Output");
    auto* rising = FindControlAs<QCheckBox>(dialog, 1404);
    EXPECT_TRUE(rising->isChecked() && rising->isEnabled());
    EXPECT_EQ(rising->text(), "Rising Waveform for VFIX = 0");
    EXPECT_FALSE(FindControlAs<QCheckBox>(dialog, 1405)->isEnabled());
    auto* preview = static_cast<IbisPreview*>(dialog->findChild<QWidget*>("IbisPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_DOUBLE_EQ(preview->xMin, 0.0);
    EXPECT_NEAR(preview->xMax, 2e-9, 1e-21);  // waveforms of 2 ns
    EXPECT_NEAR(preview->yMin, 0.0, 1e-12);
    EXPECT_NEAR(preview->yMax, 2.5, 1e-12);  // 0 to 2.2 V in steps of 0.5
    // Select All lists every pin: the input's row brings no waveform.
    Click(FindControl(dialog, 1408));
    ASSERT_TRUE(WaitFor([&] { return pins->topLevelItemCount() == 3; }));
    const QByteArray shots = qgetenv("QV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
      test::SyncWithXServer();  // the last click drawn
      dialog->grab().save(QString::fromLocal8Bit(shots) + "/ibis_to_spice.png");
    }
    Click(FindControl(dialog, 1415));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(home.path() / "buffer.lib"); }));
    Click(FindControl(dialog, 8));
    checked = true;
  });
  poll.start(10);
  MainWindow::Instance()->Command(kIbisToSpiceCommand);
  ASSERT_TRUE(checked);
  const std::string lib = Read(home.path() / "buffer.lib");
  EXPECT_NE(lib.find(".SUBCKT BUF_1_TYPVCC IN EN OUT VCC VEE\n"), std::string::npos);
  EXPECT_NE(lib.find(".SUBCKT RCV_3_TYPVCC IN VCC VEE\n"), std::string::npos);
  EXPECT_NE(lib.find(".SUBCKT BUF_TYPVCC_VKUR 10 IN EN\n"), std::string::npos);  // the solver ran
  EXPECT_NE(lib.find("*** Did not find a Model for=GND\n"), std::string::npos);
  // The written file is open in a SPICE text window.
  bool open = false;
  for (QWidget* w : MainWindow::Instance()->Frame()->findChildren<QWidget*>())
    open = open || w->windowTitle().contains("buffer.lib", Qt::CaseInsensitive);
  EXPECT_TRUE(open);
}

// The dialog filled as a user fills it (the file's name typed, the models written with
// the button, the dialog closed), the written file's test bench given a 50 ohm load and a
// print line in the SPICE text window it opens in, saved as a circuit and run by the
// program from the command line: the buffer's output against the same buffer simulated by
// ngspice (tests/data/translate/ibis_spice/make_reference.py), as the engine's reference
// test compares it.
TEST_F(IbisDialogTest, WrittenModelsRunByTheProgramMatchTheReference) {
  const fs::path ibs = home.path() / "buffer.ibs", lib = home.path() / "buffer.lib";
  bool written = false;
  test::WhenModalShows([&](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), "IbisToSpice");
    auto* input = FindControlAs<QLineEdit>(dialog, 1397);
    input->setFocus();
    input->selectAll();
    QTest::keyClicks(input, QString::fromStdString(ibs.string()));
    QTest::keyClick(input, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return FindControlAs<QListWidget>(dialog, 1418)->count() == 1; }));
    Click(FindControl(dialog, 1415));
    written = WaitFor([&] { return fs::exists(lib); });
    Click(FindControl(dialog, 8));
  });
  MainWindow::Instance()->Command(kIbisToSpiceCommand);
  ASSERT_TRUE(written);
  // The written file, open in its window: the load and the print line typed before .TEMP.
  CDoc* text = nullptr;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && fs::path(io->PathName()).filename() == "buffer.lib") text = d;
  ASSERT_NE(text, nullptr) << "the written models are open";
  TextEditor& editor = test_ui::ShownTextEditor(text);
  const std::size_t at = editor.Text().find(".TEMP 27");
  ASSERT_NE(at, std::string::npos);
  editor.SetSelection(static_cast<int>(at), static_cast<int>(at));
  editor.Paste("RLOAD BUF_1_TYPVCC 0 50\r\n.PRINT TRAN V(BUF_1_TYPVCC)\r\n.OPTIONS NUMDGT=10\r\n");
  const fs::path circuit = home.path() / "buffer_load.ckt";
  test_ui::ChooseInFileDialog(circuit.string());
  MainWindow::Instance()->Command(cmd::kFileSaveAs);
  ASSERT_TRUE(fs::exists(circuit));

  const test::ProgramRun run = test::RunProgram(circuit, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
  // The table's columns: T, then the printed expressions (the written file prints the
  // other benches' outputs too); the typed print line's column by its heading.
  std::size_t column = 0, columns = 0;
  {
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("V(BUF_1_TYPVCC)") == std::string::npos || line.find(" T ") == std::string::npos) continue;
      std::istringstream words(line);
      for (std::string word; words >> word; ++columns)
        if (word == "V(BUF_1_TYPVCC)") column = columns;
      break;
    }
  }
  ASSERT_GT(column, 0u) << run.output;
  std::vector<std::vector<double>> rows;
  for (const auto& row : test::ValueTableRows(run.output))
    if (row.size() == columns) rows.push_back({row[0], row[column]});
  ASSERT_GT(rows.size(), 100u) << run.output;
  std::ifstream in(test::TestDataDir() / "translate" / "ibis_spice" / "buffer_50ohm.ref");
  std::string header;
  std::getline(in, header);
  std::vector<double> t, v;
  for (double a, b; in >> a >> b;) t.push_back(a), v.push_back(b);
  ASSERT_GT(t.size(), 700u);
  auto reference = [&](double time) {
    for (std::size_t i = 1; i < t.size(); ++i)
      if (t[i] >= time) return v[i - 1] + (v[i] - v[i - 1]) * (time - t[i - 1]) / (t[i] - t[i - 1]);
    return v.back();
  };
  // While the output slews the two differ by tens of millivolts (the coefficients are
  // sampled every 10 ps); between the edges they agree to the millivolt.
  int settled = 0;
  for (const auto& row : rows) {
    if (row[0] < 0.3e-9 || row[0] > t.back()) continue;
    EXPECT_NEAR(row[1], reference(row[0]), 0.05) << row[0];
    if ((row[0] > 2e-9 && row[0] < 4.2e-9) || row[0] > 6.5e-9) {
      EXPECT_NEAR(row[1], reference(row[0]), 1e-3) << row[0];
      ++settled;
    }
  }
  EXPECT_GT(settled, 50);
}

// A board description (.ebd) given to the dialog is read as one and checked: its check log
// names the board's findings and the file it refers to is read too; a file of no IBIS kind
// is refused by name.
TEST_F(IbisDialogTest, ABoardDescriptionIsCheckedAndAnotherFileRefusedByName) {
  const std::string chip = "[IBIS Ver] 3.2\n[File Name] chip.ibs\n[File Rev] 1\n[Component] CHIP\n[Manufacturer] M\n"
                           "[Package]\nR_pkg 1 1 1\nL_pkg 1n 1n 1n\nC_pkg 1p 1p 1p\n[Pin] signal_name model_name\n"
                           "1 S POWER\n2 T GND\n[End]\n";
  // Pin A3 is on no path: the board check says so.
  const std::string board = "[IBIS Ver] 3.2\n[File Name] board.ebd\n[File Rev] 1\n[Begin Board Description] B\n"
                            "[Manufacturer] M\n[Number Of Pins] 3\n[Pin List] signal_name\nA1 DQ0\nA2 GND\nA3 DQ1\n"
                            "[Path Description] P1\nPin A1 Len=0 L=1n C=1p /\nNode U1.1\n"
                            "[Reference Designator Map]\nU1 chip.ibs CHIP\n[End Board Description]\n[End]\n";
  std::ofstream(home.path() / "chip.ibs", std::ios::binary) << chip;
  std::ofstream(home.path() / "board.ebd", std::ios::binary) << board;
  std::ofstream(home.path() / "notes.txt", std::ios::binary) << "not an IBIS file\n";
  std::string log, refusal;
  int components = -1;
  test::WhenModalShows([&](QWidget* dialog) {
    auto* input = FindControlAs<QLineEdit>(dialog, 1397);
    auto typeName = [&](const fs::path& path) {
      input->setFocus();
      input->selectAll();
      QTest::keyClicks(input, QString::fromStdString(path.string()));
      QTest::keyClick(input, Qt::Key_Tab);
    };
    typeName(home.path() / "board.ebd");
    ASSERT_TRUE(WaitFor([&] { return FindControlAs<QPlainTextEdit>(dialog, 1393)->toPlainText().contains("Pin 'A3'"); }));
    log = FindControlAs<QPlainTextEdit>(dialog, 1393)->toPlainText().toStdString();
    components = FindControlAs<QListWidget>(dialog, 1418)->count();
    test::WhenModalShows([&](QWidget* box) {
      refusal = test_ui::BoxText(box);
      dynamic_cast<CMessageBoxDlg*>(box)->Button(kButtonOk)->click();
    });
    typeName(home.path() / "notes.txt");
    WaitFor([&] { return !refusal.empty(); });
    Click(FindControl(dialog, 8));
  });
  MainWindow::Instance()->Command(kIbisToSpiceCommand);
  EXPECT_NE(log.find("Pin 'A3' was not referenced on any Electrical Path"), std::string::npos) << log;
  EXPECT_EQ(log.find("unable to open"), std::string::npos) << log;
  // The chip file the board refers to is read too: its summary comes before the board's.
  int summaries = 0;
  for (std::size_t at = log.find("Errors  :"); at != std::string::npos; at = log.find("Errors  :", at + 1)) ++summaries;
  EXPECT_EQ(summaries, 2) << log;
  EXPECT_EQ(components, 0) << "a board has no buffers to list";
  EXPECT_NE(refusal.find("notes.txt is not an IBIS file"), std::string::npos) << refusal;
}

}  // namespace
}  // namespace qv
