// File > Print and Print Preview through the main window, on a machine without a printer:
// the print dialog is answered as a user answers it, the printout goes to a PDF file, and
// the pages are looked at as images (pdftoppm) and as text (pdftotext).
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPageLayout>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "analysis/limits_fields.h"
#include "app/print_layout.h"
#include "app/print_macros.h"
#include "app/ui/print_commands.h"
#include "app/ui/printer_preview_dialog.h"
#include "app/ui/font_page.h"
#include "app/ui/schematic_print_preview.h"
#include "circuit/cir_doc.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/spice_text_view.h"
#include "platform/print_jobs.h"
#include "platform/program_fonts.h"
#include "plot/ui/g2d_view.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

bool ToolFound(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Returns what the program wrote to standard output. The exit code is not looked at, so a tool
// that fails shows up as missing text or zero pages in the caller's checks.
std::string Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // Waits at most 60 seconds. A program that does not start or finish in that time gives an empty
  // string.
  if (!process.waitForFinished(60000)) return {};
  return process.readAllStandardOutput().toStdString();
}

// The zeros stand for a report that could not be read, so a missing PDF fails a page count check
// instead of stopping the test.
struct PdfFacts {
  int pages = 0;
  double width = 0, height = 0;  // points
};
// Picks the values out of pdfinfo's report: from "Page size: 792 x 612 pts" the width is 792 and
// the height 612. A pattern that is not found leaves its fields at 0.
PdfFacts ReadPdf(const fs::path& pdf) {
  PdfFacts facts;
  const std::string info = Run("pdfinfo", {QString::fromStdString(pdf.string())});
  std::smatch m;
  if (std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) facts.pages = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
    facts.width = std::stod(m[1]);
    facts.height = std::stod(m[2]);
  }
  return facts;
}
// Page 0 takes the text of the whole file; a positive page is passed as both first and last page.
// The final "-" sends the text to standard output, where Run collects it.
std::string PdfText(const fs::path& pdf, int page = 0) {
  QStringList arguments = {"-raw"};
  if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
  return Run("pdftotext", arguments << QString::fromStdString(pdf.string()) << "-");
}
// Page n (from 1) as an image at a low resolution.
QImage PdfPage(const fs::path& pdf, int n, const fs::path& folder) {
  // With -singlefile the tool writes exactly the prefix plus ".png", without a page number of its
  // own, so the name to load is known. At 40 dots per inch an 11 inch edge becomes 440 pixels.
  const fs::path prefix = folder / ("page" + std::to_string(n));
  Run("pdftoppm", {"-png", "-r", "40", "-f", QString::number(n), "-l", QString::number(n), "-singlefile",
                   QString::fromStdString(pdf.string()), QString::fromStdString(prefix.string())});
  return QImage(QString::fromStdString(prefix.string() + ".png"));
}
// The share of pixels that are not white.
double PageInkShare(const QImage& image) {
  // A page that could not be rendered counts as blank. This also keeps the division below from
  // dividing by zero.
  if (image.isNull()) return 0;
  long long ink = 0;
  // Grey values from 200 up count as paper, so faint smoothing at the edges of lines adds nothing.
  // On an image of 440 x 340 pixels a share of 0.002 is about 300 dark pixels.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 200) ++ink;
  return static_cast<double>(ink) / (static_cast<double>(image.width()) * image.height());
}

// The print dialog's OK, as a user presses it (the file is the default one offered).
void AcceptPrintDialog(std::string* shownFile = nullptr) {
  // Must be called before the command that opens the dialog. The pointer is kept until the dialog
  // shows, so the caller's string has to live that long.
  WhenModalShows([shownFile](QWidget* dialog) {
    auto* print = dynamic_cast<QPrintDialog*>(dialog);
    ASSERT_TRUE(print) << "no print dialog";
    // Read before OK is pressed, so it is the name the dialog offers and not one that results from
    // accepting it.
    if (shownFile) *shownFile = print->printer()->outputFileName().toStdString();
    // Pressing the real OK button runs the dialog's own handling of its fields. Calling accept()
    // is the fallback for a dialog without such a button.
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
      if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
        ok->click();
        return;
      }
    print->accept();
  });
}

// The printer, the printing settings and the print job state belong to the application and not to
// a test. Each test therefore sets the values it depends on before it prints.
class PrintWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // Checked before the base class builds the window. GTEST_SKIP returns from SetUp, so nothing
    // is opened on a machine without the tools.
    if (!ToolFound("pdfinfo") || !ToolFound("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
    MainWindowTest::SetUp();
    ApplicationPrinter().setOutputFormat(QPrinter::PdfFormat);  // no print queue on test machines
    ApplicationPrinter().setColorMode(QPrinter::Color);
  }
  // Works on a copy in the test's home folder, because the PDF is written beside the circuit and
  // tests change the document. Returns null when no schematic view opened, which the callers
  // check.
  CCirView* OpenSchematic() {
    const fs::path path = home.path() / "rc_schematic.cir";
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples" / "rc_schematic.cir", path, fs::copy_options::overwrite_existing);
    // Has to exist while the file is opened, since it answers the box that may come up then.
    BoxAnswerer answer(1);
    CCirView* view = SchematicViewOf(Open(path));
    if (view) {
      // The window gets its full size, and the events of the resize are handled, before a test
      // uses the view.
      view->Frame()->showMaximized();
      QApplication::processEvents();
    }
    return view;
  }
  void KeepPage(const QImage& image, const char* name) {
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) image.save(QString(shots) + "/" + name);
  }
};

