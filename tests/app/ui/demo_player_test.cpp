// The demo player through the Help menu: a demo script of our own opens the example
// schematic through File > Open, runs its transient analysis and shows the plot, then
// winds down; the user's unsaved work is put aside meanwhile and comes back afterwards.
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <cmath>
#include <set>
#include <array>

#include "app/demo_script.h"
#include "tests/app/demo_code.h"
#include "app/ui/demo_player.h"
#include "app/ui/printer_preview_dialog.h"
#include "app/ui/schematic_print_preview.h"
#include "circuit/cir_doc.h"
#include "editor/ui/schematic_area.h"
#include "circuit/io_doc.h"
#include "core/paths.h"
#include "plot/g2d_doc.h"
#include "plot/ui/g2d_view.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/pointer_moves.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

using Code = test::DemoCode;

class DemoPlayerTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    programFolder = ProgramDirectory();
    SetProgramDirectory(home.path().string());
  }
  void TearDown() override {
    if (DemoIsPlaying()) StopDemo(false);
    SetProgramDirectory(programFolder);
    MainWindowTest::TearDown();
  }
  // Plays until the demo has ended (or the time is up), checking along the way.
  bool PlayToEnd(const std::function<void()>& whilePlaying, int milliseconds = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (DemoIsPlaying() && clock.elapsed() < milliseconds) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      whilePlaying();
    }
    return !DemoIsPlaying();
  }
  std::string programFolder;
};

TEST_F(DemoPlayerTest, OurDemoOpensTheExampleRunsItShowsThePlotAndEndsWhereItStarted) {
  const fs::path example = home.path() / "rc_schematic.cir";
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", example);
  Code c;
  c.B(100);  // the start of the script: nothing
  c.Entry(17820);
  c.B(24).W(1);                                 // fast
  c.B(56).W(cmd::kFileOpen).B(15).W(3);         // File > Open
  c.B(34).S(example.string()).B(15).W(2);       // the name typed into the dialog
  c.B(4).W(13).B(15).W(10);                     // Enter
  c.B(5);                                       // the schematic on top
  c.B(56).W(cmd::kTransient).B(15).W(5);        // Analysis > Transient
  c.B(56).W(cmd::kRun).B(15).W(20);             // Run
  c.B(100);
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);

  // The user's unsaved work.
  const fs::path mine = WriteCircuit("mine.ckt");
  CDoc* before = Open(mine);
  ASSERT_TRUE(before);
  AppendViewLine(before, "* my edit");
  ASSERT_TRUE(dynamic_cast<CIODoc*>(before)->IsDirty());

  ASSERT_TRUE(Enabled(17820));
  BoxAnswerer boxes(kButtonOk);
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  EXPECT_EQ(App().g_demoPlaying, 1);
  bool sawPlot = false, sawMineClosed = false;
  ASSERT_TRUE(PlayToEnd([&] {
    bool mineOpen = false;
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (auto* io = dynamic_cast<CIODoc*>(d); io && fs::path(io->PathName()) == mine) mineOpen = true;
    if (!mineOpen) sawMineClosed = true;
    if (auto* plot = dynamic_cast<CG2DView*>(GetTopDocumentView()))
      if (CurrentAnalysis().g_analysisKind == 0 && plot->Doc().PanelCount() >= 1 && plot->Doc().BranchPointCount(0, 0) > 10)
        sawPlot = true;
  })) << "the demo did not end";
  // The only message is the example's component import, which every first open shows.
  for (const std::string& text : boxes.texts) EXPECT_NE(text.find("added to import"), std::string::npos) << text;
  EXPECT_TRUE(sawMineClosed) << "the user's modified document is put aside while the demo plays";
  EXPECT_TRUE(sawPlot) << "the demo showed the transient plot";
  // The stop sequence ended the analysis, and the player is off.
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_EQ(App().g_demoPlaying, 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The user's work is back, still modified, under its own name; the temporary copy is gone.
  CIODoc* back = nullptr;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && fs::path(io->PathName()) == mine) back = io;
  ASSERT_TRUE(back) << "the user's document is open again";
  EXPECT_TRUE(back->IsDirty());
  EXPECT_NE(ViewText(back).find("* my edit"), std::string::npos);
  EXPECT_FALSE(fs::exists(home.path() / "mine.1"));
  EXPECT_EQ(ReadFile(mine), kRcCircuit) << "the file on disk is untouched";
}

