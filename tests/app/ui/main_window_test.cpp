// The main window on Qt's offscreen platform: its menus and their states for each kind of
// active window, File New/Open/Save through the typed dialogs, a run from the Analysis
// menu, the hand-over of a second start, closing with unsaved changes (asked once, a run
// stopped first) and auto-save beside, never over, the user's file.
#include "app/ui/calculation_dialogs.h"
#include <QDeadlineTimer>
#include <QScrollBar>
#include <functional>

#include "tests/app/ui/main_window_fixture.h"

namespace qv {
namespace {

using namespace test_ui;
using test::WhenModalShows;
namespace fs = std::filesystem;

// SetUp has already started the window with no files, so what is read here is the state a bare
// start leaves: the menu titles in order, the command table's actions, and one schematic that is
// both the top and the default document.
TEST_F(MainWindowTest, StartsWithTheMenusAndAnEmptySchematic) {
  std::vector<std::string> titles;
  for (int m = 0; m < kMainMenuCount; ++m) titles.push_back(window->Menu(m)->title().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Component", "&Windows", "&Options", "&Analysis",
                                              "&Design", "&Help"}));
  // Every command of the table is in its menu, with its key.
  for (const MainCommand& command : MainCommandTable()) {
    QAction* action = window->Action(command.id);
    ASSERT_TRUE(action) << command.id;
    // A negative menu number marks a command that sits in no menu: its action then hangs on the
    // frame itself, so that its key works without a menu entry. A number from 0 up is the index of
    // the menu that must hold it.
    QWidget* holder = command.menu < 0 ? static_cast<QWidget*>(window->Frame()) : window->Menu(command.menu);
    EXPECT_TRUE(holder->actions().contains(action)) << command.text;
  }
  EXPECT_EQ(window->Action(cmd::kFileOpen)->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(window->Action(cmd::kRun)->shortcut(), QKeySequence("F2"));
  ASSERT_TRUE(GetTopDocument());
  EXPECT_EQ(GetTopDocument()->windowKind, kWindowSchematic);
  EXPECT_EQ(DefaultDocument(), GetTopDocument());
  // The palettes' switch is enabled with a schematic on top and tips with its name.
  EXPECT_TRUE(Enabled(17541));
  EXPECT_EQ(window->Action(17541)->toolTip().toStdString(), "Component Palettes");
  EXPECT_TRUE(window->Menu(kMenuAnalysis)->toolTipsVisible());
  // The item under the mouse shows its prompt in the status bar.
  CPromptStatusBar* bar = window->Frame()->StatusBar();
  // hover() emits the action's signal without a mouse. The pane keeps one text at a time, so each
  // of the following hovers expects a text other than the one before, which shows that the new
  // prompt really arrived.
  window->Action(cmd::kFileOpen)->hover();
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPaneMessage)), "Opens an existing document.");
  window->Action(17541)->hover();
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPaneMessage)), "Shows or hides the component palettes.");
  QAction* newButton = window->MainToolBars()[kGroupFile]->findChild<QAction*>("NEW");
  ASSERT_TRUE(newButton);
  newButton->hover();
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPaneMessage)), "Creates a new schematic or SPICE text document.");
  // Over the bar's background the bar is named.
  QToolBar* fileBar = window->MainToolBars()[kGroupFile];
  QPoint background(-1, -1);
  // The scan goes from the right end leftwards at mid-height and stops at the first point that is
  // not on a tool button. Where no child lies at all, childAt gives null and the cast gives null
  // too, so bare background counts. The x stays -1 when the bar has no free point, which the
  // assertion below catches.
  for (int x = fileBar->width() - 1; x >= 0 && background.x() < 0; --x)
    if (!qobject_cast<QToolButton*>(fileBar->childAt(x, fileBar->height() / 2))) background = QPoint(x, fileBar->height() / 2);
  ASSERT_GE(background.x(), 0);
  // The event is sent straight to the bar, so the test needs no real pointer over the window. It
  // carries the position in the bar, the same point on the screen, and the old position.
  QHoverEvent hover(QEvent::HoverMove, QPointF(background), QPointF(fileBar->mapToGlobal(background)), QPointF(background));
  QApplication::sendEvent(fileBar, &hover);
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPaneMessage)), "Tool bar:File");
  EXPECT_EQ(window->MainToolBars().size(), 6u);
  EXPECT_TRUE(window->Frame()->StatusBar()->isVisible());
}

// One table holds the expected state of each command in four situations, and the test walks
// through them in order: empty schematic, SPICE text, the same text selected, and an analysis on
// it. Each stage builds on the one before, so the steps can't be reordered.
TEST_F(MainWindowTest, CommandStatesFollowTheActiveWindowKind) {
  struct Expect {
    int id;
    bool schematic, text, textSelected, analysis;
  };
  const Expect expected[] = {
      {cmd::kFileNew, true, true, true, true},          {cmd::kFileOpen, true, true, true, false},
      {cmd::kFileSave, true, true, true, true},         {cmd::kFileClose, true, true, true, true},
      {cmd::kEditCut, false, false, true, false},       {cmd::kEditCopy, false, false, true, false},
      {cmd::kEditSelectAll, true, true, true, false},   {cmd::kTransient, true, true, true, true},
      {cmd::kRun, false, false, false, true},           {cmd::kExitAnalysis, false, false, false, true},
      {16071, false, false, false, true},               {cmd::kStatistics, true, true, true, true},
      {18100, false, false, false, true},
  };
  // The column is a pointer to a member, so one loop serves the four stages. Enabled() runs OnIdle
  // before it reads the action, which brings the states up to date; reading isEnabled() directly
  // could give the state of an earlier stage.
  auto check = [&](auto column, const char* where) {
    for (const Expect& e : expected) EXPECT_EQ(Enabled(e.id), e.*column) << where << ": command " << e.id;
  };
  check(&Expect::schematic, "schematic");
  // Keys follow their tables: Ctrl+N (507) without an analysis, F5 (506) only with one;
  // the menu shows both keys throughout.
  auto key = [&](int id) { return window->Action(id)->shortcut().toString().toStdString(); };
  EXPECT_EQ(key(cmd::kTransient), "Alt+1");
  EXPECT_EQ(key(cmd::kNumericOutput), "");
  // In a Qt menu, text after a tab is drawn in the shortcut column. The key can thus be shown
  // while shortcut() is still empty and pressing it does nothing.
  EXPECT_TRUE(window->Action(cmd::kNumericOutput)->text().endsWith("\tF5"));
  CDoc* text = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(text);
  EXPECT_EQ(GetTopDocument(), text);
  EXPECT_FALSE(g_documentList.Contains(DefaultDocument())) << "the empty schematic makes way";
  check(&Expect::text, "SPICE text");
  // The text window's own bar: Select, the view's commands (Find ...) and the document's
  // (SPICE Text to Library) work.
  auto* bar = TextViewOf(text)->findChild<QToolBar*>("WindowToolBar");
  ASSERT_TRUE(bar);
  QAction* select = bar->findChild<QAction*>("SELECT");
  QAction* find = bar->findChild<QAction*>("FIND");
  QAction* library = bar->findChild<QAction*>("LIB2LBR");
  ASSERT_TRUE(select && find && library);
  EXPECT_TRUE(select->isEnabled() && select->isChecked());
  EXPECT_TRUE(find->isEnabled());
  EXPECT_TRUE(library->isEnabled());
  CPromptStatusBar* status = window->Frame()->StatusBar();
  find->hover();
  EXPECT_EQ(status->PaneText(status->PaneIndex(kPaneMessage)),
            "Finds text in the text area, or parts, nodes and texts on the schematic.");
  select->trigger();
  EXPECT_EQ(DocumentWindowOf(*text).modeId, kModeSelect);
  // With the whole text selected, Cut and Copy change from false to true in the table; the other
  // rows keep the values of the text column.
  window->Command(cmd::kEditSelectAll);
  check(&Expect::textSelected, "selected text");
  window->Command(cmd::kTransient);
  // Kind 0 is a started analysis, not the absence of one. Idle is kNoAnalysis, so code that asks
  // whether an analysis is open has to compare with that constant and not test for zero.
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  check(&Expect::analysis, "analysis");
  EXPECT_EQ(key(cmd::kTransient), "Alt+1");  // says why it cannot start another analysis
  EXPECT_EQ(key(cmd::kNumericOutput), "F5");
  EXPECT_EQ(key(cmd::kRun), "F2");
  EXPECT_TRUE(TextViewOf(text)->IsReadOnly());
  // Leaving the analysis must also lift the read-only state that it put on the text window, or the
  // user could not edit the circuit afterwards.
  window->Command(cmd::kExitAnalysis);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_FALSE(TextViewOf(text)->IsReadOnly());
}