TEST_F(PrintWindowTest, ASchematicPrintsToAPdfWithItsTitleBlockExpanded) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  doc.titleBlock = 1;
  doc.titleBlockBorder = 1;
  // One field holds a name macro and another two page macros, so the printout must read
  // "rc_schematic" and "Page 1 of 1".
  doc.titleBlockFields[0] = "$name";
  doc.titleBlockFields[4] = "Page $page of $maxpage";
  doc.printerScale = -1;  // Auto: the page fits one sheet
  doc.circuit.pages[0].print = 1;  // marked: Print prints without the preview
  ASSERT_TRUE(Enabled(kPrintCommand));
  std::string offered;
  AcceptPrintDialog(&offered);
  window->Command(kPrintCommand);
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  EXPECT_EQ(fs::path(offered), pdf) << "the dialog offers the circuit's name as the file";
  ASSERT_TRUE(fs::exists(pdf));
  const PdfFacts facts = ReadPdf(pdf);
  EXPECT_EQ(facts.pages, 1);
  EXPECT_GT(facts.width, facts.height) << "landscape, as printing starts";
  // The PDF's page must have the size of the printer's full sheet, not of its printable part. One
  // point, 1/72 inch, is allowed for rounding.
  const QSizeF paper = ApplicationPrinter().pageLayout().fullRect(QPageLayout::Point).size();
  EXPECT_NEAR(facts.width, paper.width(), 1.0);
  EXPECT_NEAR(facts.height, paper.height(), 1.0);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("rc_schematic"), std::string::npos) << "$name expanded:\n" << text;
  EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
  // The expanded name alone would not show that the macro's own text is gone.
  EXPECT_EQ(text.find("$name"), std::string::npos) << text;
  const QImage page = PdfPage(pdf, 1, home.path());
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(PageInkShare(page), 0.002) << "the drawing shows";
  KeepPage(page, "print_schematic.png");
  // The job must leave no state behind: the active flag is cleared and the frame accepts input
  // again.
  EXPECT_FALSE(PrintJobs().g_printJobActive);
  EXPECT_TRUE(window->Frame()->isEnabled()) << "the window takes input again after the job";
}

TEST_F(PrintWindowTest, ALargeSchematicAtAUserScaleTilesOverSheetsRowByRow) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  doc.titleBlock = 1;
  doc.titleBlockOneTitle = 0;
  doc.titleBlockFields[0] = "Sheet $sheet of $maxsheet";
  // A scale so small that the drawing needs several sheets each way.
  const GridRect extent = doc.circuit.pages[0].extent;
  // A width of zero would make the scale and then the sheet width zero, and the sheet count below
  // divides by that width.
  ASSERT_GT(extent.right, 0);
  QPrinter& printer = ApplicationPrinter();
  // Set before the printable area is measured, because turning the page exchanges its width and
  // height.
  printer.setPageOrientation(QPageLayout::Landscape);
  const QRect printable = PrintableRect(printer);
  const double screenDpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  // Turns printer dots into screen pixels: 6000 dots at 600 dpi are 10 inches, which is 960 pixels
  // on a 96 dpi screen.
  const double sheetWidthAtOne = printable.width() * screenDpi / PrinterDpiX(printer);
  const double sheetHeightAtOne = printable.height() * screenDpi / PrinterDpiY(printer);
  // 2.5 sheets wide; the height follows.
  doc.printerScale = extent.right * 8.0 / (2.5 * sheetWidthAtOne);
  // The extent counts grid steps of 8 pixels. With an extent of 300 and a sheet 960 pixels wide,
  // the scale is 2400 / (2.5 * 960) = 1, and (2400 + 959) / 960 gives 3 columns, the last one half
  // used.
  const int sheetWidth = static_cast<int>(sheetWidthAtOne * doc.printerScale);
  const int sheetHeight = static_cast<int>(sheetHeightAtOne * doc.printerScale);
  const int columns = (extent.right * 8 + sheetWidth - 1) / sheetWidth;
  const int rows = (extent.bottom * 8 + sheetHeight - 1) / sheetHeight;
  // The width was chosen to give three columns. The number of rows depends on the shape of the
  // drawing and is therefore calculated and not fixed.
  ASSERT_EQ(columns, 3);
  doc.circuit.pages[0].print = 1;
  AcceptPrintDialog();
  window->Command(kPrintCommand);
  // Compares the grid the print code reports with the one worked out here, before the PDF's page
  // count confirms their product.
  EXPECT_EQ(LastPrintSummary().sheetColumns, columns);
  EXPECT_EQ(LastPrintSummary().sheetRows, rows);
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  const PdfFacts facts = ReadPdf(pdf);
  EXPECT_EQ(facts.pages, columns * rows);
  // Every sheet carries its own title block, numbered row by row.
  for (int sheet = 1; sheet <= facts.pages; ++sheet) {
    // Reads one sheet at a time, because a search through the whole file would not show that the
    // titles are in the right order.
    const std::string text = PdfText(pdf, sheet);
    const std::string title = "Sheet " + std::to_string(sheet) + " of " + std::to_string(columns * rows);
    EXPECT_NE(text.find(title), std::string::npos) << title << "\n" << text;
  }
}

TEST_F(PrintWindowTest, ASpiceTextPrintsPaginatedWithHeaderAndFooter) {
  std::string circuit = "Long text\r\n";
  // Each line has a comment after its statement, so that the printout can be checked for both.
  for (int i = 1; i <= 130; ++i) circuit += "R" + std::to_string(i) + " " + std::to_string(i) + " 0 1K ; load " + std::to_string(i) + "\r\n";
  circuit += ".END\r\n";
  const fs::path path = WriteCircuit("long.ckt", circuit.c_str());
  Printing().header = "$<$name$>$nameext";
  Printing().footer = "$|Page $Page of $maxpage";
  ASSERT_NE(Open(path), nullptr);
  AcceptPrintDialog();
  window->Command(kPrintCommand);
  const fs::path pdf = home.path() / "long.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const PdfFacts facts = ReadPdf(pdf);
  const int perPage = LastPrintSummary().textLinesPerPage;
  ASSERT_GT(perPage, 0);
  // The text has 132 lines: the title, 130 resistors and .END. The division rounds up, so 60 lines
  // to a page would give (132 + 59) / 60 = 3 pages.
  EXPECT_EQ(facts.pages, (132 + perPage - 1) / perPage);
  // With a single page the test would show nothing about page breaks.
  EXPECT_GT(facts.pages, 1);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("long.ckt"), std::string::npos) << text;
  for (int n = 1; n <= facts.pages; ++n) {
    const std::string footer = "Page " + std::to_string(n) + " of " + std::to_string(facts.pages);
    EXPECT_NE(text.find(footer), std::string::npos) << footer;
  }
  EXPECT_NE(text.find("R130 130 0 1K"), std::string::npos);
  // Looked for apart from the statement, so the check does not depend on the space printed between
  // the two.
  EXPECT_NE(text.find("; load 130"), std::string::npos) << "the comment is printed after its statement";
  const QImage page = PdfPage(pdf, 1, home.path());
  EXPECT_GT(PageInkShare(page), 0.002);
  KeepPage(page, "print_text.png");
}