// The General Demo the program ships (demo.qv8, made by the build): it writes an RC
// low-pass as SPICE text in a new window, runs its transient analysis with the curves in
// view while its three texts explain, and ends with the user's work as it was.
TEST_F(DemoPlayerTest, TheShippedGeneralDemoWritesACircuitRunsItAndShowsItsCurves) {
  fs::copy_file(fs::path(QV_PROGRAM_DATA_DIR) / "demo.qv8", DemoScriptPath());
  const fs::path mine = WriteCircuit("mine.ckt");
  CDoc* before = Open(mine);
  ASSERT_TRUE(before);
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  // The texts are modal boxes with loops of their own: a timer reads them.
  std::set<std::string> texts;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&texts] {
    if (QWidget* box = QApplication::activeModalWidget())
      for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text().size() > 60) texts.insert(label->text().left(30).toStdString());
  });
  reader.start(100);
  double lastOut = 0;
  ASSERT_TRUE(PlayToEnd(
      [&] {
        if (auto* plot = dynamic_cast<CG2DView*>(GetTopDocumentView())) {
          const CG2DDoc& doc = plot->Doc();
          if (doc.PanelCount() >= 2 && doc.BranchCount() > 0) {
            const int n = doc.BranchPointCount(1, 0);
            if (n > 10) lastOut = doc.BranchPointValue(1, 0, 1, n - 1);
          }
        }
      },
      90000))
      << "the demo did not end";
  EXPECT_EQ(texts.size(), 3u) << "the demo's three texts were shown";
  // V(OUT) at the end of the 1 ms run: 1 - exp(-(t - 0.1 ms - 0.5 us) / RC), RC = 100 us.
  EXPECT_NEAR(lastOut, 1 - std::exp(-(1e-3 - 0.1e-3 - 0.5e-6) / 1e-4), 2e-3);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_EQ(App().g_demoPlaying, 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The demo's own circuit is gone; the user's is open again.
  bool mineOpen = false;
  for (CDoc* d = g_documentList.head; d; d = d->docNext) {
    auto* io = dynamic_cast<CIODoc*>(d);
    if (!io) continue;
    if (fs::path(io->PathName()) == mine) mineOpen = true;
    if (TextViewOf(d)) {
      EXPECT_EQ(ViewText(d).find("General Demo"), std::string::npos) << io->PathName();
    }
  }
  EXPECT_TRUE(mineOpen);
}

TEST_F(DemoPlayerTest, WithoutAScriptFileTheDemoReportsAndRestores) {
  BoxAnswerer answer(kButtonOk);
  window->Command(17820);
  EXPECT_FALSE(DemoIsPlaying());
  EXPECT_EQ(App().g_demoPlaying, 0);
  EXPECT_EQ(answer.count, 1);
}

TEST_F(DemoPlayerTest, AnEndlessDemoStopsOnARealEscape) {
  Code c;
  c.Entry(17820).B(15).W(2).B(41).B(1).W(17820);  // pause, then loop for ever
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(DemoIsPlaying());
  // Esc from the keyboard (a spontaneous event, as the window system delivers it).
  QTest::sendKeyEvent(QTest::KeyAction::Press, window->Frame(), Qt::Key_Escape, QString(), Qt::NoModifier);
  EXPECT_TRUE(PlayToEnd([] {}, 10000));
}