TEST_F(MainWindowTest, NewSaveOpenRoundTripsSpiceText) {
  // The answer to a dialog is set up before the command that opens it. Command() returns after the
  // modal dialog has closed, so a handler installed later would come too late and the test would
  // hang. The other dialog tests keep the same order.
  WhenModalShows([](QWidget* dialog) {
    // A click on the SPICE text icon chooses SPICE text.
    QWidget* icon = dialog->findChild<QWidget*>("icon11402");
    ASSERT_TRUE(icon);
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_TRUE(dialog->findChild<QAbstractButton*>("11402")->isChecked());
    FindControlAs<QPushButton>(dialog, 1)->click();
  });
  window->Command(cmd::kFileNew);
  CDoc* document = GetTopDocument();
  ASSERT_TRUE(document);
  ASSERT_EQ(document->windowKind, kWindowSpiceText);
  // The text goes in through the editor's Paste, as an edit would, and this is what makes the
  // document dirty. The check after the save needs that change from dirty to clean.
  SetViewText(document, kRcCircuit);
  EXPECT_TRUE(dynamic_cast<CIODoc*>(document)->IsDirty());
  // A name without extension gets the type's.
  ChooseInFileDialog((home.path() / "step").string());
  window->Command(cmd::kFileSave);
  const fs::path saved = home.path() / "step.CKT";
  ASSERT_TRUE(fs::exists(saved));
  // ReadFile opens the file in binary mode and kRcCircuit has CR LF line ends, so a save that
  // converted the line ends would fail here.
  EXPECT_EQ(ReadFile(saved), kRcCircuit);
  EXPECT_FALSE(dynamic_cast<CIODoc*>(document)->IsDirty());
  window->Command(cmd::kFileClose);
  // The window's removal may finish after the command has returned, so the event loop runs until
  // the list has let go of the document. The minute is an upper limit: the wait ends as soon as
  // the condition holds. From here on the old pointer serves just for the lookup.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !g_documentList.Contains(document); }, 60000));

  ChooseInFileDialog(saved.string());
  window->Command(cmd::kFileOpen);
  CDoc* opened = GetTopDocument();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->windowKind, kWindowSpiceText);
  // The page holds the file's bytes.
  EXPECT_EQ(ViewText(opened), kRcCircuit);
}

// One dialog session covers both outcomes: a name with a wrong extension is refused and leaves the
// dialog open, then a name without extension is accepted and gets .CIR. The written file is then
// opened again to show that it is a circuit.
TEST_F(MainWindowTest, SaveAsRefusesAWrongTypeAndRoundTripsACircuitFile) {
  CDoc* schematic = GetTopDocument();
  ASSERT_TRUE(schematic && schematic->windowKind == kWindowSchematic);
  std::string refusal;
  WhenModalShows([&](QWidget* dialog) {
    auto* files = dynamic_cast<CTypedFileDialog*>(dialog);
    ASSERT_TRUE(files);
    TypeFileName(files, (home.path() / "amp.txt").string());
    // The inner handler is prepared before accept(), because accept() brings up the warning and
    // comes back after the warning has been answered. The window title is added to the text since
    // "Warning" stands in the title.
    WhenModalShows([&](QWidget* box) {
      refusal = BoxText(box) + box->windowTitle().toStdString();
      dynamic_cast<CMessageBoxDlg*>(box)->Button(kButtonOk)->click();
    });
    static_cast<QDialog*>(files)->accept();
    EXPECT_TRUE(files->isVisible()) << "a refused name keeps the dialog open";
    TypeFileName(files, (home.path() / "amp").string());
    static_cast<QDialog*>(files)->accept();
  });
  window->Command(cmd::kFileSaveAs);
  EXPECT_NE(refusal.find("File name must have an 'CIR' or 'MAC' extension."), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("Warning"), std::string::npos) << refusal;
  EXPECT_FALSE(fs::exists(home.path() / "amp.txt"));
  const fs::path saved = home.path() / "amp.CIR";
  ASSERT_TRUE(fs::exists(saved));
  // rfind with start position 0 can match at the very beginning or not at all, so this is a prefix
  // test: the file must start with the [Main] section.
  EXPECT_EQ(ReadFile(saved).rfind("[Main]", 0), 0u);
  EXPECT_EQ(dynamic_cast<CIODoc*>(schematic)->PathName(), saved.string());

  window->Command(cmd::kFileClose);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !g_documentList.Contains(schematic); }, 60000));
  ChooseInFileDialog(saved.string());
  window->Command(cmd::kFileOpen);
  ASSERT_TRUE(GetTopDocument());
  EXPECT_EQ(GetTopDocument()->windowKind, kWindowSchematic);
  EXPECT_EQ(dynamic_cast<CIODoc*>(GetTopDocument())->PathName(), saved.string());
}

TEST_F(MainWindowTest, OpenRefusesAMissingFile) {
  std::string message;
  WhenModalShows([&](QWidget* dialog) {
    auto* files = dynamic_cast<CTypedFileDialog*>(dialog);
    ASSERT_TRUE(files);
    files->setFileMode(QFileDialog::AnyFile);  // what a typed name reaches
    TypeFileName(files, (home.path() / "nothere.ckt").string());
    WhenModalShows([&](QWidget* box) {
      message = BoxText(box) + box->windowTitle().toStdString();
      dynamic_cast<CMessageBoxDlg*>(box)->Button(kButtonOk)->click();
    });
    static_cast<QDialog*>(files)->accept();
    EXPECT_TRUE(files->isVisible());
    // The refused name has left the dialog open, so it must be cancelled here; otherwise the Open
    // command would not return.
    static_cast<QDialog*>(files)->reject();
  });
  window->Command(cmd::kFileOpen);
  EXPECT_NE(message.find("File not found."), std::string::npos) << message;
  EXPECT_NE(message.find("Open"), std::string::npos) << message;
}

TEST_F(MainWindowTest, ARunFromTheMenuWritesTheNumericOutput) {
  const fs::path circuit = WriteCircuit("rc.ckt");
  ASSERT_TRUE(Open(circuit));
  // The output's name is derived from the circuit's path and the analysis kind, 0 for the
  // transient run started below. The circuit lies in the test's own home.
  const fs::path output = NumericOutputFileName(circuit.string(), 0);
  EXPECT_FALSE(Enabled(cmd::kRun));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(Enabled(cmd::kRun));
  {
    // A box that nobody answers would block the run, so an unexpected one is answered and counted.
    // The message after the check is evaluated just when the check fails, that is when a text
    // exists; front() is not called on the empty list of a good run.
    BoxAnswerer none(kButtonOk);
    window->Command(cmd::kRun);
    EXPECT_EQ(none.count, 0) << none.texts.front();
  }
  ASSERT_TRUE(fs::exists(output)) << output;
  const std::string table = ReadFile(output);
  // V(OUT) of the RC step at 1 ms (the time column is in ms): 1 - exp(-10) within the
  // output's three digits.
  EXPECT_NE(table.find("V(OUT)"), std::string::npos) << table;
  std::istringstream lines(table);
  double lastTime = -1, lastValue = -1;
  // Headings and other lines whose first two fields are not numbers fail the extraction and are
  // skipped. Each numeric row overwrites the one before, so the last row remains. If no row is
  // found both values stay at -1 and the checks below fail.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    double t, v;
    if (fields >> t >> v) lastTime = t, lastValue = v;
  }
  EXPECT_NEAR(lastTime, 1.0, 1e-9);
  // RC is 1K times 100N, which is 100 us, so 1 ms is ten time constants and the expected value is
  // about 0.99995. The tolerance of 2e-3 leaves room for the rounding of the printed digits.
  EXPECT_NEAR(lastValue, 1 - std::exp(-10.0), 2e-3);
  // F5 shows it in a text window.
  window->Command(cmd::kNumericOutput);
  ASSERT_TRUE(GetTopDocument());
  EXPECT_EQ(dynamic_cast<CIODoc*>(GetTopDocument())->PathName(), output.string());
  // Help > Statistics has the run's figures: the RC circuit's two nodes and its solutions.
  std::vector<std::string> statistics;
  // The list is copied out while the dialog is open, because its widgets can't be relied on once
  // the button has closed it. The checks then work on the copied strings.
  WhenModalShows([&](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>("StatisticsList");
    ASSERT_TRUE(list);
    for (int i = 0; i < list->count(); ++i) statistics.push_back(list->item(i)->text().toStdString());
    FindControlAs<QPushButton>(dialog, 23)->click();
  });
  window->Command(cmd::kStatistics);
  // The line is found by its prefix and the rest is returned, so "Analog Nodes = 2" gives "2". The
  // prefixes include the " = ", which keeps a longer label with the same start from matching.
  // Without a match the result is "missing", which no numeric check accepts.
  auto line = [&](const std::string& start) {
    for (const std::string& l : statistics)
      if (l.rfind(start, 0) == 0) return l.substr(start.size());
    return std::string("missing");
  };
  // The two nodes are IN and OUT; ground, node 0, is not counted.
  EXPECT_EQ(line("Analog Nodes = "), "2");
  EXPECT_EQ(line("Digital Nodes = "), "0");
  // This figure is followed by a comma and more text, so the part before the comma is converted.
  EXPECT_GT(std::stol(line("Total Solutions = ").substr(0, line("Total Solutions = ").find(','))), 0);
  EXPECT_NE(line("Total Iterations = "), "missing");
  // The run's one curve: its points as the numeric output's run had them.
  EXPECT_EQ(line("V(OUT) = "), line("Analog Data Points Per Waveform = ") + " Data Pts");
  EXPECT_EQ(line("Total Data Points = "), line("Analog Data Points Per Waveform = "));
  // The print step of 20 us divides 1 ms into 50 intervals, and the starting point makes 51. The
  // solver may take smaller steps, hence a lower bound and not an exact count.
  EXPECT_GE(std::stol(line("Total Data Points = ")), 51) << "at least every 20 us over 1 ms";
}