TEST_F(PrintWindowTest, TheRangeOfTheDialogPrintsThosePagesOnly) {
  std::string circuit = "Range\r\n";
  for (int i = 1; i <= 200; ++i) circuit += "R" + std::to_string(i) + " " + std::to_string(i) + " 0 1K\r\n";
  const fs::path path = WriteCircuit("range.ckt", circuit.c_str());
  Printing().footer = "$|Page $Page";
  ASSERT_NE(Open(path), nullptr);
  WhenModalShows([](QWidget* dialog) {
    auto* print = dynamic_cast<QPrintDialog*>(dialog);
    ASSERT_TRUE(print);
    // The range is given to the printer object as well as to the dialog's fields, so it holds
    // whichever of them the job reads.
    print->printer()->setPrintRange(QPrinter::PageRange);
    print->printer()->setFromTo(2, 3);
    // The dialog takes its range from its own fields on OK; set them as a user does.
    for (QSpinBox* box : dialog->findChildren<QSpinBox*>()) {
      if (box->objectName() == "from") box->setValue(2);
      if (box->objectName() == "to") box->setValue(3);
    }
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>())
      if (button->objectName() == "printRange") button->setChecked(true);
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) buttons->button(QDialogButtonBox::Ok)->click();
  });
  window->Command(kPrintCommand);
  const fs::path pdf = home.path() / "range.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  // The range includes both ends, so 2 to 3 is two pages.
  EXPECT_EQ(ReadPdf(pdf).pages, 2);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 3"), std::string::npos) << text;
  // The line end belongs to the search text: without it "Page 1" would also match the start of
  // "Page 10".
  EXPECT_EQ(text.find("Page 1\n"), std::string::npos) << text;
}

TEST_F(PrintWindowTest, CtrlShiftWPrintsTheWindowImageCentredAndFitted) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  QAction* action = window->Action(kPrintWindowImageCommand);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+Shift+W"));
  EXPECT_TRUE(Enabled(kPrintWindowImageCommand));
  std::string offered;
  // The file offered is named after the window image and not after the circuit, which the check on
  // the name below relies on.
  AcceptPrintDialog(&offered);
  window->Frame()->activateWindow();
  window->Command(kPrintWindowImageCommand);
  const fs::path pdf = home.path() / "Window Image.pdf";
  EXPECT_EQ(fs::path(offered), pdf);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(ReadPdf(pdf).pages, 1);
  const QImage page = PdfPage(pdf, 1, home.path());
  EXPECT_GT(PageInkShare(page), 0.01) << "the window's image shows";
  // The image is centred: as much paper is left on the left as on the right.
  auto columnInk = [&](int x) {
    // The limit is 250 here and not the 200 of PageInkShare, because pale parts at the window's
    // edge still belong to the image.
    for (int y = 0; y < page.height(); ++y)
      if (qGray(page.pixel(x, y)) < 250) return true;
    return false;
  };
  // The two scans stop when they meet, so a blank page ends them inside the image.
  int left = 0, right = page.width() - 1;
  while (left < right && !columnInk(left)) ++left;
  while (right > left && !columnInk(right)) --right;
  // The right margin is the last column minus the last inked one: with 440 columns and ink from 20
  // to 419, both margins are 20. Three pixels at 40 dpi are less than a tenth of an inch.
  EXPECT_NEAR(left, page.width() - 1 - right, 3);
  EXPECT_FALSE(PrintJobs().g_printJobActive);
}

TEST(WindowImagePlacementTest, TheImageIsScaledFittedAndCentred) {
  // Sizes are in pixels of the window's image, the resolution of the page is in printer dots, and
  // the expected edges are printer dots from the page's top left.
  struct Case {
    int width, height;
    double screenDpi, printerDpi;
    int horzRes, vertRes;
    PixelRect expected;
  } cases[] = {
      // 96 dpi on 600: six and a quarter times as large, fits: centred.
      {100, 50, 96, 600, 4000, 3000, {1688, 1344, 2313, 1656}},
      // Too wide: the width fills the page, the height keeps the aspect.
      {1000, 500, 96, 600, 4000, 3000, {0, 500, 4000, 2500}},
      // Too tall after that: the height fills the page.
      {500, 1000, 96, 600, 4000, 3000, {1250, 0, 2750, 3000}},
      // A printer coarser than the screen still enlarges by the ratio.
      {100, 100, 300, 150, 1000, 1000, {400, 400, 600, 600}},
      {0, 100, 96, 600, 1000, 1000, {0, 0, 0, 0}},
  };
  // In the first case 100 x 50 pixels grow by 600 / 96 = 6.25 to 625 x 312.5 dots. Centred on 4000
  // x 3000 this starts at 1687.5 and 1343.75, rounded to 1688 and 1344. In the second, 6250 dots
  // are cut to 4000, and the height of 2000 leaves 500 above. An image without width gives an
  // empty rectangle.
  for (const Case& c : cases) {
    const PixelRect r = PlaceWindowImage(c.width, c.height, c.screenDpi, c.screenDpi, c.printerDpi, c.printerDpi,
                                         c.horzRes, c.vertRes);
    // Compared as lists, so that a failure prints all four edges together.
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
        << c.width << "x" << c.height;
  }
}

TEST_F(PrintWindowTest, AnAnalysisPlotPrintsOnOnePage) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  // The analysis window has to be opened and run first: the print command is expected to print the
  // document on top, here the plot.
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  QApplication::processEvents();
  auto* plot = dynamic_cast<CG2DView*>(GetTopDocumentView());
  ASSERT_NE(plot, nullptr) << "the analysis window is on top";
  ASSERT_TRUE(Enabled(kPrintCommand));
  AcceptPrintDialog();
  window->Command(kPrintCommand);
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const PdfFacts facts = ReadPdf(pdf);
  EXPECT_EQ(facts.pages, 1);
  EXPECT_GT(facts.width, facts.height);
  const QImage page = PdfPage(pdf, 1, home.path());
  EXPECT_GT(PageInkShare(page), 0.002) << "the plot shows";
  KeepPage(page, "print_plot.png");
  // Leaves the analysis before the fixture takes the window down.
  window->Command(cmd::kExitAnalysis);
}

TEST_F(PrintWindowTest, InBatchModeATextPrintsAllItsPagesWithoutADialog) {
  std::string circuit = "Batch\r\n";
  for (int i = 1; i <= 150; ++i) circuit += "R" + std::to_string(i) + " " + std::to_string(i) + " 0 1K\r\n";
  const fs::path path = WriteCircuit("batch.ckt", circuit.c_str());
  ASSERT_NE(Open(path), nullptr);
  // The mode is a setting of the whole application, so it is put back right after the command to
  // keep it from later tests.
  App().g_batchMode = kBatchList;
  // Any dialog that shows is noted and closed (none should).
  bool dialogShown = false;
  // The timer also fires inside the event loop of a modal dialog. An unexpected dialog is
  // therefore closed and reported, and the test does not hang.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialogShown = true;
      dialog->reject();
    }
  });
  watch.start(5);
  window->Command(kPrintCommand);
  App().g_batchMode = kBatchNone;
  QApplication::processEvents();
  EXPECT_FALSE(dialogShown);
  const int perPage = LastPrintSummary().textLinesPerPage;
  ASSERT_GT(perPage, 0);
  EXPECT_EQ(ReadPdf(home.path() / "batch.pdf").pages, (150 + perPage - 1) / perPage);
}

