// The Analysis menu's Transfer Function and Sensitivity dialogs on a resistive divider,
// whose answers are known in closed form, and the statement they leave in a SPICE text.
#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>
#include <cmath>

#include "app/ui/analysis_statement_update.h"
#include "app/ui/calculation_dialogs.h"
#include "platform/control_ids.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/dialog_controls.h"

namespace qv {
namespace {

using namespace test_ui;
using test::WhenModalShows;

// V(OUT) = V1 R2 / (R1 + R2): with 1k and 3k the gain is 0.75, V1 sees R1 + R2 = 4000,
// the output sees R1 || R2 = 750.
const char* const kDivider =
    "Divider\r\n"
    "V1 IN 0 10\r\n"
    "R1 IN OUT 1K\r\n"
    "R2 OUT 0 3K\r\n"
    ".END\r\n";

// A number, or NaN for a text that is none.
double Number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end && *end == 0 && !text.empty() ? value : std::nan("");
}

class CalculationDialogTest : public MainWindowTest {
 protected:
  CTxtView* OpenDivider() {
    CDoc* document = Open(WriteCircuit("divider.ckt", kDivider));
    return TextViewOf(document);
  }
};

TEST_F(CalculationDialogTest, TransferFunctionOfADividerAndItsStatement) {
  CTxtView* view = OpenDivider();
  ASSERT_TRUE(view);
  ASSERT_TRUE(Enabled(kTransferFunctionCommand));
  // A calculation runs analyses of its own: none may be current meanwhile.
  window->Command(cmd::kTransient);
  ASSERT_NE(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_FALSE(Enabled(kTransferFunctionCommand));
  EXPECT_FALSE(Enabled(kSensitivityCommand));
  window->Command(cmd::kExitAnalysis);
  ASSERT_TRUE(Enabled(kTransferFunctionCommand));
  struct Case {
    const char* output;
    const char* source;
    double transfer, input, output_;  // magnitudes; NaN: the field shows the text below
    const char* transferText;
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"V(OUT)", "V1", 0.75, 4000, 750, nullptr},
      {"V(IN,OUT)", "V1", 0.25, 4000, 750, nullptr},
      // The current of V1 over its own voltage; its output impedance is V1's own.
      {"I(V1)", "V1", 1.0 / 4000, 4000, 4000, nullptr},
      {"V(OUT)", "R1", none, none, none, "Bad source."},
  };
  std::vector<std::string> sources;
  WhenModalShows([&](QWidget* dialog) {
    auto* output = FindControlAs<QComboBox>(dialog, 17231);
    auto* source = FindControlAs<QComboBox>(dialog, 17232);
    ASSERT_TRUE(output && source);
    for (int i = 0; i < source->count(); ++i) sources.push_back(source->itemText(i).toStdString());
    for (const Case& c : cases) {
      output->setEditText(c.output);
      source->setEditText(c.source);
      test::PressButton(dialog, 17236);
      const std::string transfer = test::ControlText(dialog, 17233), input = test::ControlText(dialog, 17234), out = test::ControlText(dialog, 17235);
      if (c.transferText) {
        EXPECT_EQ(transfer, c.transferText) << c.output;
        EXPECT_EQ(input, "");
        EXPECT_EQ(out, "");
        continue;
      }
      EXPECT_NEAR(std::abs(Number(transfer)), c.transfer, c.transfer * 1e-6) << c.output << " " << transfer;
      EXPECT_NEAR(std::abs(Number(input)), c.input, c.input * 1e-6) << c.output << " " << input;
      EXPECT_NEAR(std::abs(Number(out)), c.output_, c.output_ * 1e-6) << c.output << " " << out;
    }
    output->setEditText("V(OUT)");
    source->setEditText("V1");
    test::PressButton(dialog, 17236);
    test::PressButton(dialog, 23);
  });
  window->Command(kTransferFunctionCommand);
  EXPECT_EQ(sources, (std::vector<std::string>{"V1"}));
  // Close leaves the last calculation as the text's .TF statement, before .END, as one
  // undoable edit.
  const std::string text = view->ActiveEditor()->Editor().Text();
  EXPECT_NE(text.find(".TF V(OUT) V1\r\n.END"), std::string::npos) << text;
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(view->ActiveEditor()->Editor().Text().find(".TF"), std::string::npos);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis) << "no analysis stays current";
}

TEST_F(CalculationDialogTest, ATransferFunctionErrorIsReportedAndTheDialogComesBack) {
  OpenDivider();
  BoxAnswerer ok(kButtonOk);
  int shown = 0;
  std::function<void(QWidget*)> second = [&](QWidget* dialog) {
    ++shown;
    EXPECT_EQ(FindControlAs<QComboBox>(dialog, 17232)->currentText().toStdString(), "V1");
    test::PressButton(dialog, 23);
  };
  WhenModalShows([&](QWidget* dialog) {
    ++shown;
    FindControlAs<QComboBox>(dialog, 17231)->setEditText("V(NOWHERE)");
    FindControlAs<QComboBox>(dialog, 17232)->setEditText("V1");
    test::PressButton(dialog, 17236);  // the error is answered, the dialog ends to come back
    WhenModalShows(second);
  });
  window->Command(kTransferFunctionCommand);
  EXPECT_EQ(shown, 2);
  EXPECT_GE(ok.count, 1);
}