// A schematic runs from the menu like a SPICE text: the example RC charges as
// 1 - exp(-t / RC) with RC = 100 us (its limits print t in us and V(OUT)). The
// calculation dialogs, which write their statements into a SPICE text, say why they
// do not open on it.
TEST_F(MainWindowTest, ASchematicRunsFromTheMenu) {
  const fs::path circuit = home.path() / "rc_schematic.cir";
  // The test works on a copy in its own home, so neither the run nor a save can touch the shipped
  // example.
  fs::copy_file(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir", circuit);
  {
    // No component library is loaded here: the circuit's own definitions are imported,
    // and the load says so.
    BoxAnswerer import(kButtonOk);
    // The answerer lives in its own block so that it is gone before the run. The one for the run
    // then starts with a count of 0 and sees just the run's boxes.
    ASSERT_TRUE(Open(circuit));
    for (const std::string& text : import.texts) EXPECT_NE(text.find("added to import"), std::string::npos) << text;
  }
  window->Command(cmd::kTransient);
  ASSERT_TRUE(Enabled(cmd::kRun));
  {
    BoxAnswerer none(kButtonOk);
    window->Command(cmd::kRun);
    EXPECT_EQ(none.count, 0) << none.texts.front();
  }
  const fs::path output = NumericOutputFileName(circuit.string(), 0);
  ASSERT_TRUE(fs::exists(output)) << output;
  std::istringstream lines(ReadFile(output));
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    double t, v;
    if (!(fields >> t >> v)) continue;
    // Here t is in us and RC is 100 us, so t / 100 is the time in time constants. At t = 100 the
    // expected voltage is 1 - exp(-1), about 0.632.
    EXPECT_NEAR(v, 1 - std::exp(-t / 100.0), 2e-3) << "t = " << t << " us";
    ++rows;
  }
  // Without this bound an output with no numeric row at all would pass, since the comparison
  // inside the loop would not have run once.
  EXPECT_GE(rows, 10);
  window->Command(cmd::kExitAnalysis);
  BoxAnswerer one(kButtonOk);
  // The analysis has been left first, so the box that appears is about the kind of document. The
  // dialog writes statements into a text, which a schematic can't take.
  window->Command(kTransferFunctionCommand);
  ASSERT_EQ(one.count, 1);
  EXPECT_NE(one.texts.front().find("is a schematic"), std::string::npos) << one.texts.front();
}

// The three files are edited and the window is closed twice: once with Cancel at the first
// question, then with a different answer for each file. The files on disk show whether each answer
// reached the right document.
TEST_F(MainWindowTest, ClosingWithUnsavedChangesAsksAboutEachByName) {
  CDoc* a = Open(WriteCircuit("a.ckt"));
  CDoc* b = Open(WriteCircuit("b.ckt"));
  CDoc* c = Open(WriteCircuit("c.ckt"));
  ASSERT_TRUE(a && b && c);
  for (CDoc* d : {a, b, c}) AppendViewLine(d, "* edited");
  {
    BoxAnswerer cancel(kButtonCancel);
    EXPECT_FALSE(window->Frame()->close());
    // Cancel at the first question ends the whole close. The other two documents are not asked
    // about, and the three stay open for the second attempt below.
    ASSERT_EQ(cancel.count, 1);
    EXPECT_NE(cancel.texts[0].find(".ckt?"), std::string::npos) << cancel.texts[0];  // by its name
  }
  EXPECT_TRUE(g_documentList.Contains(a) && g_documentList.Contains(b) && g_documentList.Contains(c));
  {
    // a and c are saved, b's change is discarded.
    std::vector<std::string> asked;
    QTimer timer;
    // BoxAnswerer presses the same button each time, but here the answer depends on which file the
    // box names, so the test has its own timer. Each box is marked when answered, because the
    // timer fires again while the box is still closing.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Each box once (the next may be made where the last one was).
      auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || box->property("answered").toBool()) return;
      box->setProperty("answered", true);
      asked.push_back(BoxText(box));
      // The text is stored first and then searched: the box that names b.ckt gets No, the other
      // two get Yes. The order in which the documents are asked about does not matter.
      box->Button(asked.back().find("b.ckt") != std::string::npos ? kButtonNo : kButtonYes)->click();
    });
    timer.start(5);
    // close() comes back after the three questions, which the timer answers from inside the boxes'
    // own event loops.
    EXPECT_TRUE(window->Frame()->close());
    EXPECT_EQ(asked.size(), 3u);
  }
  EXPECT_NE(ReadFile(home.path() / "a.ckt").find("* edited"), std::string::npos);
  EXPECT_EQ(ReadFile(home.path() / "b.ckt").find("* edited"), std::string::npos);
  EXPECT_NE(ReadFile(home.path() / "c.ckt").find("* edited"), std::string::npos);
  EXPECT_EQ(g_documentList.count, 0);
}