TEST_F(PrintWindowTest, CancelInThePrintingDialogAbortsTheJob) {
  std::string circuit = "Cancelled\r\n";
  // The text is long enough for many pages, so that there is something left to stop when Cancel is
  // pressed.
  for (int i = 1; i <= 400; ++i) circuit += "R" + std::to_string(i) + " " + std::to_string(i) + " 0 1K\r\n";
  const fs::path path = WriteCircuit("cancelled.ckt", circuit.c_str());
  ASSERT_NE(Open(path), nullptr);
  // The "Printing" dialog's Cancel, pressed as soon as the dialog shows.
  std::string shownItem;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QDialog* printing = PrintJobs().g_printingDialog;
    // The pointer is null while no job runs, and a dialog that is not yet visible cannot be
    // pressed by a user.
    if (!printing || !printing->isVisible()) return;
    if (auto* item = FindControlAs<QLabel>(printing, 11000)) shownItem = item->text().toStdString();
    if (auto* cancel = FindControlAs<QPushButton>(printing, 2)) cancel->click();
  });
  // An interval of zero fires whenever the event loop has nothing else to do, which catches the
  // dialog early in the job.
  watch.start(0);
  AcceptPrintDialog();
  window->Command(kPrintCommand);
  watch.stop();
  // rfind with position 0 gives 0 only when the text starts with the quote. The label must begin
  // with a quoted name followed by "on the".
  EXPECT_EQ(shownItem.rfind("'", 0), 0u) << shownItem;
  EXPECT_NE(shownItem.find("' on the"), std::string::npos) << shownItem;
  EXPECT_TRUE(PrintJobs().g_printAborted);
  EXPECT_LT(LastPrintSummary().pages, 3) << "drawing stops at the next page";
  // A cancelled job has to clean up like a finished one: the frame is enabled, the dialog pointer
  // is null and the active flag is cleared.
  EXPECT_TRUE(window->Frame()->isEnabled());
  EXPECT_EQ(PrintJobs().g_printingDialog, nullptr);
  EXPECT_FALSE(PrintJobs().g_printJobActive);
}

TEST_F(PrintWindowTest, CancellingThePrintDialogWritesNothing) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  // A marked page makes the command go straight to the print dialog. Without a mark it would open
  // the preview, and the test would reject the wrong dialog.
  view->Doc().circuit.pages[0].print = 1;
  WhenModalShows([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  window->Command(kPrintCommand);
  EXPECT_FALSE(fs::exists(home.path() / "rc_schematic.pdf"));
}

// The user scale at which the example's page is 2.5 sheets wide, and the sheet grid it gives.
struct SheetPlan {
  double scale = 0;
  int columns = 0, rows = 0;
};
// Turns the application's printer to landscape as a side effect, and it stays so for the caller.
// The preview must then plan its sheets on the same page as this function.
SheetPlan PlanTwoAndAHalfSheetsWide(const CCirDoc& doc) {
  const GridRect extent = doc.circuit.pages[0].extent;
  QPrinter& printer = ApplicationPrinter();
  printer.setPageOrientation(QPageLayout::Landscape);
  const QRect printable = PrintableRect(printer);
  const double screenDpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  const double sheetWidthAtOne = printable.width() * screenDpi / PrinterDpiX(printer);
  const double sheetHeightAtOne = printable.height() * screenDpi / PrinterDpiY(printer);
  SheetPlan plan;
  // Dividing the page's width by two and a half sheets gives the scale, so the column count rounds
  // up to 3.
  plan.scale = extent.right * 8.0 / (2.5 * sheetWidthAtOne);
  const int sheetWidth = static_cast<int>(sheetWidthAtOne * plan.scale);
  const int sheetHeight = static_cast<int>(sheetHeightAtOne * plan.scale);
  plan.columns = (extent.right * 8 + sheetWidth - 1) / sheetWidth;
  plan.rows = (extent.bottom * 8 + sheetHeight - 1) / sheetHeight;
  return plan;
}

TEST_F(PrintWindowTest, PrintPreviewShowsThePageOverItsSheetsAndPrintsThem) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  // Clears the marks, so that the mark seen when the preview opens was set by the preview itself.
  for (CircuitPage& page : doc.circuit.pages) page.print = 0;
  const SheetPlan plan = PlanTwoAndAHalfSheetsWide(doc);
  ASSERT_EQ(plan.columns, 3);
  doc.printerScale = plan.scale;
  SheetGrid shown;
  int markedOnOpening = 0;
  // Starts with a text the dialog does not show, so that an empty counter can be told from one
  // that was never read.
  QString counter = "unset";
  double boxInk = 0;
  WhenModalShows([&](QWidget* dialog) {
    auto* preview = dynamic_cast<CSchematicPrintPreviewDlg*>(dialog);
    ASSERT_TRUE(preview) << "no print preview";
    EXPECT_EQ(dialog->windowTitle(), "Print Preview");
    markedOnOpening = doc.circuit.pages[0].print;
    // Grabbing paints the dialog, so the grid and the counter are read from a preview that has
    // been drawn.
    const QImage image = dialog->grab().toImage();
    boxInk = PageInkShare(FindControl(dialog, 460)->grab().toImage());
    KeepPage(image, "schematic_print_preview.png");
    shown = preview->shownGrid;
    counter = FindControlAs<QLabel>(dialog, kPreviewSheetCounter)->text();
    // Armed inside the preview's action, because Print opens the print dialog on top of the
    // preview. The preview is closed with OK afterwards.
    AcceptPrintDialog();
    FindControlAs<QPushButton>(dialog, kPrintCommand)->click();
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kPrintPreviewCommand);
  EXPECT_EQ(markedOnOpening, 1) << "opening the preview marks the page shown";
  EXPECT_EQ(shown.columns, plan.columns);
  EXPECT_EQ(shown.rows, plan.rows);
  EXPECT_EQ(counter, "") << "a schematic page has no sheet counter";
  EXPECT_GT(boxInk, 0.002) << "the drawing shows in the page box";
  const PdfFacts facts = ReadPdf(home.path() / "rc_schematic.pdf");
  EXPECT_EQ(facts.pages, plan.columns * plan.rows) << "the preview's Print prints every sheet";
}

TEST_F(PrintWindowTest, ThePrintCommandWithoutAMarkedPageOpensThePreview) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  for (CircuitPage& page : view->Doc().circuit.pages) page.print = 0;
  bool previewShown = false;
  WhenModalShows([&](QWidget* dialog) {
    previewShown = dynamic_cast<CSchematicPrintPreviewDlg*>(dialog) != nullptr;
    // Rejecting the preview must end the command without a job, which the missing PDF shows.
    static_cast<QDialog*>(dialog)->reject();
  });
  window->Command(kPrintCommand);
  EXPECT_TRUE(previewShown);
  EXPECT_FALSE(fs::exists(home.path() / "rc_schematic.pdf"));
}

