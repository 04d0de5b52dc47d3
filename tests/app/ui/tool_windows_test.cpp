// The calculator, Find in Files and Cleanup windows, reached through the main window's
// commands as a user reaches them.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "app/find_in_files.h"
#include "app/settings_file.h"
#include "app/ui/cleanup_dialog.h"
#include "app/ui/find_in_files_dialog.h"
#include "app/work_files.h"
#include "core/paths.h"
#include "expr/calculator.h"
#include "expr/ui/calculator_dialog.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {
namespace {

// These tests drive the calculator, Find in Files and Cleanup windows through the main window's
// commands and check both what the windows show and what they leave behind in settings, documents
// or files. The calculator is used directly after its command returns, through the pointer
// OpenCalculator gives. The other two are worked from inside a WhenModalShows callback, which has
// to be registered before the command that opens the window. Such a callback copies what it reads
// into locals of the test, which are checked once the command has returned.
class ToolWindowsTest : public MainWindowTest {
 protected:
  // Returns null when the command opened no window, so each test asserts the pointer before using
  // it.
  CCalculatorDlg* OpenCalculator() {
    window->Command(kCalculatorCommand);
    CCalculatorDlg* calculator = CalculatorWindow();
    if (calculator) test::FocusForInput(calculator->expression->lineEdit());
    return calculator;
  }
  // Types an expression (and a variable) and presses a button of the window.
  std::string Calculate(CCalculatorDlg* calculator, const QString& expression, int button = 17332,
                        const QString& variable = {}) {
    // Without clearing, the typed characters would join the expression left by the previous call.
    calculator->expression->lineEdit()->clear();
    test::TypeText(calculator->expression->lineEdit(), expression);
    // Set on every call, so the default empty text also removes the variable of an earlier
    // derivative.
    calculator->variable->setText(variable);
    // The default button is reached by Return in the expression field; any other id, such as 17333
    // for the derivative, is clicked.
    if (button == 17332) test::PressKey(calculator->expression->lineEdit(), Qt::Key_Return);
    else FindControlAs<QPushButton>(calculator, button)->click();
    return calculator->result->toPlainText().toStdString();
  }
  // Here the digits are the decimals after scaling to an engineering suffix: with 3, 1591.549
  // shows as 1.592K.
  void EngineeringDigits(CCalculatorDlg* calculator, int digits) {
    FindControlAs<QRadioButton>(calculator, 5802)->click();
    calculator->findChild<QSpinBox*>()->setValue(digits);
  }
};

TEST_F(ToolWindowsTest, TheCalculatorEvaluatesAndDifferentiates) {
  CCalculatorDlg* calculator = OpenCalculator();
  ASSERT_TRUE(calculator);
  window->OnIdle();
  EXPECT_TRUE(window->Action(kCalculatorCommand)->isChecked());
  EngineeringDigits(calculator, 3);
  EXPECT_EQ(Calculate(calculator, "2+3"), "5");
  // In double precision this product is slightly more than 2, so the result also depends on
  // rounding to the chosen digits.
  EXPECT_EQ(Calculate(calculator, "sqrt(2)*sqrt(2)"), "2");
  EXPECT_EQ(Calculate(calculator, "1/(2*pi*1k*100n)"), "1.592K");
  // The symbolic derivative: of x^3 with respect to x.
  const std::string derivative = Calculate(calculator, "x^3", 17333, "x");
  EXPECT_EQ(derivative, "3*X^2");
  // Another digit count shows the last result again at once.
  Calculate(calculator, "1/3");
  // No button is pressed here: the changed value alone must turn the shown result into 0.33333333
  // in milli with five decimals.
  calculator->findChild<QSpinBox*>()->setValue(5);
  EXPECT_EQ(calculator->result->toPlainText().toStdString(), "333.33333m");
  // A failed calculation shows why.
  const std::string failed = Calculate(calculator, "NOSUCHNAME(1)");
  EXPECT_FALSE(failed.empty());
  EXPECT_TRUE(Calculator().busy) << failed;
  // The value must differ from the current 5, because a spin box signals only a real change.
  calculator->findChild<QSpinBox*>()->setValue(7);  // no recalculation after a failure
  EXPECT_EQ(calculator->result->toPlainText().toStdString(), failed);
  // With QV_SCREENSHOT_DIR set, a picture of the window after a derivative, for a person.
  if (const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !folder.isEmpty()) {
    Calculate(calculator, "sin(x)*exp(-x/2)", 17333, "x");
    calculator->grab().save(folder + "/calculator.png");
  }
  calculator->close();
  // The window goes away only while events are processed, so the test waits for the pointer to
  // become null.
  EXPECT_TRUE(test::ProcessEventsUntil([] { return CalculatorWindow() == nullptr; }, 60000));
}

TEST_F(ToolWindowsTest, TheCalculatorsHistoryIsKeptInTheSettings) {
  CCalculatorDlg* calculator = OpenCalculator();
  ASSERT_TRUE(calculator);
  Calculate(calculator, "1+1");
  Calculate(calculator, "y^2", 17333, "y");
  // The history runs from "1+1" to "y^2", "1+1" and then to "1+1", "y^2".
  Calculate(calculator, "1+1");  // again: to the front, not twice
  HistoryList& history = Calculator().history;
  ASSERT_GE(history.count, 2);
  EXPECT_EQ(history.texts[0], "1+1");
  EXPECT_EQ(history.texts[1], "y^2");
  EXPECT_EQ(history.secondTexts[1], "y");
  // Choosing the entry from the list brings its variable back.
  calculator->expression->setCurrentIndex(1);
  // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
  // the test emits it itself.
  emit calculator->expression->activated(1);
  EXPECT_EQ(calculator->variable->text().toStdString(), "y");
  calculator->close();
  SaveSettings();
  // Emptied between saving and loading, so the entries checked below can only have come from the
  // file.
  history.Clear();
  LoadSettings();
  EXPECT_EQ(Calculator().history.texts[0], "1+1");
  EXPECT_EQ(Calculator().history.texts[1], "y^2");
  EXPECT_EQ(Calculator().history.secondTexts[1], "y");
  // The file counts entries from 1, so EXPRESSION_1 is texts[0].
  EXPECT_EQ(ReadFile(UserFilePath("qvlt.dat")).find("EXPRESSION_1=1+1") != std::string::npos, true);
}

TEST_F(ToolWindowsTest, TheCalculatorReadsTheCurrentCircuitsParameters) {
  CDoc* document = Open(WriteCircuit("gain.ckt", "gain\r\n.PARAM GAIN=10\r\nV1 1 0 1\r\nR1 1 0 {GAIN}\r\n"
                                                 ".TRAN 1U 2U\r\n.END\r\n"));
  ASSERT_TRUE(document);
  window->Command(cmd::kTransient);
  // Confirms that the transient analysis is the current one before the calculator is asked for
  // GAIN.
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CCalculatorDlg* calculator = OpenCalculator();
  ASSERT_TRUE(calculator);
  EngineeringDigits(calculator, 3);
  EXPECT_EQ(Calculate(calculator, "GAIN*2"), "20");
  calculator->close();
  window->Command(cmd::kExitAnalysis);
}

TEST_F(ToolWindowsTest, FindInFilesListsTheMatchesAndOpensOne) {
  // b lies in a: the folder chooser, which starts in a, offers it by its name.
  const fs::path a = home.path() / "a", b = a / "b";
  fs::create_directories(b);
  // Binary mode keeps the CR LF line ends exactly as written.
  std::ofstream(a / "amp.ckt", std::ios::binary) << "amp\r\nD1 1 0 DX\r\n.END\r\n";
  std::ofstream(b / "parts.lib", std::ios::binary) << "* parts\r\n* more\r\n.MODEL DX D(IS=1E-14)\r\n";
  std::ofstream(b / "other.ckt", std::ios::binary) << "other\r\nR1 1 0 1\r\n";
  std::vector<std::string> lines;
  WhenModalShows([&](QWidget* dialog) {
    dialog->findChild<QComboBox*>("FindWhat")->setEditText("dx");
    // The second folder comes from the folder chooser ("..."), its name typed there.
    auto* paths = dialog->findChild<QComboBox*>("Paths");
    paths->setEditText(QString::fromStdString(a.string()));
    // Registered before the "..." button is clicked, since the chooser is answered while that
    // click is still running.
    WhenModalShows([&](QWidget* chooser) {
      EXPECT_EQ(chooser->windowTitle(), "Search Path");
      auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(name);
      test::FocusForInput(name);
      test::TypeText(name, "b");
      test::PressKey(name, Qt::Key_Return);
      test::LetEventsArrive();
    });
    FindControlAs<QPushButton>(dialog, 1363)->click();
    EXPECT_EQ(paths->currentText().toStdString(), a.string() + ";" + b.string());
    dialog->findChild<QComboBox*>("Types")->setEditText("*.ckt;*.lib");
    FindControlAs<QPushButton>(dialog, 1612)->click();
    auto* results = dialog->findChild<QListWidget*>("Results");
    for (int i = 0; i < results->count(); ++i) lines.push_back(results->item(i)->text().toStdString());
    results->setCurrentRow(1);  // parts.lib: opened at its matching line
    FindControlAs<QPushButton>(dialog, kIdClose)->click();
  });
  window->Command(kFindInFilesCommand);
  // Two matching files and the totals line; other.ckt is searched but contains no "dx".
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (a / "amp.ckt").string());
  EXPECT_EQ(lines[1], (b / "parts.lib").string());
  EXPECT_EQ(lines[2], "Total files found=2 Total files searched=3");
  CDoc* opened = GetTopDocument();
  ASSERT_TRUE(opened && TextViewOf(opened));
  // The whole matching line is selected, not just the "DX" in it, and the lower-case search text
  // found it.
  EXPECT_EQ(ShownTextEditor(opened).GetSelectedText(), ".MODEL DX D(IS=1E-14)");
  EXPECT_EQ(FindInFiles().texts.texts[0], "dx");
}