// Runs the action from the event loop as soon as a run is under way (or after a minute,
// a guard: the action then finds no run).
void WhenARunIsUnderWay(std::function<void()> action) {
  // The timer is on the heap because it must outlive this function, which returns before the run
  // has started. It removes itself once it has fired the action.
  auto* poll = new QTimer;
  const QDeadlineTimer guard(60000);
  // The timer and the guard are copied and the action is moved into the lambda, since the locals
  // are gone when it runs. What the action itself captures by reference must live in the caller
  // until then.
  QObject::connect(poll, &QTimer::timeout, [poll, guard, action = std::move(action)] {
    if (!PlotRun().g_runActive && !guard.hasExpired()) return;
    // The timer stops before the action runs. The action may open a box with its own event loop,
    // in which a timer still running would call the action a second time. Deletion is put off with
    // deleteLater because this is the timer's own signal.
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start(1);
}

TEST_F(MainWindowTest, ClosingDuringARunStopsItFirstAndLosesNothing) {
  // A run long enough to be under way when the close arrives.
  const fs::path circuit = WriteCircuit("slow.ckt",
                                        "Slow RC\r\nV1 IN 0 SIN(0 1 1K)\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n"
                                        ".TRAN 50U 50M 0 10N\r\n.PRINT TRAN V(OUT)\r\n.END\r\n");
  CDoc* document = Open(circuit);
  ASSERT_TRUE(document);
  AppendViewLine(document, "* note");
  window->Command(cmd::kTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  bool closedDuringRun = false, runWasActive = false;
  // This is set up before kRun, because that command returns after the run has ended. The close
  // comes in through the events the run handles while it computes.
  WhenARunIsUnderWay([&] {
    // The flag is recorded because the action also fires when the guard expires. Without it a run
    // that never started could look like a close that worked.
    runWasActive = PlotRun().g_runActive != 0;
    closedDuringRun = window->Frame()->close();
  });
  // The document has an unsaved line, so the close asks about it once the run has stopped. The
  // answerer must exist before the run starts, as the question may come at any time after that.
  BoxAnswerer no(kButtonNo);
  window->Command(cmd::kRun);
  EXPECT_TRUE(runWasActive);
  EXPECT_FALSE(closedDuringRun) << "the window waits for the run to stop";
  EXPECT_FALSE(PlotRun().g_runActive);
  // The close comes back once the run has stopped, and asks once.
  (void)QTest::qWaitFor([&] { return !window->Frame()->isVisible(); }, 3000);
  EXPECT_FALSE(window->Frame()->isVisible());
  EXPECT_EQ(no.count, 1) << no.texts.front();
  EXPECT_EQ(ReadFile(circuit).find("* note"), std::string::npos) << "No keeps the file as it was";
}

// Unlike the test before, this one closes the document's own window and not the main window, and
// the text is not edited. The run must stop and the document go, without a question and with the
// program still open.
TEST_F(MainWindowTest, ClosingTheRunningDocumentStopsTheRunAndKeepsTheProgram) {
  const fs::path circuit = WriteCircuit("slow.ckt",
                                        "Slow RC\r\nV1 IN 0 SIN(0 1 1K)\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n"
                                        ".TRAN 50U 50M 0 10N\r\n.PRINT TRAN V(OUT)\r\n.END\r\n");
  CDoc* document = Open(circuit);
  ASSERT_TRUE(document);
  window->Command(cmd::kTransient);
  const std::string before = ReadFile(circuit);
  bool runWasActive = false;
  WhenARunIsUnderWay([&] {
    runWasActive = PlotRun().g_runActive != 0;
    // The frame is taken from the document's window record, so the close takes the same way as the
    // close button of that window.
    DocumentWindowOf(*document).mainView->Frame()->close();
  });
  BoxAnswerer no(kButtonNo);
  window->Command(cmd::kRun);
  EXPECT_TRUE(runWasActive);
  // kRun has returned but the document is still listed: the close asked for during the run is
  // finished later from the event loop. Taking the document away at once would have pulled it from
  // under the running analysis.
  EXPECT_TRUE(g_documentList.Contains(document)) << "the document waits for the run to stop";
  (void)QTest::qWaitFor([&] { return !g_documentList.Contains(document); }, 3000);
  EXPECT_FALSE(g_documentList.Contains(document));
  EXPECT_EQ(no.count, 0) << "a run changes nothing to save: no question";
  EXPECT_EQ(ReadFile(circuit), before) << "the file stays as it was";
  // The analysis was opened on this document, so it has to end together with it.
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_TRUE(window->Frame()->isVisible()) << "the program stays";
}

TEST_F(MainWindowTest, AutoSaveWritesBesideTheUsersFileNeverOverIt) {
  const fs::path circuit = WriteCircuit("rc.ckt");
  CDoc* document = Open(circuit);
  ASSERT_TRUE(document);
  AppendViewLine(document, "* unsaved");
  Preferences().autoSave = 1;
  Preferences().autoSaveMinutes = 1;
  // The time of the last save is moved back 61 seconds, just past the interval of one minute, so
  // the next idle pass finds the auto-save due and the test need not wait.
  window->lastAutoSave -= 61;
  window->OnIdle();
  auto* io = dynamic_cast<CIODoc*>(document);
  EXPECT_EQ(ReadFile(circuit), kRcCircuit) << "the user's file is untouched";
  const fs::path copy = AutoSavePath(*io);
  EXPECT_EQ(copy.parent_path(), home.path() / "autosave");
  EXPECT_NE(ReadFile(copy).find("* unsaved"), std::string::npos);
  // An auto-save is not a save for the user: the document stays dirty and keeps its own path. If
  // the flag were cleared, a close would no longer ask and the change would be left in the copy
  // alone.
  EXPECT_TRUE(io->IsDirty());
  EXPECT_EQ(io->PathName(), circuit.string());
  // A real save removes the copy.
  window->Command(cmd::kFileSave);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_NE(ReadFile(circuit).find("* unsaved"), std::string::npos);
}

TEST_F(MainWindowTest, ASecondStartHandsItsFileToTheFirst) {
  // A runtime directory is by convention open to its owner alone, so the home gets exactly those
  // rights before the variable below points to it.
  fs::permissions(home.path(), fs::perms::owner_all, fs::perm_options::replace);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(home.path().string()));
  SingleInstanceServer server;
  std::vector<std::string> received;
  // The handler runs on this thread, from the event loop that the wait below keeps going, so the
  // list needs no lock.
  server.onFiles = [&](const std::vector<std::string>& paths) { received = paths; };
  ASSERT_TRUE(server.Listen());
  const fs::path circuit = WriteCircuit("handed.ckt");
  // The second thread writes both values while this one polls, so they are atomic.
  std::atomic<bool> done = false, handed = false;
  // The second start is played by a thread. The server answers from this thread's event loop, so a
  // hand-over made here directly would keep the loop from answering it.
  std::thread second([&] {
    handed = HandToRunningInstance({circuit.string()});
    // done is set last: whoever sees it true can rely on the result in handed.
    done = true;
  });
  (void)QTest::qWaitFor([&] { return done.load(); }, 5000);
  // The thread refers to locals of this test, so it must be joined before they go, even when the
  // wait above ran out.
  second.join();
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_TRUE(handed);
  EXPECT_EQ(received, std::vector<std::string>{circuit.string()});
}

// One program per user and display: starts on the same display meet, other displays not.
TEST(SingleInstance, TheSocketIsPerDisplay) {
  // A null stands for a variable that is not set; an empty one counts the same, as the case with
  // "none" shows.
  struct Case {
    const char* x11;
    const char* wayland;
    const char* key;
  };
  // The key drops the screen number and the local host name: ":1", ":1.0" and "unix:1.2" are the
  // same display and give "x-1". A remote host stays in the key, so "host:10.0" becomes
  // "x-host-10".
  const Case cases[] = {
      {":1", nullptr, "x-1"},           {":1.0", nullptr, "x-1"},         {"unix:1.2", nullptr, "x-1"},
      {"host:10.0", nullptr, "x-host-10"}, {nullptr, "wayland-0", "w-wayland-0"}, {"", "", "none"},
      {":0/../x", nullptr, "x-0"},  // nothing of a path survives
  };
  for (const Case& c : cases) EXPECT_EQ(InstanceDisplayKey(c.x11, c.wayland), c.key) << (c.x11 ? c.x11 : "");
  // The variable belongs to the whole test process, so its value is kept and put back after the
  // two paths have been made.
  const QByteArray display = qgetenv("DISPLAY");
  qputenv("DISPLAY", ":7");
  const std::string seven = InstanceSocketPath();
  qputenv("DISPLAY", ":8.0");
  const std::string eight = InstanceSocketPath();
  qputenv("DISPLAY", display);
  EXPECT_NE(seven, eight);
  // The path ends in the same key as in the table above: ":7" gives "x-7".
  EXPECT_TRUE(seven.ends_with("-x-7"));
}

TEST_F(MainWindowTest, FileDialogsStartWhereThePathsChoiceSays) {
  fs::create_directories(home.path() / "work");
  fs::create_directories(home.path() / "last");
  const fs::path circuit = WriteCircuit("work/rc.ckt");
  const fs::path elsewhere = WriteCircuit("last/other.ckt");
  // The comparison with fs::equivalent below needs folders that exist, and the defined path may
  // not have been made yet.
  fs::create_directories(GetDefaultPath(0));
  ASSERT_TRUE(Open(circuit));
  // A dialog of the data kind ends in "last".
  ChooseInFileDialog(elsewhere.string());
  window->Command(cmd::kFileOpen);
  // Opening other.ckt has put that window on top. "Use Current Path" goes by the window on top, so
  // rc.ckt has to be brought back for its folder, "work", to be the expected one.
  ASSERT_TRUE(Open(circuit)) << "rc.ckt back on top";
  struct Case {
    int mode;
    fs::path folder;
  };
  const Case cases[] = {
      {kInitialPathDefined, fs::path(GetDefaultPath(0))},
      {kInitialPathLast, home.path() / "last"},
      {kInitialPathCurrent, home.path() / "work"},
  };
  for (const Case& c : cases) {
    PathGroups().initialPathMode = c.mode;
    EXPECT_EQ(fs::path(InitialDirectoryFor(0)), c.folder) << c.mode;
    // The dialog is built but not shown: its folder is set on construction. The folders are
    // compared as files on disk and not as strings, since Qt and the standard library may spell
    // the same folder differently.
    CTypedFileDialog dialog(window->Frame(), kDialogOpen, -2, true);
    EXPECT_TRUE(fs::equivalent(dialog.directory().absolutePath().toStdString(), c.folder)) << c.mode;
  }
  // "Use Current Path" without a window's file falls back to the defined path.
  PathGroups().initialPathMode = kInitialPathCurrent;
  while (CDoc* d = GetTopDocument()) CloseDocument(d);
  EXPECT_EQ(fs::path(InitialDirectoryFor(0)), fs::path(GetDefaultPath(0)));
  // The next file dialog opens where the last one was closed.
  const QRect where(40, 50, 640, 420);
  // The first dialog is moved and cancelled, the second just reports where it is. Cancelling must
  // therefore store the place as well.
  WhenModalShows([&](QWidget* dialog) {
    dialog->setGeometry(where);
    static_cast<QDialog*>(dialog)->reject();
  });
  window->Command(cmd::kFileOpen);
  QRect next;
  WhenModalShows([&](QWidget* dialog) {
    next = dialog->geometry();
    static_cast<QDialog*>(dialog)->reject();
  });
  window->Command(cmd::kFileOpen);
  EXPECT_EQ(next, where);
}

TEST_F(MainWindowTest, DroppedFilesOpenByTypeAndNotACircuitDuringAnAnalysis) {
  const fs::path text = WriteCircuit("rc.ckt");
  const fs::path notes = WriteCircuit("notes.txt");
  const fs::path schematic = home.path() / "amp.cir";
  // The schematic file is written from the empty default document, and this must come first:
  // opening a text below makes that document go away.
  ASSERT_TRUE(WriteDocumentFile(*dynamic_cast<CIODoc*>(DefaultDocument()), schematic.string()));
  auto drop = [&](const std::vector<fs::path>& paths) {
    // What the frame's drop handler hands on (a drop needs a real drag to be delivered).
    std::vector<std::string> names;
    for (const fs::path& p : paths) names.push_back(p.string());
    // The frame hands its drops to this callback. It is checked first because calling an empty
    // std::function would throw.
    ASSERT_TRUE(window->Frame()->filesDropped);
    window->Frame()->filesDropped(names);
  };
  auto isOpen = [](const fs::path& path) {
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (auto* io = dynamic_cast<CIODoc*>(d); io && fs::path(io->PathName()) == path) return true;
    return false;
  };
  // During an analysis a circuit is passed over, SPICE text (any extension) opens;
  // a folder is no file.
  ASSERT_TRUE(Open(text));
  window->Command(cmd::kTransient);
  ASSERT_NE(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  const int before = g_documentList.count;
  // The three go in one drop with the refused circuit first, so the test also shows that a skipped
  // entry does not keep the later ones from opening.
  drop({schematic, notes, home.path()});
  EXPECT_FALSE(isOpen(schematic));
  EXPECT_TRUE(isOpen(notes));
  EXPECT_EQ(GetTopDocument()->windowKind, kWindowSpiceText);
  EXPECT_GE(g_documentList.count, before + 1);
  window->Command(cmd::kExitAnalysis);
  // The same circuit opens once the analysis is over, so it was the analysis that held it back and
  // not the file.
  drop({schematic});
  EXPECT_TRUE(isOpen(schematic));
  EXPECT_EQ(GetTopDocument()->windowKind, kWindowSchematic);
}

TEST_F(MainWindowTest, TheWindowsMenuListsNineAndMoreWindowsChoosesAnyOther) {
  std::vector<CDoc*> documents;
  for (int i = 0; i < 10; ++i) {
    documents.push_back(Open(WriteCircuit("c" + std::to_string(i) + ".ckt")));
    ASSERT_TRUE(documents.back());
  }
  QMenu* menu = window->Menu(kMenuWindows);
  // The list of windows is brought up to date when the menu is about to open. Emitting the signal
  // does this without showing a popup, which would wait for the mouse.
  emit menu->aboutToShow();
  int numbered = 0;
  QAction* more = nullptr;
  for (QAction* action : menu->actions()) {
    // A numbered entry starts with "&" and a digit, the digit being its access key. The length is
    // tested before the second character is read.
    if (action->text().startsWith('&') && action->text().size() > 1 && action->text()[1].isDigit()) ++numbered;
    if (action->text() == "More Windows...") more = action;
  }
  EXPECT_EQ(numbered, 9);
  ASSERT_TRUE(more);
  EXPECT_TRUE(more->isEnabled());
  // The first window opened is the tenth in z-order: only More Windows reaches it.
  int listed = 0;
  WhenModalShows([&](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>("WindowList");
    ASSERT_TRUE(list);
    listed = list->count();
    // The list follows the z-order, so its last row is the window opened first: with c0 to c9
    // opened in turn, c9 is in row 0 and c0 in row 9.
    list->setCurrentRow(list->count() - 1);
    FindControlAs<QPushButton>(dialog, 1)->click();
  });
  more->trigger();
  // Ten and not eleven: the empty schematic of the start has made way for the first file.
  EXPECT_EQ(listed, 10);
  EXPECT_EQ(GetTopDocument(), documents.front());
}

TEST_F(MainWindowTest, AWindowBarTakesItsKindsSideAndMovesOnADoubleClick) {
  // The defaults are changed through the reference before a text window is opened, because the
  // window makes its bar from them. TearDown resets the state for the next test.
  WindowBarDefault& defaults = *DefaultWindowBar(kWindowSpiceText);
  defaults.position = 3;  // Bottom, as a settings file may say
  // row is an index into the table of tool buttons. A negative value stands for an entry without a
  // table row, so it is tested before the table is read.
  for (ButtonEntry& e : defaults.entries)
    if (e.row >= 0 && ToolButtonTable()[e.row].name == std::string("FIND")) e.visible = false;
  CDoc* text = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(text);
  CTxtView* view = TextViewOf(text);
  auto* bar = view->findChild<QToolBar*>("WindowToolBar");
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->findChild<QAction*>("FIND")) << "a hidden button is not on the bar";
  auto* layout = dynamic_cast<QBoxLayout*>(view->layout());
  ASSERT_TRUE(layout);
  // The position and the layout direction are read together because they must agree: position 3 is
  // the bottom, which goes with BottomToTop. A change of one alone would leave the bar on the
  // wrong side.
  auto side = [&] { return std::make_pair(bar->property("position").toInt(), layout->direction()); };
  EXPECT_EQ(side(), std::make_pair(3, QBoxLayout::BottomToTop));
  auto doubleClick = [&](QPoint at) {
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at), bar->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
    QApplication::processEvents();  // the new side's layout
  };
  // On a button nothing moves.
  QWidget* select = bar->widgetForAction(bar->findChild<QAction*>("SELECT"));
  ASSERT_TRUE(select);
  // The centre of the Select button is taken in the bar's coordinates, which are also those of the
  // event.
  doubleClick(select->geometry().center());
  EXPECT_EQ(side().first, 3);
  // On the background: Left, Top, Right, Bottom again.
  const std::pair<int, QBoxLayout::Direction> expected[] = {{0, QBoxLayout::LeftToRight},
                                                           {1, QBoxLayout::TopToBottom},
                                                           {2, QBoxLayout::RightToLeft},
                                                           {3, QBoxLayout::BottomToTop}};
  // Each double click goes one side further and wraps at the end: from 3 to 0, then 1, 2 and back
  // to 3.
  for (const auto& e : expected) {
    // The free point is looked for again in each round, since the bar has changed its shape and a
    // point found earlier may now lie on a button. The search starts at the lower right corner;
    // break leaves the inner loop and the test on x ends the outer one.
    QPoint background(-1, -1);
    for (int y = bar->height() - 1; y >= 0 && background.x() < 0; --y)
      for (int x = bar->width() - 1; x >= 0; --x)
        if (!qobject_cast<QToolButton*>(bar->childAt(x, y))) {
          background = QPoint(x, y);
          break;
        }
    ASSERT_GE(background.x(), 0);
    doubleClick(background);
    EXPECT_EQ(side(), e);
    // The even positions, 0 for left and 2 for right, have an upright bar; top and bottom have a
    // level one.
    EXPECT_EQ(bar->orientation(), e.first % 2 == 0 ? Qt::Vertical : Qt::Horizontal);
  }
}

TEST_F(MainWindowTest, TheMainWindowComesBackWhereItWasClosed) {
  EXPECT_TRUE(window->Frame()->isMaximized()) << "no saved placement: maximised";
  // The window starts maximised, so it is brought back to normal first; the geometry set next is
  // then its normal one, which is what gets saved.
  window->Frame()->showNormal();
  const QRect where(100, 80, 640, 480);
  window->Frame()->setGeometry(where);
  EndMainWindow();
  // The placement holds edges, not a size: the right edge is 100 + 640 = 740 and the bottom 80 +
  // 480 = 560.
  EXPECT_EQ(Preferences().mainWindowPlacement.normal, (RectValue{100, 80, 740, 560}));
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  // Ending and starting makes a new main window, so the fixture's pointer has to be taken again;
  // the old one must not be used any more. TearDown ends whichever window is current.
  window = MainWindow::Instance();
  EXPECT_FALSE(window->Frame()->isMaximized());
  EXPECT_EQ(window->Frame()->geometry(), where);
  // One saved minimised comes back maximised.
  window->Frame()->showMinimized();
  EndMainWindow();
  ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
  window = MainWindow::Instance();
  EXPECT_TRUE(window->Frame()->isMaximized());
}

TEST_F(MainWindowTest, TheTipOfTheDayStepsThroughTheTipsAndCloseAdvancesIt) {
  const std::string programFolder = ProgramDirectory();
  // The tip file is looked up in the program folder, so the folder is moved to the test's home and
  // put back at the end, as it is shared by the whole process.
  SetProgramDirectory(home.path().string());
  ASSERT_EQ(WriteTipFile(ProgramFilePath(kTipFileName), {"First\nbody one", "Second\nbody two", "Third"}), kMsgOk);
  // The index counts from 0, so 1 is the tip "Second". The three steps below take it to 2, round
  // to 0, and back round to 2.
  Tips().index = 1;
  Tips().show = 1;
  std::vector<std::string> seen;
  WhenModalShows([&](QWidget* dialog) {
    QWidget* view = dialog->findChild<QWidget*>("TipView");
    ASSERT_TRUE(view);
    auto shown = [&] { seen.push_back(view->property("tipText").toString().toStdString()); };
    shown();
    FindControlAs<QPushButton>(dialog, 6501)->click();  // Next
    shown();
    FindControlAs<QPushButton>(dialog, 6501)->click();  // Next wraps to the first
    shown();
    FindControlAs<QPushButton>(dialog, 6503)->click();  // Previous from the first: the last
    shown();
    dialog->findChild<QCheckBox*>()->setChecked(false);
    FindControlAs<QPushButton>(dialog, kIdClose)->click();
  });
  window->Command(cmd::kTipOfTheDay);
  EXPECT_EQ(seen, (std::vector<std::string>{"Second\nbody two", "Third", "First\nbody one", "Third"}));
  EXPECT_EQ(Tips().show, 0) << "Close takes the check box";
  // Close adds one to the tip last shown: 2 becomes 3, one past the end of three tips. The stored
  // value is not wrapped here; that happens when the dialog opens next.
  const int next = Tips().index;
  EXPECT_EQ(next, 3) << "Close moves on to the next tip";
  // Esc changes neither the next tip nor the choice.
  Tips().show = 1;
  WhenModalShows([&](QWidget* dialog) {
    seen.push_back(dialog->findChild<QWidget*>("TipView")->property("tipText").toString().toStdString());
    dialog->findChild<QCheckBox*>()->setChecked(false);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  window->Command(cmd::kTipOfTheDay);
  EXPECT_EQ(seen.back(), "First\nbody one") << "index 3 of 3 tips is the first";
  // Opening turned the stored 3 into 0, and Esc left it there. Close would have moved it on to 1.
  EXPECT_EQ(Tips().index, 0);
  EXPECT_EQ(Tips().show, 1);
  SetProgramDirectory(programFolder);
}

TEST_F(MainWindowTest, OpenShowsTheCircuitMovedToAndKeepsItOnlyWhenChosen) {
  CDoc* schematic = DefaultDocument();
  const fs::path a = home.path() / "a.cir", b = home.path() / "b.cir";
  // The empty schematic is written under two names, so the two previews differ in nothing but
  // their path, and openOn has to tell them apart by it.
  ASSERT_TRUE(WriteDocumentFile(*dynamic_cast<CIODoc*>(schematic), a.string()));
  ASSERT_TRUE(WriteDocumentFile(*dynamic_cast<CIODoc*>(schematic), b.string()));
  auto openOn = [](const fs::path& path) -> CDoc* {
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (auto* io = dynamic_cast<CIODoc*>(d); io && fs::path(io->PathName()) == path) return d;
    return nullptr;
  };
  // Moving from a to b shows each behind the dialog; Cancel closes the last.
  WhenModalShows([&](QWidget* dialog) {
    auto* files = dynamic_cast<CTypedFileDialog*>(dialog);
    // The dialog calls onCurrentFile when the highlighted file changes. The test calls it itself,
    // which shows the preview without depending on the file list having been read.
    ASSERT_TRUE(files && files->onCurrentFile);
    files->onCurrentFile(a.string());
    EXPECT_TRUE(openOn(a));
    EXPECT_EQ(GetTopDocument(), openOn(a));
    files->onCurrentFile(b.string());
    EXPECT_FALSE(openOn(a)) << "the previous preview closes";
    EXPECT_TRUE(openOn(b));
    static_cast<QDialog*>(files)->reject();
  });
  window->Command(cmd::kFileOpen);
  EXPECT_FALSE(openOn(b));
  // Chosen, the preview stays as the opened window.
  WhenModalShows([&](QWidget* dialog) {
    auto* files = dynamic_cast<CTypedFileDialog*>(dialog);
    files->onCurrentFile(b.string());
    TypeFileName(files, b.string());
    static_cast<QDialog*>(files)->accept();
  });
  window->Command(cmd::kFileOpen);
  ASSERT_TRUE(openOn(b));
  EXPECT_EQ(GetTopDocument(), openOn(b));
  EXPECT_EQ(g_documentList.count, 2) << "the untitled schematic and b, once";
}

TEST_F(MainWindowTest, RecentFilesReopenFromTheFileMenu) {
  const fs::path circuit = WriteCircuit("recent.ckt");
  CDoc* document = Open(circuit);
  ASSERT_TRUE(document);
  window->Command(cmd::kFileClose);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !g_documentList.Contains(document); }, 60000));
  QMenu* file = window->Menu(kMenuFile);
  // The recent files are put into the menu when it is about to open, so the signal must be sent
  // before the entries are looked for.
  emit file->aboutToShow();
  QAction* first = nullptr;
  const QList<QAction*> actions = file->actions();
  for (QAction* action : actions)
    if (action->text().startsWith("&1 ")) first = action;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text().toStdString(), "&1 " + circuit.string());
  EXPECT_LT(actions.indexOf(first), actions.indexOf(window->Action(cmd::kExit))) << "before Exit";
  first->trigger();
  ASSERT_TRUE(GetTopDocument());
  EXPECT_EQ(dynamic_cast<CIODoc*>(GetTopDocument())->PathName(), circuit.string());
  // During an analysis the recent files wait.
  window->Command(cmd::kTransient);
  emit file->aboutToShow();
  // The menu has been prepared again, so the entry is looked up anew; the action found earlier may
  // no longer be the one in the menu.
  for (QAction* action : file->actions()) {
    if (action->text().startsWith("&1 ")) {
      EXPECT_FALSE(action->isEnabled());
    }
  }
}