TEST_F(DemoPlayerTest, AFileTheDemoCannotOpenEndsIt) {
  Code c;
  c.Entry(17820).B(15).W(2).B(41).B(1).W(17820);  // pause, then loop for ever
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  BoxAnswerer ok(kButtonOk);
  EXPECT_EQ(OpenDocumentInWindow((home.path() / "missing.cir").string(), kDocumentCircuit), nullptr);
  EXPECT_TRUE(PlayToEnd([] {}, 10000)) << "the demo winds down";
  EXPECT_EQ(App().g_demoPlaying, 0);
}

// Counts the pointer moves the window system hands a widget.
class PointerMoveCounter : public QObject {
 public:
  int moves = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) ++moves;
    return QObject::eventFilter(watched, event);
  }
};

TEST_F(DemoPlayerTest, ThePointerGlidesToAControlAndToAPointOfTheDocumentWindow) {
  Code c;
  c.Entry(17820).B(24).W(1).B(15).W(5);
  c.B(42).W(789).B(15).W(5);              // the middle of the documents' area
  c.B(25).W(25).W(75).W(5);               // a quarter across, three quarters down the circuit
  c.B(100);
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);
  CDoc* doc = Open(WriteCircuit("still.ckt"));
  ASSERT_TRUE(doc);
  PointerMoveCounter counter;
  QApplication::instance()->installEventFilter(&counter);
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  bool onDocumentsArea = false, onCircuitPoint = false;
  const auto circuitPoint = [] {
    CMDIFrame* frame = GetTopDocumentFrame();
    QWidget* client = frame ? frame->widget() : nullptr;
    return client ? ClientScreenPoint(client, QPoint(client->width() / 4, client->height() * 3 / 4)) : QPoint(-1, -1);
  };
  ASSERT_TRUE(PlayToEnd([&] {
    QWidget* area = FindControl(window->Frame(), 789);
    if (area && QCursor::pos() == ControlScreenPoint(area, true)) onDocumentsArea = true;
    if (onDocumentsArea && QCursor::pos() == circuitPoint()) onCircuitPoint = true;
  }, 30000));
  QApplication::instance()->removeEventFilter(&counter);
  EXPECT_TRUE(onDocumentsArea) << "the pointer stopped on the documents' area";
  EXPECT_TRUE(onCircuitPoint) << "then on the point of the circuit window";
  EXPECT_EQ(QCursor::pos(), circuitPoint()) << "where the last move left it";
  // The moves reached the windows as mouse moves, a glide's many steps, not jumps.
  EXPECT_GT(counter.moves, 40);
}

TEST_F(DemoPlayerTest, AMoveToAControlThatIsNotThereEndsTheDemo) {
  Code c;
  c.Entry(17820).B(42).W(31999).B(15).W(2).B(41).B(1).W(17820);  // else: pause and loop for ever
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  EXPECT_TRUE(PlayToEnd([] {}, 10000));
}


