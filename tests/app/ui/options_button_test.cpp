// Options > Global Settings' ".Options": the settings as applied are written into the
// active circuit as its one top-level .OPTIONS statement (the circuit's own top-level
// statements replaced, those inside subcircuits kept), one Undo takes it back, and the
// button is off without a circuit window.
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/global_settings_dialog.h"
#include "circuit/cct_doc.h"
#include "netlist/statements/options_table.h"
#include "platform/doc_frames.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {
namespace {

// Three .OPTIONS statements: two at top level, the first running on over a "+" line, and one
// inside DIV. Putting the settings in must drop both top-level ones, add one and keep DIV's, so
// the count goes from 3 to 2.
const char* const kCircuitWithOptions =
    "options\r\n"
    ".OPTIONS RELTOL=1m\r\n"
    "+ ABSTOL=1p\r\n"
    ".SUBCKT DIV A B\r\n"
    ".OPTIONS ITL1=77\r\n"
    "R1 A B 1K\r\n"
    ".ENDS\r\n"
    "V1 1 0 1\r\n"
    "X1 1 0 DIV\r\n"
    ".OPTIONS GMIN=1n\r\n"
    ".END\r\n";

class OptionsButtonTest : public MainWindowTest {
 protected:
  // Global Settings with RELTOL typed, then ".Options" and the closing button.
  void PutOptions(const char* reltol, int closeWith) {
    // Set up before the command below, because the dialog is modal and is worked while that
    // command runs. The lambda holds reltol and closeWith by reference, so it has to run before
    // this method returns.
    WhenModalShows([&](QWidget* dialog) {
      auto* options = FindControlAs<QPushButton>(dialog, kGlobalOptionsButton);
      ASSERT_TRUE(options);
      EXPECT_TRUE(options->isEnabled());
      FindControlAs<QLineEdit>(dialog, 5627)->setText(reltol);  // RELTOL
      test::ClickMouse(options, options->rect().center());
      // Lets the click on ".Options" be handled while the dialog is still open, before the closing
      // button is pressed.
      test::LetEventsArrive();
      FindControlAs<QPushButton>(dialog, closeWith)->click();
    });
    window->Command(kGlobalSettingsCommand);
  }
  // Gives an empty string both for a document that is no CCTDoc and for a circuit without a text
  // page, so a caller can't tell these from an empty page.
  static std::string PageTextOf(CDoc* document) {
    auto* circuit = dynamic_cast<CCTDoc*>(document);
    const int page = circuit ? circuit->FindTextPage() : -1;
    return page >= 0 ? circuit->PageText(page)->Text() : std::string();
  }
  // Counts exact, case-sensitive matches; the search resumes one character after each hit.
  static int Occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }
};

TEST_F(OptionsButtonTest, ASpiceTextTakesTheSettingsAsItsOneTopLevelStatement) {
  CDoc* document = Open(WriteCircuit("options.ckt", kCircuitWithOptions));
  ASSERT_TRUE(document);
  const std::string before = ViewText(document);
  // Closing with Cancel shows that the button itself writes the statement, without waiting for OK.
  PutOptions("5m", kIdCancel);
  const std::string text = PageTextOf(document);
  EXPECT_EQ(ViewText(document), text) << "the window shows it";
  EXPECT_EQ(Occurrences(text, ".OPTIONS"), 2) << text;
  EXPECT_NE(text.find(".SUBCKT DIV A B\r\n.OPTIONS ITL1=77\r\n"), std::string::npos) << "a subcircuit's own stays";
  EXPECT_EQ(text.find("GMIN=1n"), std::string::npos);
  EXPECT_EQ(text.find("+ ABSTOL=1p"), std::string::npos) << "with its continuation line";
  const std::size_t statement = text.find(".OPTIONS ACCT LIST OPTS");
  ASSERT_NE(statement, std::string::npos) << text;
  // Searching from the new statement onward keeps text before it from satisfying the check.
  EXPECT_NE(text.find("RELTOL=5m", statement), std::string::npos) << text;
  // The line end in the pattern matters: without it the search would stop at the .ENDS of DIV.
  EXPECT_LT(statement, text.find(".END\r\n")) << "before .END, where the reader sees it";
  // Cancel took the texts back; the statement stays in the circuit.
  EXPECT_NE(OptionsGlobals().texts[static_cast<std::size_t>(FindOptionRow("RELTOL"))], "5m");
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(ViewText(document), before) << "one Undo takes it back";
}

TEST_F(OptionsButtonTest, ASchematicTakesItOnItsTextPageAsOneUndoStep) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CDoc* document = view->Document();
  const std::string before = PageTextOf(document);
  // The example must start without the statement, or the count of 1 below would prove nothing.
  EXPECT_EQ(before.find(".OPTIONS"), std::string::npos);
  PutOptions("2m", kIdOk);
  const std::string text = PageTextOf(document);
  EXPECT_EQ(Occurrences(text, ".OPTIONS"), 1) << text;
  EXPECT_NE(text.find("RELTOL=2m"), std::string::npos) << text;
  EXPECT_EQ(text.substr(0, before.size()), before) << "added at the end";
  // A second time replaces it.
  PutOptions("3m", kIdOk);
  // A second statement added beside the first would give 2 here.
  EXPECT_EQ(Occurrences(PageTextOf(document), ".OPTIONS"), 1);
  EXPECT_NE(PageTextOf(document).find("RELTOL=3m"), std::string::npos);
  window->Command(cmd::kEditUndo);
  // Undo returns to 2m rather than to the page without a statement, so the two uses were not
  // merged into one step.
  EXPECT_NE(PageTextOf(document).find("RELTOL=2m"), std::string::npos) << "one step each";
}

TEST_F(OptionsButtonTest, TheButtonIsOffWithoutACircuitWindow) {
  while (CDoc* d = GetTopDocument()) CloseDocument(d);
  WhenModalShows([](QWidget* dialog) {
    EXPECT_FALSE(FindControlAs<QPushButton>(dialog, kGlobalOptionsButton)->isEnabled());
    // Cancel ends the modal dialog, which lets the command below return.
    FindControlAs<QPushButton>(dialog, kIdCancel)->click();
  });
  window->Command(kGlobalSettingsCommand);
}

}  // namespace
}  // namespace qv::test_ui