TEST_F(MainWindowTest, EditCommandsReachTheTextWindow) {
  CDoc* document = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(document);
  const std::string before = ViewText(document);
  window->Command(cmd::kEditSelectAll);
  EXPECT_EQ(ShownTextEditor(document).GetSelectedText(), before);
  // Opening the Edit menu names the step Undo takes back, and then the one Redo does again.
  auto editText = [this](int id) {
    // The texts of Undo and Redo are refreshed when the menu is about to open. Reading the action
    // without this signal would give the name of an earlier step.
    emit window->Menu(kMenuEdit)->aboutToShow();
    return window->Action(id)->text().toStdString();
  };
  EXPECT_EQ(editText(cmd::kEditUndo), "Can't Undo\tCtrl+Z");
  window->Command(cmd::kEditCut);
  EXPECT_TRUE(ViewText(document).empty());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), before);
  const std::string undo = editText(cmd::kEditUndo);
  ASSERT_TRUE(undo.starts_with("&Undo ") && undo.ends_with("\tCtrl+Z")) << undo;
  // The label lies between "&Undo ", 6 characters, and the tab with "Ctrl+Z", 7 characters. With
  // "&Undo Cut\tCtrl+Z" of 16 characters, 16 - 6 - 7 leaves the 3 of "Cut".
  const std::string label = undo.substr(6, undo.size() - 6 - 7);
  EXPECT_EQ(editText(cmd::kEditRedo), "Can't Redo\tCtrl+Y");
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(ViewText(document), before);
  // Redo must name the same step that Undo named, and since it was the one step made, nothing is
  // left to undo.
  EXPECT_EQ(editText(cmd::kEditRedo), "&Redo " + label + "\tCtrl+Y");
  EXPECT_EQ(editText(cmd::kEditUndo), "Can't Undo\tCtrl+Z");
  window->Command(cmd::kEditRedo);
  EXPECT_TRUE(ViewText(document).empty());
  // The clipboard's change reaches the command states.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return Enabled(cmd::kEditPaste); }, 60000));
  // The earlier Redo has emptied the text again, so the paste must bring back the whole of it,
  // line ends included.
  window->Command(cmd::kEditPaste);
  EXPECT_EQ(ViewText(document), before);
}