TEST_F(PrintWindowTest, ThePreviewScaleTakesUserPercentsAutoAndCancel) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  doc.printerScale = 1.0;
  // Built directly and shown without a modal loop, so the test can press its buttons one after
  // another in plain order.
  CSchematicPrintPreviewDlg dialog(*view, 0, window->Frame());
  dialog.show();
  QApplication::processEvents();
  auto* edit = FindControlAs<QLineEdit>(&dialog, kPreviewPercentEdit);
  auto* apply = FindControlAs<QPushButton>(&dialog, kIdApply);
  ASSERT_TRUE(edit && apply);
  EXPECT_EQ(edit->text(), "100");
  edit->setText("50");
  apply->click();
  // The scale is the inverse of the percent: 100 / 50 = 2.0, so a larger scale prints a smaller
  // drawing.
  EXPECT_DOUBLE_EQ(doc.printerScale, 2.0);
  FindControlAs<QRadioButton>(&dialog, kPreviewScaleAuto)->click();
  // The sign tells Auto from a user scale and the size keeps the user's value, so switching back
  // from -2.0 gives 50 percent again.
  EXPECT_DOUBLE_EQ(doc.printerScale, -2.0) << "Auto keeps the last user percent";
  FindControlAs<QRadioButton>(&dialog, kPreviewScaleUser)->click();
  EXPECT_DOUBLE_EQ(doc.printerScale, 2.0);
  EXPECT_EQ(edit->text(), "50");
  // The values lie just outside 1 to 600 on both sides, and the last one is no number.
  for (const char* bad : {"0", "601", "x"}) {
    // A new answerer for each value starts its count at zero, so exactly one message is expected
    // every time.
    BoxAnswerer answer(1);
    edit->setText(bad);
    apply->click();
    QApplication::processEvents();
    EXPECT_EQ(answer.count, 1) << bad;
    if (!answer.texts.empty()) {
      EXPECT_NE(answer.texts[0].find("1 to 600"), std::string::npos) << answer.texts[0];
    }
    EXPECT_DOUBLE_EQ(doc.printerScale, 2.0) << "the old scale stays: " << bad;
  }
  FindControlAs<QPushButton>(&dialog, kIdCancel)->click();
  EXPECT_DOUBLE_EQ(doc.printerScale, 1.0) << "Cancel brings the scale of the opening back";
}

TEST_F(PrintWindowTest, ATextPreviewStepsThroughTheSheetsItPrints) {
  std::string circuit = "Sheets\r\n";
  for (int i = 1; i <= 130; ++i) circuit += "R" + std::to_string(i) + " " + std::to_string(i) + " 0 1K\r\n";
  const fs::path path = WriteCircuit("sheets.ckt", circuit.c_str());
  ASSERT_NE(Open(path), nullptr);
  std::vector<QString> counters;
  // Both start with the opposite of what is expected, so the checks fail if the dialog's action
  // never runs.
  bool priorAtFirst = true, nextAtLast = true;
  WhenModalShows([&](QWidget* dialog) {
    ASSERT_TRUE(dynamic_cast<CSchematicPrintPreviewDlg*>(dialog));
    dialog->grab();
    auto* counter = FindControlAs<QLabel>(dialog, kPreviewSheetCounter);
    counters.push_back(counter->text());
    priorAtFirst = FindControl(dialog, kPreviewSheetPrior)->isEnabled();
    // The limit of 20 ends the loop even if the Next button stays enabled at the last sheet.
    for (int i = 0; i < 20 && FindControl(dialog, kPreviewSheetNext)->isEnabled(); ++i) {
      FindControlAs<QPushButton>(dialog, kPreviewSheetNext)->click();
      dialog->grab();
      counters.push_back(counter->text());
    }
    nextAtLast = FindControl(dialog, kPreviewSheetNext)->isEnabled();
    static_cast<QDialog*>(dialog)->reject();
  });
  window->Command(kPrintPreviewCommand);
  ASSERT_GE(counters.size(), 2u);
  EXPECT_FALSE(priorAtFirst);
  EXPECT_FALSE(nextAtLast);
  // The preview's sheets are the printout's pages.
  AcceptPrintDialog();
  window->Command(kPrintCommand);
  const int pages = ReadPdf(home.path() / "sheets.pdf").pages;
  // One counter was collected per sheet, so their number must equal the printed pages. This also
  // keeps the index in the loop below in range.
  ASSERT_EQ(static_cast<int>(counters.size()), pages);
  for (int n = 1; n <= pages; ++n)
    EXPECT_EQ(counters[static_cast<std::size_t>(n - 1)], QString("%1 of %2").arg(n).arg(pages));
}