// A demo of our own that works the print previews as a user does: it chooses a page in a
// list, types a scale into an edit, turns a radio button and check boxes on, presses a
// tool bar button and clicks a button with the mouse buttons themselves.
TEST_F(DemoPlayerTest, OurDemoWorksThePreviewsThroughListsChecksEditsToolBarsAndMouseButtons) {
  const fs::path example = home.path() / "rc_schematic.cir";
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", example);
  Code c;
  c.Entry(17820);
  c.B(24).W(1);                                       // fast
  c.B(56).W(cmd::kFileOpen).B(15).W(3);               // File > Open
  c.B(34).S(example.string()).B(15).W(2);
  c.B(4).W(13).B(15).W(10);                           // Enter
  c.B(5);
  c.B(27).W(57609).B(15).W(10);                       // the Print Preview button
  c.B(43).W(12512).S("Te").B(15).W(3);                // the page list: "Text"
  c.B(43).W(12512).S("Ma").B(15).W(3);                // and back to "Main"
  c.B(11).W(451).B(1);                                // "User" scale
  c.B(8).W(115).B(34).S("50");                        // the percent edit holds 50
  c.B(28).W(12321).B(15).W(3);                        // Apply
  c.B(28).W(1).B(15).W(5);                            // OK
  c.B(56).W(cmd::kTransient).B(15).W(5);
  c.B(56).W(cmd::kRun).B(15).W(20);
  c.B(27).W(57609).B(15).W(10);                       // now the printer preview
  c.B(59).W(455).S("rc_schematic.cir:Main");          // the schematic page joins the plot
  c.B(11).W(450).B(0);                                // "Auto Tile" stays off
  c.B(42).W(57651).B(29).W(0).B(30).W(3);             // Tile, clicked with the left button
  c.B(10).W(457).B(15).W(3);                          // "Black Border" on
  c.B(28).W(23).B(15).W(5);                           // Close
  c.B(100);
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);

  BoxAnswerer boxes(kButtonOk);
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  int textPageShown = -1;
  double scaleSeen = 0;
  std::vector<std::array<double, 4>> tiles;
  int blackBorder = -1;
  bool sawPrinterPreview = false;
  // The dialogs run their own event loops: the watch looks from inside them.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* preview = dynamic_cast<CSchematicPrintPreviewDlg*>(modal)) {
      if (preview->currentPage == 1) textPageShown = 1;
      for (CDoc* d = g_documentList.head; d; d = d->docNext)
        if (auto* schematic = dynamic_cast<CCirDoc*>(d)) scaleSeen = schematic->printerScale;
    }
    if (auto* printer = dynamic_cast<CPrinterPreviewDlg*>(modal)) {
      sawPrinterPreview = true;
      tiles.clear();
      for (const PreviewEntry& e : printer->entries)
        if (*e.selected) tiles.push_back({e.tile[0], e.tile[1], e.tile[2], e.tile[3]});
      blackBorder = PreviewBlackBorder();
    }
  });
  watch.start(20);
  ASSERT_TRUE(PlayToEnd([] {})) << "the demo did not end";
  watch.stop();
  for (const std::string& text : boxes.texts) EXPECT_NE(text.find("added to import"), std::string::npos) << text;
  EXPECT_EQ(textPageShown, 1) << "the list choice showed the text page";
  EXPECT_DOUBLE_EQ(scaleSeen, 2.0) << "the typed 50 percent, applied";
  EXPECT_TRUE(sawPrinterPreview) << "the tool bar button opened the printer preview";
  ASSERT_EQ(tiles.size(), 2u) << "both items chosen";
  EXPECT_EQ(tiles[0], (std::array<double, 4>{0, 0, 1, 0.5})) << "the mouse-clicked Tile laid them out";
  EXPECT_EQ(tiles[1], (std::array<double, 4>{0, 0.5, 1, 1}));
  EXPECT_EQ(blackBorder, 1);
  EXPECT_EQ(App().g_demoPlaying, 0);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DemoPlayerTest, AListChoiceThatIsNotThereEndsTheDemoAtOnce) {
  Code c;
  c.Entry(17820).B(27).W(57609).B(15).W(10);          // the schematic's print preview
  c.B(43).W(12512).S("No such page");
  c.B(15).W(2).B(41).B(1).W(17820);                   // else: loop for ever
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  EXPECT_TRUE(PlayToEnd([] {}, 20000));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the preview it left open is closed";
}


// Counts the presses and releases of the left button a widget gets.
class LeftClickCounter : public QObject {
 public:
  int presses = 0, releases = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    if (event->type() == QEvent::MouseButtonRelease) ++releases;
    return QObject::eventFilter(watched, event);
  }
};