TEST_F(ToolWindowsTest, CleanupListsTheWorkFilesAndDeletesTheChosenOnes) {
  const fs::path data = CleanupFolders().front();
  fs::create_directories(data);
  // Seven bytes here and seven in the backup make the total size of 14 expected below.
  std::ofstream(data / "rc.TNO") << "numbers";
  std::ofstream(data / "rc.CIR_BAK") << "backup!";
  std::vector<std::string> types, files;
  std::string summary;
  WhenModalShows([&](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>("Types");
    for (int i = 0; i < list->count(); ++i) types.push_back(list->item(i)->text().toStdString());
    // The types are selected first, so that the file list and the summary read next cover both
    // files.
    FindControlAs<QPushButton>(dialog, 1558)->click();  // Select All
    auto* view = dialog->findChild<QTreeWidget*>("Files");
    for (int i = 0; i < view->topLevelItemCount(); ++i) files.push_back(view->topLevelItem(i)->text(0).toStdString());
    summary = dialog->findChild<QLabel*>("Summary")->text().toStdString();
    FindControlAs<QPushButton>(dialog, 1561)->click();  // Delete
    FindControlAs<QPushButton>(dialog, kIdClose)->click();
  });
  window->Command(kCleanupCommand);
  EXPECT_EQ(types, (std::vector<std::string>{"TNO Transient numeric output", "???_BAK backup files"}));
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(summary, "Files selected=2 Total size=14");
  EXPECT_FALSE(fs::exists(data / "rc.TNO"));
  EXPECT_FALSE(fs::exists(data / "rc.CIR_BAK"));
}

}  // namespace
}  // namespace qv::test_ui