TEST_F(MainWindowTest, AMissingManualIsNamed) {
  BoxAnswerer ok(kButtonOk);
  window->Command(cmd::kUsersGuide);
  ASSERT_EQ(ok.count, 1);
  EXPECT_NE(ok.texts[0].find("The manual 'UG.PDF' is not installed."), std::string::npos) << ok.texts[0];
}

TEST_F(MainWindowTest, MenuBitmapsFollowThePreferenceAndTheDisplay) {
  // The rule for the images: a command has one when the tool button table has a row for it outside
  // the Component group.
  auto hasButton = [](int id) {
    for (const ToolButtonRow& row : ToolButtonTable())
      if (row.command == id && row.group != kGroupComponent) return true;
    return false;
  };
  // The preference goes on, off and on again, so both the removal of the images and their return
  // are tested on the same actions.
  for (int on : {1, 0, 1}) {
    Preferences().useBitmapsInMenus = on;
    window->SetMenuBitmaps();
    int withImage = 0;
    for (const MainCommand& command : MainCommandTable()) {
      const QAction* action = window->Action(command.id);
      // An action can keep its icon and merely hide it in menus, so the image counts as shown when
      // both conditions hold.
      const bool image = !action->icon().isNull() && action->isIconVisibleInMenu();
      EXPECT_EQ(image, on && hasButton(command.id)) << command.text << " with the preference " << on;
      withImage += image;
    }
    if (on) {
      // If the table and the menus had no command in common, the comparison above would pass with
      // no image at all; this bound rules that out.
      EXPECT_GT(withImage, 3);
    }
  }
  // A display change takes the screen's size again and keeps the images.
  App().screenWidth = App().screenHeight = 0;
  // The stored size was set to 0 just before, so the values checked below must come from this
  // call.
  window->OnDisplayChange();
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_EQ(App().screenWidth, screen.width());
  EXPECT_EQ(App().screenHeight, screen.height());
  EXPECT_FALSE(window->Action(cmd::kFileOpen)->icon().isNull());
}