TEST_F(DemoPlayerTest, AGridPointOutsideThePanePansItIntoViewAndIsClicked) {
  const fs::path example = home.path() / "rc_schematic.cir";
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", example);
  CCirView* view = nullptr;
  {
    BoxAnswerer answer(1);
    view = SchematicViewOf(Open(example));
  }
  ASSERT_NE(view, nullptr);
  view->Frame()->showMaximized();
  QApplication::processEvents();
  const int pane = view->ActivePane();
  const GridPoint far{150, 100};
  const GridRect r = view->PaneRect(pane);
  const QRect inside(QPoint(r.left + 8, r.top + 8), QPoint(r.right - 8, r.bottom - 8));
  ASSERT_FALSE(inside.contains(view->WorldToClient(far, pane))) << "the point starts outside the pane";
  Code c;
  c.Entry(17820).B(24).W(1);
  c.B(13).W(far.x).W(far.y).W(2);          // show the far point, glide there
  c.B(37).W(far.x).W(far.y).W(2);          // and click it
  c.B(100);
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);
  LeftClickCounter clicks;
  view->Area()->installEventFilter(&clicks);
  QPoint pointAtEnd(-1, -1);
  bool shownInside = false;
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  ASSERT_TRUE(PlayToEnd([&] {
    const QPoint at = view->WorldToClient(far, pane);
    if (inside.contains(at)) {
      shownInside = true;
      pointAtEnd = ClientScreenPoint(view->Area(), at);
    }
  }, 30000));
  view->Area()->removeEventFilter(&clicks);
  EXPECT_TRUE(shownInside) << "the pane panned until the point lay inside";
  EXPECT_EQ(QCursor::pos(), pointAtEnd) << "the pointer stopped on the point";
  EXPECT_EQ(clicks.presses, 1);
  EXPECT_EQ(clicks.releases, 1);
}

TEST_F(DemoPlayerTest, AGridPointWithoutASchematicEndsTheDemoAtOnce) {
  Open(WriteCircuit("text.ckt"));
  Code c;
  c.Entry(17820).B(13).W(5).W(5).W(0);
  c.B(15).W(2).B(41).B(1).W(17820);         // else: loop for ever
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);
  window->Command(17820);
  EXPECT_TRUE(PlayToEnd([] {}, 10000));
}


// A dialog that notes the commands it is given; command 777 (no button carries it, as a
// tool bar's command) opens a dialog of its own.
class CommandNotingDialog : public CDialog2 {
 public:
  explicit CommandNotingDialog(QWidget* parent) : CDialog2(1, static_cast<PointValue*>(nullptr), parent) {}
  void OnCommand(int id) override {
    noted.push_back(id);
    if (id != 777) return;
    CommandNotingDialog inner(this);
    inner.setWindowTitle("inner");
    innerOpened = true;
    inner.DoModal();
    innerClosed = true;
  }
  static inline std::vector<int> noted;
  static inline bool innerOpened = false, innerClosed = false;
};

// A command posted to the active dialog reaches the dialog's own handler when no button
// carries it, and the dialog that command opens does not hold the demo: the next posted
// command (Cancel) closes the inner dialog, the last one the outer.
TEST_F(DemoPlayerTest, ADialogCommandWithoutAButtonReachesTheDialogAndTheDemoPlaysOnInsideWhatItOpens) {
  Code c;
  c.Entry(17820);
  c.B(15).W(5).B(47).W(777).B(15).W(5);  // the command no button carries
  c.B(47).W(2).B(15).W(5);               // Cancel to the dialog it opened
  c.B(47).W(2).B(15).W(5);               // Cancel to the first dialog
  c.B(100);
  ASSERT_EQ(WriteDemoScriptFile(DemoScriptPath(), c.file), 0);
  CommandNotingDialog::noted.clear();
  CommandNotingDialog::innerOpened = CommandNotingDialog::innerClosed = false;
  window->Command(17820);
  ASSERT_TRUE(DemoIsPlaying());
  // The dialog opens while the demo's first pause plays.
  bool outerClosed = false;
  QTimer::singleShot(0, window->Frame(), [&] {
    CommandNotingDialog outer(window->Frame());
    outer.DoModal();
    outerClosed = true;
  });
  EXPECT_TRUE(PlayToEnd([] {}, 20000)) << "the demo went on inside the dialog the command opened";
  EXPECT_EQ(CommandNotingDialog::noted, std::vector<int>{777});
  EXPECT_TRUE(CommandNotingDialog::innerOpened);
  EXPECT_TRUE(CommandNotingDialog::innerClosed);
  for (int i = 0; i < 50 && !outerClosed; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(outerClosed);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace qv::test_ui