TEST(PreviewTilingTest, SelectedItemsFillColumnsFromTheTop) {
  struct Case {
    int selected;
    std::vector<int> perColumn;
  } cases[] = {{1, {1}}, {2, {2}}, {3, {3}}, {4, {2, 2}}, {5, {2, 3}}, {7, {3, 4}}, {9, {3, 3, 3}}};
  for (const Case& c : cases) {
    // Unselected entries in between keep their tiles.
    std::vector<int> flags;
    std::vector<std::array<double, 4>> tiles;
    // Puts an unselected entry after each selected one, so the flags run 1, 0, 1, 0 and the
    // selected tiles have even indexes.
    for (int i = 0; i < c.selected; ++i) {
      flags.push_back(1);
      flags.push_back(0);
    }
    tiles.resize(flags.size(), {0.5, 0.5, 0.6, 0.6});
    // The entries point into the flags and the tiles. Both vectors must have their final size by
    // now, since growing them could move the elements and leave the pointers dangling.
    std::vector<PreviewEntry> entries(flags.size());
    for (std::size_t i = 0; i < flags.size(); ++i) {
      entries[i].selected = &flags[i];
      entries[i].tile = tiles[i].data();
    }
    TilePreviewEntries(entries);
    const int columns = static_cast<int>(c.perColumn.size());
    // Steps by two to pass over the unselected entries. With five selected there are two columns:
    // the first holds two tiles of half the height, the second three of a third.
    std::size_t next = 0;
    for (int column = 0; column < columns; ++column) {
      const int m = c.perColumn[static_cast<std::size_t>(column)];
      for (int row = 0; row < m; ++row, next += 2) {
        const std::array<double, 4>& t = tiles[next];
        EXPECT_DOUBLE_EQ(t[0], static_cast<double>(column) / columns) << c.selected;
        EXPECT_DOUBLE_EQ(t[2], static_cast<double>(column + 1) / columns) << c.selected;
        EXPECT_DOUBLE_EQ(t[1], static_cast<double>(row) / m) << c.selected;
        EXPECT_DOUBLE_EQ(t[3], static_cast<double>(row + 1) / m) << c.selected;
        // The unselected neighbour must still have the rectangle it was given before the tiling.
        EXPECT_EQ(tiles[next + 1], (std::array<double, 4>{0.5, 0.5, 0.6, 0.6}));
      }
    }
  }
}

// A left-button drag in the page box as the mouse gives it.
void DragInBox(QWidget* box, QPoint from, const std::vector<QPoint>& through) {
  // Presses at the start, moves through the points and releases at the last one, or at the start
  // when there are none.
  QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, from);
  for (const QPoint& p : through) {
    // A move event has no button of its own but reports the left one as held. That is how the box
    // can tell a drag from a pointer passing over it.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), box->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &move);
  }
  QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, through.empty() ? from : through.back());
}

TEST_F(PrintWindowTest, WithAnAnalysisThePrinterPreviewTilesTheWindowsAndPrintsThePage) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  window->Command(cmd::kTransient);
  window->Command(cmd::kRun);
  QApplication::processEvents();
  ASSERT_NE(dynamic_cast<CG2DView*>(GetTopDocumentView()), nullptr);
  std::vector<std::string> lines;
  std::vector<std::array<double, 4>> tiled;
  std::array<double, 4> resized{};
  std::string topAfterRightClick, firstBefore;
  WhenModalShows([&](QWidget* dialog) {
    auto* preview = dynamic_cast<CPrinterPreviewDlg*>(dialog);
    ASSERT_TRUE(preview) << "no printer preview";
    EXPECT_EQ(dialog->windowTitle(), "Printer Preview");
    for (const PreviewEntry& e : preview->entries) lines.push_back(e.line);
    FindControlAs<QPushButton>(dialog, kPreviewAllButton)->click();
    FindControlAs<QPushButton>(dialog, kPreviewTileButton)->click();
    // The numbers are copied out because an entry refers to its rectangle by pointer, and the drag
    // below changes the first one.
    for (const PreviewEntry& e : preview->entries) tiled.push_back({e.tile[0], e.tile[1], e.tile[2], e.tile[3]});
    KeepPage(dialog->grab().toImage(), "printer_preview.png");
    // The preview takes most of the screen, where a page can be read (it opened at its
    // layout's size, with a page a few hundred pixels wide).
    const QRect work = dialog->screen()->availableGeometry();
    EXPECT_GE(dialog->width(), work.width() * 8 / 10) << "on a screen " << work.width() << " wide";
    EXPECT_GE(dialog->height(), work.height() * 8 / 10) << "on a screen " << work.height() << " high";
    // The first tile's bottom-right handle dragged left, past its own left edge.
    QWidget* box = FindControl(dialog, kPreviewPageBox);
    ASSERT_NE(box, nullptr);
    const QRect first = preview->TileInBox(preview->entries[0]);
    const QRect printable = preview->BoxPrintable();
    // A quarter of the printable width is a right edge the tile can take, so it is the value the
    // drag should leave behind.
    const int quarter = printable.left() + printable.width() / 4;
    // The first move puts the right edge at 0.25. The second asks for one pixel beside the left
    // edge, which is too narrow to be taken.
    DragInBox(box, first.bottomRight(), {{quarter, first.bottom()}, {first.left() + 1, first.bottom()}});
    resized = {preview->entries[0].tile[0], preview->entries[0].tile[1], preview->entries[0].tile[2],
               preview->entries[0].tile[3]};
    // A right click on the first tile brings it to the top (drawn last).
    firstBefore = preview->entries[0].line;
    // The place is asked for again after the drag, because the tile is narrower now and its old
    // centre may lie outside it.
    QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, preview->TileInBox(preview->entries[0]).center());
    topAfterRightClick = preview->entries.back().line;
    AcceptPrintDialog();
    FindControlAs<QPushButton>(dialog, kPrintCommand)->click();
    FindControlAs<QPushButton>(dialog, kPreviewCloseButton)->click();
  });
  window->Command(kPrintPreviewCommand);
  ASSERT_GE(lines.size(), 2u) << "the schematic page and the plot at least";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "rc_schematic.cir:Main"), lines.end())
      << "the circuit's page is listed by file and page name";
  // Tiled, the chosen items share the page: floor(sqrt(n)) columns of equal width, no
  // overlap, nothing left uncovered.
  const int n = static_cast<int>(tiled.size());
  ASSERT_EQ(n, static_cast<int>(lines.size()));
  // Two or three items give one column, four to eight give two.
  const int columns = static_cast<int>(std::floor(std::sqrt(n)));
  double area = 0;
  for (int i = 0; i < n; ++i) {
    const std::array<double, 4>& a = tiled[static_cast<std::size_t>(i)];
    EXPECT_NEAR(a[2] - a[0], 1.0 / columns, 1e-12);
    area += (a[2] - a[0]) * (a[3] - a[1]);
    for (int j = i + 1; j < n; ++j) {
      const std::array<double, 4>& b = tiled[static_cast<std::size_t>(j)];
      // Two tiles overlap when the shared width and the shared height are both positive.
      // Neighbours that touch share an edge and give 0 for one of them.
      const double w = std::min(a[2], b[2]) - std::max(a[0], b[0]), h = std::min(a[3], b[3]) - std::max(a[1], b[1]);
      EXPECT_FALSE(w > 1e-12 && h > 1e-12) << "tiles " << i << " and " << j << " overlap";
    }
  }
  // Together with the absence of overlaps, a total area of 1 means that the tiles cover the page
  // without a gap.
  EXPECT_NEAR(area, 1.0, 1e-12);
  if (n == 2) {
    EXPECT_EQ(tiled[0], (std::array<double, 4>{0, 0, 1, 0.5})) << "two items: one column of two";
    EXPECT_EQ(tiled[1], (std::array<double, 4>{0, 0.5, 1, 1}));
  }
  // The tolerance allows for the drag being made in whole pixels of the box.
  EXPECT_NEAR(resized[2], 0.25, 0.01) << "the right edge stopped where it was last more than 0.02 right of the left";
  EXPECT_DOUBLE_EQ(resized[0], 0);
  EXPECT_EQ(topAfterRightClick, firstBefore);
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const PdfFacts facts = ReadPdf(pdf);
  EXPECT_EQ(facts.pages, 1) << "every chosen window on one page";
  const QImage page = PdfPage(pdf, 1, home.path());
  EXPECT_GT(PageInkShare(page), 0.002);
  KeepPage(page, "print_tiled_page.png");
  // The tiles live in the documents: the plot's for this analysis kind.
  auto* plot = dynamic_cast<CG2DView*>(GetTopDocumentView());
  ASSERT_NE(plot, nullptr);
  // The rectangle is kept per analysis kind in the plot's document, with the left edge in element
  // 0 and the right edge in element 2.
  const double* kept = plot->Doc().kindSettings[kLimitsTransient].printPreviewRect;
  EXPECT_EQ(plot->Doc().kindSettings[kLimitsTransient].printPreview, 1);
  EXPECT_GT(kept[2], kept[0]);
  window->Command(cmd::kExitAnalysis);
}