TEST_F(MainWindowTest, TheComponentMenuShowsTheLoadedLibraries) {
  // A library: a top-level component, a group with a sub-group, an empty group.
  ComponentLibraryFile library;
  library.groupRoot = std::make_unique<ComponentGroup>();
  // The child keeps a plain pointer to its parent, while the parent owns the child. The returned
  // reference stays good when more children are added, because the vector holds pointers and the
  // group itself does not move.
  auto addGroup = [](ComponentGroup& parent, const char* name, std::int16_t id) -> ComponentGroup& {
    auto group = std::make_unique<ComponentGroup>();
    group->name = name;
    group->id = id;
    group->parent = &parent;
    parent.children.push_back(std::move(group));
    return *parent.children.back();
  };
  ComponentGroup& analog = addGroup(*library.groupRoot, "Analog Primitives", 1);
  addGroup(analog, "Passive Components", 2);
  addGroup(*library.groupRoot, "Empty", 3);
  // The number ties a component to the group with that id; -1 puts it at the top level. Battery
  // thus goes under Analog Primitives, and Resistor and Capacitor under Passive Components.
  for (auto [name, group] : {std::pair{"Ground", -1}, {"Battery", 1}, {"Resistor", 2}, {"Capacitor", 2}}) {
    ComponentDefinition d;
    d.name = name;
    d.groupId = static_cast<std::int16_t>(group);
    library.definitions.push_back(d);
  }
  // The library is moved into the program's list, so the local variable must not be read after
  // this.
  ComponentLibraries().g_componentLibraries.push_back(std::move(library));
  // The menu fills itself when it is about to open, so the signal is sent before the entries are
  // read. Separators are given as "-", which lets the expected lists show the sections.
  auto texts = [](QMenu* menu) {
    emit menu->aboutToShow();
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
  };
  auto sub = [](QMenu* menu, const char* title) -> QMenu* {
    for (QAction* a : menu->actions())
      if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
  };
  QMenu* menu = window->Menu(kMenuComponent);
  // Opened twice: made afresh each time, nothing doubled.
  texts(menu);
  // Groups come first, then the components without a group, then Find Component. The group "Empty"
  // has neither components nor sub-groups and is left out.
  EXPECT_EQ(texts(menu), (std::vector<std::string>{"Analog Primitives", "-", "Ground", "-", "Find Component\tCtrl+Shift+F"}));
  QMenu* analogMenu = sub(menu, "Analog Primitives");
  ASSERT_TRUE(analogMenu);
  EXPECT_EQ(texts(analogMenu), (std::vector<std::string>{"Passive Components", "-", "Battery"}));
  QMenu* passive = sub(analogMenu, "Passive Components");
  ASSERT_TRUE(passive);
  EXPECT_EQ(texts(passive), (std::vector<std::string>{"Resistor", "Capacitor"}));
  // Placing waits for the schematic editor; a component without a shape says so.
  QAction* resistor = passive->actions().front();
  EXPECT_FALSE(resistor->isEnabled());
  EXPECT_EQ(resistor->toolTip().toStdString(), "The component has no shape.");
  // Without libraries only Find Component is left.
  ComponentLibraries().g_componentLibraries.clear();
  // The separators go with the sections they divide, so none is left above the single entry.
  EXPECT_EQ(texts(menu), (std::vector<std::string>{"Find Component\tCtrl+Shift+F"}));
}

TEST_F(MainWindowTest, HandedFilesWaitForARunAndBringTheWindowBack) {
  const fs::path circuit = WriteCircuit("handed.ckt");
  auto isOpen = [&] {
    for (CDoc* d = g_documentList.head; d; d = d->docNext)
      if (auto* io = dynamic_cast<CIODoc*>(d); io && fs::path(io->PathName()) == circuit) return true;
    return false;
  };
  window->Frame()->showMinimized();
  // No run is computed: the flag alone makes the window behave as if one were under way.
  PlotRun().g_runActive = 1;  // a run polls the window
  OpenHandedFiles({circuit.string()});
  EXPECT_FALSE(isOpen()) << "nothing opens under a run";
  PlotRun().g_runActive = 0;
  // Nothing is called a second time: the files kept back are opened from the event loop once the
  // flag is down.
  EXPECT_TRUE(QTest::qWaitFor(isOpen, 60000));
  EXPECT_FALSE(window->Frame()->isMinimized());
  EXPECT_TRUE(window->Frame()->isMaximized()) << "back as it was";
}

TEST_F(MainWindowTest, OptionsShowAndHideTheBars) {
  const std::vector<QToolBar*>& bars = window->MainToolBars();
  // One character for each bar in its fixed order. The first value, 110111, has the third bar
  // hidden, and hiding the Options buttons turns the fifth character to 0.
  auto shown = [&] {
    std::string out;
    for (QToolBar* bar : bars) out += bar->isVisible() ? '1' : '0';
    return out;
  };
  ASSERT_EQ(shown(), "110111") << "no component is bound to a button: the Component bar waits";
  // A bar with no shown button goes and is no longer wanted; Ctrl+0 hides all and brings
  // back only the bars that have shown buttons.
  for (ButtonEntry& e : MainButtonList())
    if (e.source == kGroupOptions) e.visible = false;
  // Changing the list does not touch the bars by itself; this call applies it.
  window->ApplyMainToolBars();
  EXPECT_EQ(shown(), "110101");
  EXPECT_TRUE(Enabled(cmd::kMainToolBar) && window->Action(cmd::kMainToolBar)->isChecked());
  window->Command(cmd::kMainToolBar);
  EXPECT_EQ(shown(), "000000");
  EXPECT_FALSE(window->Action(cmd::kMainToolBar)->isChecked());
  window->Command(cmd::kMainToolBar);
  EXPECT_EQ(shown(), "110101");
  // The default command also makes the Options buttons visible again, so the fifth bar returns.
  window->Command(cmd::kDefaultMainToolBar);
  EXPECT_EQ(shown(), "110111");
  // The status bar.
  EXPECT_TRUE(window->Action(cmd::kStatusBar)->isChecked());
  window->Command(cmd::kStatusBar);
  EXPECT_FALSE(window->Frame()->StatusBar()->isVisible());
  EXPECT_FALSE(window->Action(cmd::kStatusBar)->isChecked());
  window->Command(cmd::kStatusBar);
  EXPECT_TRUE(window->Frame()->StatusBar()->isVisible());
}

TEST_F(MainWindowTest, UserDefinitionsOpenTheGlobalIncludeFile) {
  const std::string programFolder = ProgramDirectory();
  SetProgramDirectory(home.path().string());
  // The path is derived from the program folder, so it is asked for after the folder has been
  // moved to the test's home.
  const fs::path include = ProgramIncludePath();
  // Not there yet: a new empty text window under its name, not modified.
  window->Command(cmd::kUserDefinitions);
  auto* document = dynamic_cast<CIODoc*>(GetTopDocument());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->windowKind, kWindowSpiceText);
  EXPECT_EQ(fs::path(document->PathName()), include);
  EXPECT_FALSE(document->IsDirty());
  SetViewText(document, ".PARAM GAIN=10\r\n");
  // No answer for a file dialog is prepared here: the new window already has its name, so Save
  // writes without asking.
  window->Command(cmd::kFileSave);
  EXPECT_EQ(ReadFile(include), ".PARAM GAIN=10\r\n");
  window->Command(cmd::kFileClose);
  // The closing may be finished from the event loop. Giving it a turn makes sure that the next
  // command reads the file and does not find the old window.
  QApplication::processEvents();
  // There: the file itself.
  window->Command(cmd::kUserDefinitions);
  ASSERT_TRUE(TextViewOf(GetTopDocument()));
  EXPECT_EQ(ViewText(GetTopDocument()), ".PARAM GAIN=10\r\n");
  SetProgramDirectory(programFolder);
}

TEST_F(MainWindowTest, PictureOfTheWindowAndTheAboutBox) {
  CDoc* document = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(document);
  // The clipboard is emptied first, so an image found afterwards was put there by the command.
  QApplication::clipboard()->clear();
  window->Command(17206);  // Copy the Visible Portion of Window in BMP Format
  const QImage picture = QApplication::clipboard()->image();
  // The text window's copy leaves out its scroll bars.
  QSize shown = TextViewOf(document)->size();
  // Each visible scroll bar cuts the expected area at its near edge: in a view 600 wide with an
  // upright bar starting at x = 585, 585 remains. Hidden bars take no room and are passed over.
  for (const QScrollBar* bar : TextViewOf(document)->findChildren<QScrollBar*>()) {
    if (!bar->isVisible()) continue;
    const QPoint at = bar->mapTo(TextViewOf(document), QPoint(0, 0));
    if (bar->orientation() == Qt::Vertical) shown.setWidth(std::min(shown.width(), at.x()));
    else shown.setHeight(std::min(shown.height(), at.y()));
  }
  // The widget's size is in logical pixels and the picture in those of the device: at a ratio of
  // 2, 585 becomes 1170.
  EXPECT_EQ(picture.size(), shown * TextViewOf(document)->devicePixelRatio());
  std::string about;
  WhenModalShows([&](QWidget* dialog) {
    auto* text = dialog->findChild<QLabel*>("101");
    ASSERT_TRUE(text);
    about = text->text().toStdString();
    FindControlAs<QPushButton>(dialog, 1)->click();
  });
  window->Command(cmd::kAbout);
  EXPECT_EQ(about.rfind("Quasivolt ", 0), 0u) << about;
}

