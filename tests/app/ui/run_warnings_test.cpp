// Warnings of a run on the schematic, through the main window: the example RC schematic
// (1 V through 1K into 100n: V(OUT) = 1 - exp(-t / 100us)) with .WARNING statements on its
// text page, a transient run from the Analysis menu; the warning texts posted on the
// drawing, their values against the closed form, and a moved text that stays moved.
#include <cmath>

#include "app/run_warnings.h"
#include "circuit/cir_doc.h"
#include "core/number_eval.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "platform/doc_frames.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/support/file_bytes.h"

namespace qv::test_ui {
namespace {

class RunWarningsTest : public MainWindowTest {
 protected:
  CCirDoc* OpenWithText(const std::string& page) {
    std::string text = ReadFile(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir");
    const std::string from = "Len=13\n.TRAN 20U 1M\n";
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return nullptr;
    text.replace(at, from.size(), "Len=" + std::to_string(page.size()) + "\n" + page);
    const fs::path path = home.path() / "warned.cir";
    std::ofstream(path, std::ios::binary) << text;
    BoxAnswerer answer(1);
    return dynamic_cast<CCirDoc*>(Open(path));
  }
  static std::vector<GridTextRecord*> WarningTexts(CCirDoc& doc) {
    std::vector<GridTextRecord*> list;
    for (GridTextRecord& t : doc.circuit.gridTexts)
      if (t.flags & kGridTextNotWritten) list.push_back(&t);
    return list;
  }
  // The number after "=" at the end of a line of a warning text.
  static double ValueOf(const std::string& line) {
    MessageId error = kMsgOk;
    return EvaluateNumberText(line.substr(line.rfind('=') + 1).c_str(), &error);
  }
  void Run() {
    window->Command(cmd::kTransient);
    window->Command(cmd::kRun);
  }
};

TEST_F(RunWarningsTest, FiredWarningsArePostedOnTheSchematicOncePerTitle) {
  CCirDoc* doc = OpenWithText(
      ".TRAN 20U 1M\n"
      ".WARNING \"Charged half\" V(OUT)>0.5\n"
      ".WARNING \"Checks\",\"Current halved\" I(R1)<0.5m, V(OUT)\n"
      ".WARNING \"Checks\",\"Quarter left\" V(OUT)>0.75\n"
      ".WARNING \"Never\" V(OUT)>2\n");
  ASSERT_NE(doc, nullptr);
  Run();
  const std::vector<GridTextRecord*> texts = WarningTexts(*doc);
  ASSERT_EQ(texts.size(), 2u) << "one text per title; the warning that never held shows nothing";
  const GridTextRecord* plain = nullptr;
  const GridTextRecord* checks = nullptr;
  for (const GridTextRecord* t : texts) (t->text.rfind("Warning:\r\n", 0) == 0 ? plain : checks) = t;
  ASSERT_TRUE(plain && checks);
  // V(OUT) passes 0.5 at 100us ln 2: the warning fires at the first point after it.
  const double half = 100e-6 * std::log(2.0);
  ASSERT_EQ(plain->text.find("Warning:\r\nCharged half at T="), 0u) << plain->text;
  EXPECT_GE(ValueOf(plain->text), half * 0.999);
  EXPECT_LT(ValueOf(plain->text), half + 20e-6);
  // Two warnings of one title: two lines; the value expression names the variable.
  const std::size_t first = checks->text.find("\r\nCurrent halved at V(OUT)=");
  const std::size_t second = checks->text.find("\r\nQuarter left at T=");
  ASSERT_EQ(first, 6u) << checks->text;
  ASSERT_NE(second, std::string::npos) << checks->text;
  const double atHalf = ValueOf(checks->text.substr(0, second));
  EXPECT_GE(atHalf, 0.5);
  EXPECT_LT(atHalf, 0.52);
  EXPECT_GE(ValueOf(checks->text), 100e-6 * std::log(4.0) * 0.999);
  // Titles stack two grid rows apart until moved.
  EXPECT_EQ(std::abs(plain->y - checks->y), 2);
  EXPECT_EQ(plain->x, 12);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
    if (CCirView* view = SchematicViewOf(doc)) {
      view->ActivateFrame();
      view->Frame()->showMaximized();
      QApplication::processEvents();
      view->UpdateView(0);
      view->Area()->repaint();
      view->Area()->grab(QRect(QPoint(0, 0), view->WorldToClient({44, 22}, view->ActivePane())))
          .save(QString(shots) + "/run-warnings.png");
    }

  // A moved text comes back where it was moved; a rerun posts each text once.
  GridTextRecord* moved = WarningTexts(*doc)[0];
  const std::string title = moved->text.substr(0, moved->text.find('\r'));
  moved->x = 30;
  moved->y = 40;
  window->Command(cmd::kRun);
  ASSERT_EQ(WarningTexts(*doc).size(), 2u);
  bool found = false;
  for (const GridTextRecord* t : WarningTexts(*doc))
    if (t->text.rfind(title + "\r\n", 0) == 0) {
      found = true;
      EXPECT_EQ(t->x, 30);
      EXPECT_EQ(t->y, 40);
    }
  EXPECT_TRUE(found);
  window->Command(cmd::kExitAnalysis);
}

TEST_F(RunWarningsTest, AMovedWarningIsSavedWithTheCircuitAndComesBackThere) {
  CCirDoc* doc = OpenWithText(
      ".TRAN 20U 1M\n"
      ".WARNING \"Checks\",\"Charged half\" V(OUT)>0.5\n"
      ".WARNING \"Unused\",\"Never\" V(OUT)>2\n");
  ASSERT_NE(doc, nullptr);
  Run();
  ASSERT_EQ(WarningTexts(*doc).size(), 1u);
  // Moved after the run and saved at once: the file keeps where it stands now.
  GridTextRecord* text = WarningTexts(*doc)[0];
  text->x = 33;
  text->y = 21;
  text->style.fillColour = 14;
  window->Command(cmd::kExitAnalysis);
  const fs::path path = home.path() / "warned.cir";
  window->Command(cmd::kFileSave);
  const std::string saved = test::ReadWithoutCarriageReturns(path);
  const std::size_t section = saved.find("[Warning]\nTitle=\"Checks\"\nGrid=33,21\n");
  ASSERT_NE(section, std::string::npos) << saved;
  EXPECT_NE(saved.find("Style=", section), std::string::npos);
  EXPECT_NE(saved.find("Font=", section), std::string::npos);
  EXPECT_NE(saved.find("[Warning]\nTitle=\"Unused\"\nGrid=12,15\n"), std::string::npos)
      << "a title that never fired keeps its place two rows below the first";
  EXPECT_EQ(saved.find("Charged half at"), std::string::npos) << "the warning text itself is not written";
  CloseDocument(doc);

  // Opened again and run: the text stands where it was moved, with its fill.
  BoxAnswerer answer(1);
  doc = dynamic_cast<CCirDoc*>(Open(path));
  ASSERT_NE(doc, nullptr);
  Run();
  ASSERT_EQ(WarningTexts(*doc).size(), 1u);
  EXPECT_EQ(WarningTexts(*doc)[0]->x, 33);
  EXPECT_EQ(WarningTexts(*doc)[0]->y, 21);
  EXPECT_EQ(WarningTexts(*doc)[0]->style.fillColour, 14);
  window->Command(cmd::kExitAnalysis);
  window->Command(cmd::kFileSave);

  // A title no statement uses any more loses its place at the next compile.
  CloseDocument(doc);
  {
    std::string text = ReadFile(path);
    const std::size_t at = text.find("\"Checks\",\"Charged half\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "\"Renamed\"");
    // The text page's length changes with the title.
    const std::size_t len = text.find("Len=");
    ASSERT_NE(len, std::string::npos);
    const std::size_t end = text.find('\n', len);
    text.replace(len + 4, end - len - 4, std::to_string(std::stoi(text.substr(len + 4, end - len - 4)) + 1));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  doc = dynamic_cast<CCirDoc*>(Open(path));
  ASSERT_NE(doc, nullptr);
  Run();
  window->Command(cmd::kExitAnalysis);
  window->Command(cmd::kFileSave);
  const std::string again = test::ReadWithoutCarriageReturns(path);
  EXPECT_EQ(again.find("Title=\"Checks\""), std::string::npos) << again;
  EXPECT_NE(again.find("Title=\"Renamed\""), std::string::npos);
  CloseDocument(doc);
}

TEST_F(RunWarningsTest, MalformedStatementsAreReportedAndStaleTextsGo) {
  struct Case {
    const char* statement;
    const char* message;
  };
  for (const Case& c : {Case{".WARNING \"No end V(OUT)>0.5\n", "Missing Quote(s)."},
                        Case{".WARNING \"Nothing to test\"\n", "Missing expression"}}) {
    CCirDoc* doc = OpenWithText(std::string(".TRAN 20U 1M\n") + c.statement);
    ASSERT_NE(doc, nullptr);
    BoxAnswerer boxes(1);
    window->Command(cmd::kTransient);
    QApplication::processEvents();
    bool shown = false;
    for (const std::string& text : boxes.texts) shown = shown || text.find(c.message) != std::string::npos;
    EXPECT_TRUE(shown) << c.statement;
    EXPECT_TRUE(WarningTexts(*doc).empty());
    if (CurrentAnalysis().g_analysisKind != kNoAnalysis) window->Command(cmd::kExitAnalysis);
    CloseDocument(doc);
  }
}

}  // namespace
}  // namespace qv::test_ui