TEST_F(PrintWindowTest, PrintSetupKeepsTheOrientationForTheNextJob) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  view->Doc().circuit.pages[0].print = 1;
  WhenModalShows([](QWidget* dialog) {
    auto* print = dynamic_cast<QPrintDialog*>(dialog);
    ASSERT_TRUE(print);
    print->printer()->setPageOrientation(QPageLayout::Portrait);
    print->reject();  // cancelled, the orientation still counts
  });
  window->Command(kPrintSetupCommand);
  // The value 1 is portrait. It is stored although the dialog was rejected, and the next job must
  // use it.
  EXPECT_EQ(Printing().orientation, 1);
  AcceptPrintDialog();
  window->Command(kPrintCommand);
  const PdfFacts facts = ReadPdf(home.path() / "rc_schematic.pdf");
  EXPECT_LT(facts.width, facts.height) << "portrait";
}

// The schematic's page list in the preview, as a user ticks it: each page's line made
// current and its box toggled with Space until it shows the wanted state.
void TickPages(QWidget* dialog, const std::vector<bool>& wanted) {
  // Checks that there is one wanted state for each line, and checks each line again after the key,
  // so a key that did not reach the list is noticed.
  auto* pages = dialog->findChild<QListWidget*>("Pages");
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->count(), static_cast<int>(wanted.size()));
  for (int i = 0; i < pages->count(); ++i) {
    // The key goes to the current line of the list, so focus and row are set before it is sent.
    pages->setFocus();
    pages->setCurrentRow(i);
    if ((pages->item(i)->checkState() == Qt::Checked) != wanted[static_cast<std::size_t>(i)])
      QTest::keyClick(pages, Qt::Key_Space);
    EXPECT_EQ(pages->item(i)->checkState() == Qt::Checked, wanted[static_cast<std::size_t>(i)]) << "page " << i;
  }
}

// The schematic with text on its text page: the line a printout of the page shows.
constexpr const char* kTextPageLine = "* the circuit's text page";
void WriteTextPage(CCirDoc& doc) {
  // Fills each text page that has a text object. Its two lines are what the tests later look for
  // in the PDF.
  for (CircuitPage& page : doc.circuit.pages)
    if (page.type == kPageText && page.text) page.text->SetText(std::string(kTextPageLine) + "\r\n.TRAN 20U 1M\r\n");
}

TEST_F(PrintWindowTest, TheMainAndTextPagesTickedInThePreviewPrintBothInOneJob) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  WriteTextPage(doc);
  for (CircuitPage& page : doc.circuit.pages) page.print = 0;
  doc.printerScale = -1;  // Auto: the schematic on one sheet
  // One flag per page, in the order of the document's pages, as TickPages expects. Pages of other
  // kinds or names stay unticked.
  std::vector<bool> both(doc.circuit.pages.size(), false);
  for (std::size_t i = 0; i < both.size(); ++i)
    both[i] = doc.circuit.pages[i].type == kPageSchematic || doc.circuit.pages[i].name == "Text";
  int dialogs = 0;
  WhenModalShows([&](QWidget* dialog) {
    ASSERT_TRUE(dynamic_cast<CSchematicPrintPreviewDlg*>(dialog));
    TickPages(dialog, both);
    // Armed from within the preview's action and before the Print button is pressed, since the
    // print dialog opens while the preview is still up.
    WhenModalShows([&](QWidget* next) {
      ++dialogs;
      auto* print = dynamic_cast<QPrintDialog*>(next);
      ASSERT_TRUE(print) << "Print opened no print dialog";
      if (auto* buttons = print->findChild<QDialogButtonBox*>()) buttons->button(QDialogButtonBox::Ok)->click();
      else print->accept();
    });
    FindControlAs<QPushButton>(dialog, kPrintCommand)->click();
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kPrintPreviewCommand);
  EXPECT_EQ(dialogs, 1);
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(ReadPdf(pdf).pages, 2) << "the schematic's sheet, then the text page";
  EXPECT_GT(PageInkShare(PdfPage(pdf, 1, home.path())), 0.002) << "the drawing on the first";
  // The text must be on the second sheet and absent from the first, which fixes the order of the
  // two pages.
  EXPECT_EQ(PdfText(pdf, 1).find(kTextPageLine), std::string::npos);
  EXPECT_NE(PdfText(pdf, 2).find(kTextPageLine), std::string::npos) << PdfText(pdf, 2);
  EXPECT_NE(PdfText(pdf, 2).find(".TRAN 20U 1M"), std::string::npos);
}