TEST_F(CalculationDialogTest, SensitivityOfADividerOneAndMultiple) {
  CTxtView* view = OpenDivider();
  ASSERT_TRUE(Enabled(kSensitivityCommand));
  // dV(OUT)/dR1 = -V1 R2 / (R1 + R2)^2, dV(OUT)/dR2 = V1 R1 / (R1 + R2)^2; relative
  // -R1 / (R1 + R2) and R1 / (R1 + R2).
  struct Case {
    const char* item;
    double absolute, relative;
  };
  const Case cases[] = {{"R1", -10.0 * 3000 / 16e6, -0.25}, {"R2", 10.0 * 1000 / 16e6, 0.25}, {"V1", 0.75, 1.0}};
  std::vector<std::string> items;
  std::string reportPath;
  BoxAnswerer ok(kButtonOk);
  // Back from Multiple to One: one parameter stays chosen (the first, R1) and is worked.
  double relativeAfterOne = 0;
  auto reopened = [&](QWidget* dialog) {
    test::PressButton(dialog, 17256);
    test::PressButton(dialog, 17255);
    relativeAfterOne = Number(FindControlAs<QTableWidget>(dialog, 17251)->item(0, 2)->text().toStdString());
    test::PressButton(dialog, 23);
  };
  WhenModalShows([&](QWidget* dialog) {
    auto* results = FindControlAs<QTableWidget>(dialog, 17251);
    auto* list = FindControlAs<QListWidget>(dialog, 17262);
    ASSERT_TRUE(results && list);
    results->item(0, 0)->setText("V(OUT)");
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    for (const Case& c : cases) {
      const QList<QListWidgetItem*> found = list->findItems(c.item, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << c.item;
      list->setCurrentItem(found.front());
      test::PressButton(dialog, 17255);
      const double absolute = Number(results->item(0, 1)->text().toStdString());
      const double relative = Number(results->item(0, 2)->text().toStdString());
      EXPECT_NEAR(absolute, c.absolute, std::abs(c.absolute) * 1e-5) << c.item;
      EXPECT_NEAR(relative, c.relative, 1e-5) << c.item;
      EXPECT_EQ(results->item(1, 1)->text().toStdString(), "") << "an empty output has no result";
    }
    // Multiple: nothing chosen is refused; every parameter goes to a report beside the circuit.
    test::PressButton(dialog, 17257);
    test::PressButton(dialog, 17261);
    test::PressButton(dialog, 17255);
    EXPECT_EQ(ok.count, 1);
    EXPECT_NE(ok.texts.empty() ? std::string() : ok.texts[0], "");
    test::PressButton(dialog, 17259);
    test::PressButton(dialog, 17255);
    WhenModalShows(reopened);
  });
  window->Command(kSensitivityCommand);
  EXPECT_EQ(items, (std::vector<std::string>{"R1", "R2", "V1"}));
  ASSERT_EQ(ok.count, 1);
  EXPECT_NE(ok.texts[0].find("Need to select an input variable."), std::string::npos) << ok.texts[0];
  // The report opened in a text window of its own.
  std::string report;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && io->PathName().ends_with(".sen"))
      if (CTxtView* reportView = TextViewOf(d)) report = reportView->ActiveEditor()->Editor().Text();
  EXPECT_NE(report.find("R1.Value"), std::string::npos) << report;
  EXPECT_NE(report.find("R2.Value"), std::string::npos) << report;
  EXPECT_NEAR(relativeAfterOne, -0.25, 1e-5);
  EXPECT_NE(view->ActiveEditor()->Editor().Text().find(".sens V(OUT)\r\n.END"), std::string::npos);
}

TEST(AnalysisStatement, ReplacesTheTopLevelStatementsOnly) {
  struct Case {
    const char* name;
    std::string text, expected;
  };
  const Case cases[] = {
      {"inserted before .END", "T\r\nR1 1 0 1\r\n.END\r\n", "T\r\nR1 1 0 1\r\n.TF V(1) V1\r\n.END\r\n"},
      {"replaced in place with its continuation, comments kept",
       "T\n.tf V(2)\n* note\n+ V2\nR1 1 0 1\n.TF V(3) V3\n.END\n", "T\n.TF V(1) V1\n* note\nR1 1 0 1\n.END\n"},
      {"subcircuits and what follows .END untouched",
       "T\n.SUBCKT A 1\n.TF V(9) V9\n.ENDS\n.END\n.TF x y\n", "T\n.SUBCKT A 1\n.TF V(9) V9\n.ENDS\n.TF V(1) V1\n.END\n.TF x y\n"},
      {"appended without .END", "T\nR1 1 0 1", "T\nR1 1 0 1\n.TF V(1) V1\n"},
      {"the title is no statement", ".TF title\n.END\n", ".TF title\n.TF V(1) V1\n.END\n"},
      {"a longer keyword is another statement", "T\n.TFX a\n.END\n", "T\n.TFX a\n.TF V(1) V1\n.END\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAnalysisStatement(c.text, ".TF", ".TF V(1) V1"), c.expected) << c.name;
}

}  // namespace
}  // namespace qv