TEST_F(MainWindowTest, TypingANameMovesTheFileListToIt) {
  const fs::path folder = home.path() / "many";
  fs::create_directories(folder);
  // The numbers run from 100 to 249, all with three digits, so the names sort evenly between abc
  // and zeta. With the two extra files the folder has 152 entries, enough to keep the last one out
  // of view.
  for (int i = 0; i < 150; ++i) WriteCircuit("many/m" + std::to_string(100 + i) + ".ckt");
  WriteCircuit("many/abc.ckt");
  WriteCircuit("many/zeta.ckt");
  // The dialog is made here and shown without its own event loop, so the test can type and look at
  // the list step by step.
  CTypedFileDialog dialog(window->Frame(), kDialogOpen, -2, true);
  dialog.selectNameFilter("All Files (*)");
  dialog.setDirectory(QString::fromStdString(folder.string()));
  dialog.show();
  auto* list = dialog.findChild<QListView*>("listView");
  ASSERT_TRUE(list && list->model());
  // Qt reads the folder in the background, so the list fills some time after show(). Typing
  // earlier could search a list that is not complete.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 152; }, 5000));
  auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_TRUE(edit);
  auto visible = [&](const char* name) {
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
      const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
      // An entry is visible when its rectangle meets the viewport; being in the model is not
      // enough. A name that is not found counts as not visible.
      if (index.data().toString() == name) return list->viewport()->rect().intersects(list->visualRect(index));
    }
    return false;
  };
  ASSERT_FALSE(visible("zeta.ckt")) << "the last entry starts out of sight";
  // No name begins with "zex", so the last letter is dropped and "ze" finds zeta.ckt. The list
  // must also scroll there, which the second check looks at.
  QTest::keyClicks(edit, "zex");
  EXPECT_EQ(dialog.property("typedMatch").toString().toStdString(), "zeta.ckt") << "\"zex\" shortened to \"ze\"";
  EXPECT_TRUE(visible("zeta.ckt"));
  edit->clear();
  QTest::keyClicks(edit, "ab");
  EXPECT_EQ(dialog.property("typedMatch").toString().toStdString(), "abc.ckt");
  EXPECT_TRUE(visible("abc.ckt"));
  dialog.reject();
}

TEST_F(MainWindowTest, TheModeMenuFollowsTheViewOnTop) {
  QMenu* modes = window->ModeMenu();
  ASSERT_TRUE(modes);
  EXPECT_TRUE(window->Menu(kMenuOptions)->actions().contains(modes->menuAction()));
  // The mode's id is kept in the action's data, so an entry is found by it whatever its text or
  // place in the menu.
  auto mode = [&](int id) -> QAction* {
    for (QAction* a : modes->actions())
      if (a->data().toInt() == id) return a;
    return nullptr;
  };
  ASSERT_TRUE(mode(kModeSelect) && mode(kModeInfoId));
  CDoc* text = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(text);
  // The states of the menu are set in the idle pass, so it is run by hand after each change and
  // before the states are read.
  window->OnIdle();
  EXPECT_TRUE(modes->menuAction()->isEnabled());
  EXPECT_TRUE(mode(kModeSelect)->isEnabled());
  EXPECT_TRUE(mode(kModeSelect)->isChecked());
  EXPECT_TRUE(mode(kModeInfoId)->isEnabled()) << "a text window has Info mode";
  ASSERT_TRUE(mode(kModeGraphicsId));
  EXPECT_FALSE(mode(kModeGraphicsId)->isEnabled()) << "Graphics waits for its editors";
  EXPECT_EQ(mode(kModeGraphicsId)->toolTip().toStdString(), "Editing in schematic and plot windows is not built yet.");
  window->Command(cmd::kTransient);
  window->OnIdle();
  EXPECT_TRUE(mode(kModeSelect)->isEnabled()) << "Select stays during an analysis";
  mode(kModeSelect)->trigger();
  // The analysis window is on top during the analysis: the mode is its own.
  CDoc* plot = GetTopDocument();
  ASSERT_TRUE(plot);
  EXPECT_EQ(plot->windowKind, 5);
  // The mode set through the menu is stored with the document on top, here the analysis window,
  // and not with the circuit's text.
  EXPECT_EQ(DocumentWindowOf(*plot).modeId, kModeSelect);
  window->Command(cmd::kExitAnalysis);
  while (CDoc* d = GetTopDocument()) CloseDocument(d);
  // The documents are closed by now, and the idle pass has to cope with there being no view on
  // top.
  window->OnIdle();
  EXPECT_FALSE(modes->menuAction()->isEnabled()) << "no view: the popup is greyed";
}

TEST_F(MainWindowTest, ActionsOnEveryDocumentWindow) {
  CDoc* a = Open(WriteCircuit("a.ckt"));
  CDoc* b = Open(WriteCircuit("b.ckt"));
  CDoc* c = Open(WriteCircuit("c.ckt"));
  ASSERT_TRUE(a && b && c);
  // The second argument of the calls below is the view to leave out; null leaves out none.
  CMDIView* keep = DocumentWindowOf(*b).mainView;
  ApplyToAllDocumentWindows(kHideFrame, keep);
  EXPECT_FALSE(DocumentWindowOf(*a).mainView->Frame()->isVisible());
  EXPECT_FALSE(DocumentWindowOf(*c).mainView->Frame()->isVisible());
  EXPECT_TRUE(keep->Frame()->isVisible());
  EXPECT_NE(DocumentWindowOf(*a).placement.length, 0) << "a text window keeps its placement";
  ApplyToAllDocumentWindows(kShowFrame, nullptr);
  EXPECT_TRUE(DocumentWindowOf(*a).mainView->Frame()->isVisible());
  // A close bit closes only the documents its flag marks, and nothing else happens to them.
  DocumentWindowOf(*c).flags |= 0x10;
  // Both close bits are given, but c carries the mark for just one of them, which is enough to
  // close it. a and b carry neither and stay.
  ApplyToAllDocumentWindows(kCloseFlagged10 | kCloseFlagged08, nullptr);
  EXPECT_FALSE(g_documentList.Contains(c));
  EXPECT_TRUE(g_documentList.Contains(a) && g_documentList.Contains(b));
  ApplyToAllDocumentWindows(kCloseAll, nullptr);
  EXPECT_EQ(g_documentList.count, 0);
}

TEST_F(MainWindowTest, TheSessionsEndClosesAsTheWindowDoes) {
  CDoc* document = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(document);
  AppendViewLine(document, "* kept");
  {
    // This answerer ends with its block, before the one that says Yes is made. With both alive,
    // their timers would compete for the next box.
    BoxAnswerer cancel(kButtonCancel);
    EXPECT_FALSE(window->EndSession()) << "Cancel keeps the window, and the session waits";
  }
  EXPECT_TRUE(window->Frame()->isVisible());
  BoxAnswerer yes(kButtonYes);
  // True tells the session that it may go on: the question has been answered, the file is written
  // and the window is gone.
  EXPECT_TRUE(window->EndSession());
  EXPECT_EQ(yes.count, 1);
  EXPECT_NE(ReadFile(home.path() / "rc.ckt").find("* kept"), std::string::npos) << "saved at the user's word";
  EXPECT_FALSE(window->Frame()->isVisible());
}

TEST(InstanceMessage, TakesOnlyAbsolutePathsOfExistingFiles) {
  // This test has no fixture and no main window, so it makes its own home for the file.
  test::TempHome home;
  const fs::path file = home.path() / "a.ckt";
  // The file has to exist, since the function drops paths that don't lead to a file.
  std::ofstream(file) << "x\n";
  const std::string path = file.string();
  struct Case {
    std::string message;
    std::vector<std::string> paths;
  };
  // A message holds one path to a line, and each line is judged by itself. In the last case the
  // line of 5000 slashes is dropped while the good path after it is still taken.
  const Case cases[] = {
      {path + "\n\n", {path}},
      {"a.ckt\n\n", {}},                               // relative
      {(home.path() / "none.ckt").string() + "\n", {}},  // missing
      {home.path().string() + "\n", {}},               // a folder
      {path + "\x1b[2J\n", {}},                        // control characters
      {"/bin/sh -c rm\n", {}},                         // no command is ever run
      {std::string(5000, '/') + "\n" + path + "\n", {path}},
  };
  for (const Case& c : cases) EXPECT_EQ(PathsOfInstanceMessage(c.message), c.paths) << c.message.substr(0, 40);
}

}  // namespace
}  // namespace qv