TEST_F(PrintWindowTest, OnlyTheTextPageTickedPrintsItWithoutASecondPreview) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  WriteTextPage(doc);
  std::vector<bool> textOnly(doc.circuit.pages.size(), false);
  for (std::size_t i = 0; i < textOnly.size(); ++i) textOnly[i] = doc.circuit.pages[i].name == "Text";
  std::vector<std::string> opened;
  WhenModalShows([&](QWidget* dialog) {
    ASSERT_TRUE(dynamic_cast<CSchematicPrintPreviewDlg*>(dialog));
    TickPages(dialog, textOnly);
    WhenModalShows([&](QWidget* next) {
      // Records the class of whatever Print opens, so that a second preview is reported by name in
      // the check below.
      opened.push_back(next->metaObject()->className());
      if (auto* print = dynamic_cast<QPrintDialog*>(next)) {
        if (auto* buttons = print->findChild<QDialogButtonBox*>()) buttons->button(QDialogButtonBox::Ok)->click();
        else print->accept();
      } else {
        // A dialog of another kind is closed, so the test reaches its checks instead of waiting in
        // it.
        static_cast<QDialog*>(next)->reject();
      }
    });
    FindControlAs<QPushButton>(dialog, kPrintCommand)->click();
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kPrintPreviewCommand);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "QPrintDialog") << "Print opened another preview";
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(ReadPdf(pdf).pages, 1);
  EXPECT_NE(PdfText(pdf).find(kTextPageLine), std::string::npos) << PdfText(pdf);
  // The print command of the window now prints the marked text page directly.
  fs::remove(pdf);
  // The file was removed before this second job, so finding it again shows that the window's own
  // command printed the page.
  opened.clear();
  AcceptPrintDialog();
  window->Command(kPrintCommand);
  ASSERT_TRUE(fs::exists(pdf)) << "no preview, the print dialog, the page";
  EXPECT_NE(PdfText(pdf).find(kTextPageLine), std::string::npos);
}

// Properties... on a text page of the preview: the text font (fixed-pitch faces) and the
// header and footer, typed as two lines; OK keeps them (the header with its "\n"), the
// font change is one undo step, and the printout shows both lines and the new footer.
TEST_F(PrintWindowTest, ThePreviewsPropertiesEditTheHeaderFooterAndTextFont) {
  CCirView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  WriteTextPage(doc);
  std::vector<bool> textOnly(doc.circuit.pages.size(), false);
  int textPage = -1;
  for (std::size_t i = 0; i < textOnly.size(); ++i)
    if (doc.circuit.pages[i].name == "Text") textOnly[i] = true, textPage = static_cast<int>(i);
  ASSERT_GE(textPage, 0);
  // A copy, kept to show first that the font has changed and later that undo brings it back.
  const FontSpec fontBefore = doc.textFont;
  std::string shownHeader;
  bool propertiesEnabled = false;
  QStringList faces;
  WhenModalShows([&](QWidget* dialog) {
    auto* preview = dynamic_cast<CSchematicPrintPreviewDlg*>(dialog);
    ASSERT_TRUE(preview);
    TickPages(dialog, textOnly);
    auto* properties = FindControlAs<QPushButton>(dialog, kPreviewProperties);
    ASSERT_TRUE(properties);
    propertiesEnabled = properties->isEnabled();
    // The property sheet is a second modal level over the preview, so its action is armed before
    // the Properties button is clicked.
    WhenModalShows([&](QWidget* sheet) {
      EXPECT_EQ(sheet->windowTitle(), "Properties");
      auto* tabs = sheet->findChild<QTabWidget*>();
      ASSERT_TRUE(tabs);
      ASSERT_EQ(tabs->count(), 2);
      EXPECT_EQ(tabs->tabText(0), "Font");
      EXPECT_EQ(tabs->tabText(1), "Header/Footer");
      auto* size = FindControlAs<QComboBox>(sheet, kFontSizeCombo);
      ASSERT_TRUE(size);
      auto* face = FindControlAs<QComboBox>(sheet, kFontFaceCombo);
      for (int i = 0; face && i < face->count(); ++i) faces << face->itemText(i);
      size->setFocus();
      // Selecting the old size makes the typed 14 replace it instead of being added to it.
      size->lineEdit()->selectAll();
      QTest::keyClicks(size->lineEdit(), "14");
      tabs->setCurrentIndex(1);
      auto* header = sheet->findChild<QPlainTextEdit*>("Header");
      auto* footer = sheet->findChild<QPlainTextEdit*>("Footer");
      ASSERT_TRUE(header && footer);
      shownHeader = header->toPlainText().toStdString();
      header->setFocus();
      header->selectAll();
      QTest::keyClicks(header, "First line $name");
      // Return makes a real line break in the edit field. The stored header has a backslash and an
      // n in its place.
      QTest::keyClick(header, Qt::Key_Return);
      QTest::keyClicks(header, "Second line");
      footer->setFocus();
      footer->selectAll();
      QTest::keyClicks(footer, "$|Sheet $page of $maxpage");
      KeepPage(sheet->grab().toImage(), "text_print_properties.png");
      FindControlAs<QPushButton>(sheet, kIdOk)->click();
    });
    properties->click();
    // Armed only after the property sheet has closed, so that the next modal dialog it meets is
    // the print dialog.
    AcceptPrintDialog();
    FindControlAs<QPushButton>(dialog, kPrintCommand)->click();
    FindControlAs<QPushButton>(dialog, kIdOk)->click();
  });
  window->Command(kPrintPreviewCommand);
  EXPECT_TRUE(propertiesEnabled);
  EXPECT_EQ(shownHeader, "$<$user\n$company") << "the stored header shown as two lines";
  // Stored as one line: the break is the two characters backslash and n, and the macro $name stays
  // unexpanded until printing.
  EXPECT_EQ(Printing().header, "First line $name\\nSecond line");
  EXPECT_EQ(Printing().footer, "$|Sheet $page of $maxpage");
  EXPECT_NE(doc.textFont, fontBefore) << "the font's size changed";
  // The names offered are ones the program draws with its fixed-pitch face.
  EXPECT_FALSE(faces.empty());
  for (const QString& name : faces)
    EXPECT_EQ(ProgramFaceOf(name.toStdString()), ProgramFace::kMono) << name.toStdString();
  const fs::path pdf = home.path() / "rc_schematic.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = PdfText(pdf);
  // The macro in the typed header is expanded and both header lines appear, so the break was
  // turned back into two lines for the printout.
  EXPECT_NE(text.find("First line rc_schematic"), std::string::npos) << text;
  EXPECT_NE(text.find("Second line"), std::string::npos) << text;
  EXPECT_NE(text.find("Sheet 1 of 1"), std::string::npos) << text;
  // The font change is one step of the circuit's undo list.
  window->Command(cmd::kEditUndo);
  // One undo must restore the whole font, which would fail if the sheet had recorded several steps
  // or none.
  EXPECT_EQ(doc.textFont, fontBefore);
}

}  // namespace
}  // namespace qv::test_ui
