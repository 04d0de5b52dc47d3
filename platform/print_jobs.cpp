/*
 * Runs one print job at a time on a single shared QPrinter, with the job's state in PrintJobs().
 * The dialog functions write the orientation and default file into that printer and read the
 * user's choices back. StartPrinting then opens the painter, disables the parent window and shows
 * the "Printing" dialog. While the caller draws, PrintAbortProc lets a Cancel click in, which sets
 * a flag and removes the dialog. EndPrinting must follow a started job, cancelled or not, because
 * it closes the painter and restores the cursor.
 */
#include "platform/print_jobs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/paths.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

constexpr int kMsgUnableToStartPrintJob = 14092;
constexpr int kMsgNoPrinter = 14093;

// Filled by SetDefaultPrintFile and copied into the printer by PrepareOutputFile; while it is
// empty, the printer's own file name stays.
QString g_defaultFile;

// The modeless "Printing" dialog: which item goes to which printer, and Cancel.
// It has no parent: the parent is disabled while the job runs, and Cancel must still work.
QDialog* MakePrintingDialog() {
  auto* dialog = new QDialog(nullptr);
  dialog->setWindowTitle("Printing");
  // Closing from the title bar would hide the dialog without setting g_printAborted, and the job
  // would go on unseen.
  dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
  SetControlId(dialog, 209);
  auto* layout = new QVBoxLayout(dialog);
  auto* heading = new QLabel("Now Printing", dialog);
  heading->setAlignment(Qt::AlignHCenter);
  layout->addWidget(heading);
  auto* item = new QLabel(dialog);
  SetControlId(item, 11000);
  item->setAlignment(Qt::AlignHCenter);
  layout->addWidget(item);
  auto* printer = new QLabel(dialog);
  SetControlId(printer, 11001);
  printer->setAlignment(Qt::AlignHCenter);
  layout->addWidget(printer);
  auto* cancel = new QPushButton("&Cancel", dialog);
  SetControlId(cancel, 2);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  // This runs while events are processed in the middle of a job, so it leaves the painter alone;
  // EndPrinting aborts the printer later. Clearing g_printingDialog keeps the other functions from
  // using the dialog after it is gone.
  QObject::connect(cancel, &QPushButton::clicked, dialog, [] {
    PrintJobState& s = PrintJobs();
    s.g_printAborted = 1;
    if (s.g_printParent) s.g_printParent->setEnabled(true);
    if (s.g_printingDialog) {
      s.g_printingDialog->hide();
      s.g_printingDialog->deleteLater();  // inside its own button's signal
    }
    s.g_printingDialog = nullptr;
  });
  cancel->setFocus();
  return dialog;
}

int ReadOrientation(const QPrinter& printer) {
  return printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 2;
}

// A job's default file is set anew for every dialog unless the dialog named another.
void PrepareOutputFile(QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat && !g_defaultFile.isEmpty())
    printer.setOutputFileName(g_defaultFile);
}

}  // namespace

PrintJobState& PrintJobs() {
  static PrintJobState state;
  return state;
}

QPrinter& ApplicationPrinter() {
  // The printer is made on the first call, which needs a running QApplication. It is not deleted,
  // so its destructor does not run among the statics at program exit.
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    // A machine without a printer prints to a PDF file.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) p->setOutputFormat(QPrinter::PdfFormat);
    return p;
  }();
  return *printer;
}

void SetDefaultPrintFile(const std::string& documentPath) {
  QString path = Utf8(documentPath);
  if (path.isEmpty()) path = Utf8(UserFilePath("Untitled"));  // never the current folder
  const QFileInfo info(path);
  // Only the last suffix is replaced: "/work/amp.v2.cir" gives "/work/amp.v2.pdf".
  g_defaultFile = info.dir().filePath(info.completeBaseName() + ".pdf");
}

// A value other than 1 means landscape.
void ApplyPrintOrientation(int orientation) {
  ApplicationPrinter().setPageOrientation(orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
}

bool RunPrintDialog(int& orientation, int& from, int& to, int maxPage, bool skipDialog) {
  QPrinter& printer = ApplicationPrinter();
  ApplyPrintOrientation(orientation);
  PrepareOutputFile(printer);
  // The printer is shared between jobs, so the page range of an earlier one is cleared first.
  // These values are also the result when the dialog is skipped.
  from = 1;
  to = maxPage;
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(0, 0);
  if (skipDialog) return true;
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  // With maxPage 0 the upper limit is still 1, so the range is never reversed.
  dialog.setMinMax(1, std::max(1, maxPage));
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (!ok) return false;
  orientation = ReadOrientation(printer);
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from = printer.fromPage();
    // A last page below the first is raised to it: 5 to 3 prints page 5 alone.
    to = std::max(from, printer.toPage());
  } else if (printer.printRange() == QPrinter::Selection) {
    from = 1;
    to = -1;
  }
  if (from < 1) from = 1;
  return true;
}

bool RunPrinterChoiceDialog(int& orientation, bool skipDialog) {
  QPrinter& printer = ApplicationPrinter();
  ApplyPrintOrientation(orientation);
  PrepareOutputFile(printer);
  printer.setPrintRange(QPrinter::AllPages);
  if (skipDialog) return true;
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  // On Cancel the caller's orientation stays as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  orientation = ReadOrientation(printer);
  return true;
}

bool FilePrintSetup(QWidget* parent, int& orientation) {
  QPrinter& printer = ApplicationPrinter();
  ApplyPrintOrientation(orientation);
  PrepareOutputFile(printer);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle("Print Setup");
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  const bool ok = dialog.exec() == QDialog::Accepted;
  orientation = ReadOrientation(printer);
  return ok;
}

bool StartPrinting(QWidget* parent, QWidget* titleWindow, const std::string& fallbackTitle) {
  PrintJobState& s = PrintJobs();
  if (!parent) parent = QApplication::activeWindow();
  std::string title = titleWindow ? (titleWindow->windowTitle().toStdString()) : fallbackTitle;
  if (title.size() > 259) title.resize(259);
  s.g_printJobTitle = title;
  QPrinter& printer = ApplicationPrinter();
  // A PDF printer needs no system printer. This return comes before the cursor, the parent or the
  // dialog is touched, so there is nothing to undo.
  if (!printer.isValid() && printer.outputFormat() != QPrinter::PdfFormat) {
    ReportMessage("E", kMsgNoPrinter);
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // For PDF output the dialog shows the file name in place of a printer name.
  s.g_printerName = printer.outputFormat() == QPrinter::PdfFormat ? (printer.outputFileName().toStdString())
                                                                  : (printer.printerName().toStdString());
  // The flags and the parent are set before the dialog appears, because its Cancel handler uses
  // them.
  s.g_printDocStarted = 1;
  s.g_printAborted = 0;
  s.pagesStarted = 0;
  s.g_printParent = parent;
  if (QApplication::instance() && !QApplication::closingDown()) {
    s.g_printingDialog = MakePrintingDialog();
    SetPrintingItem(title);
    if (auto* name = FindControl(s.g_printingDialog, 11001)) static_cast<QLabel*>(name)->setText(Utf8(s.g_printerName));
    s.g_printingDialog->show();
  }
  if (parent) parent->setEnabled(false);
  printer.setDocName(Utf8(title));
  if (!s.painter.begin(&printer)) {
    ReportMessage("E", kMsgUnableToStartPrintJob);
    // Cleared first, then EndPrinting undoes the wait cursor, the disabled parent and the dialog.
    s.g_printDocStarted = 0;
    EndPrinting();
    return false;
  }
  // Beginning the painter already opens the first page, so a job of three pages calls NewPrintPage
  // twice.
  s.pagesStarted = 1;
  s.g_printJobActive = 1;
  return !s.g_printAborted;
}

bool NewPrintPage() {
  PrintJobState& s = PrintJobs();
  if (!s.g_printDocStarted || s.g_printAborted) return false;
  if (!ApplicationPrinter().newPage()) {
    // After this, further calls refuse at once and EndPrinting reports failure.
    s.g_printDocStarted = 0;
    return false;
  }
  ++s.pagesStarted;
  return true;
}

// Call this often while drawing, since a Cancel click is noticed only when events are processed.
// Other events are handled too, so windows may be asked to repaint in the middle of a job. Without
// a dialog no events are processed.
bool PrintAbortProc() {
  PrintJobState& s = PrintJobs();
  if (!s.g_printingDialog) return !s.g_printAborted;
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return !s.g_printAborted;
}

// The label reads on into the printer's name below it, as in "'amp' on the" above the name.
// Without a dialog this does nothing.
void SetPrintingItem(const std::string& title) {
  PrintJobState& s = PrintJobs();
  if (!s.g_printingDialog) return;
  if (auto* item = FindControl(s.g_printingDialog, 11000))
    static_cast<QLabel*>(item)->setText(Utf8("'" + title + "' on the"));
}

bool EndPrinting() {
  PrintJobState& s = PrintJobs();
  // Read before the painter ends, since isActive() is false afterwards.
  const bool started = s.g_printDocStarted && s.painter.isActive();
  if (s.painter.isActive()) {
    // The abort comes before end(), while the print run is still open.
    if (s.g_printAborted) ApplicationPrinter().abort();
    s.painter.end();
  }
  s.g_printJobActive = 0;
  // After Cancel the button's handler has already enabled the parent and disposed of the dialog.
  if (!s.g_printAborted) {
    if (s.g_printParent) s.g_printParent->setEnabled(true);
    delete s.g_printingDialog;
    s.g_printingDialog = nullptr;
  }
  if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  s.g_printParent = nullptr;
  const bool ok = started && !s.g_printAborted;
  s.g_printDocStarted = 0;
  return ok;
}

QRect PrintableRect(const QPrinter& printer) {
  const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
  // Drops the offset of the margins, so (100, 100) with size 4760 by 6816 becomes (0, 0) with the
  // same size.
  return QRect(0, 0, r.width(), r.height());
}

void GetPrintMargins(const QPrinter& printer, int& mx, int& my) {
  const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
  const QRect paint = PrintableRect(printer);
  // Half the difference is the average of the two opposite margins: a page 4960 wide with 4760
  // printable gives 100, even if the sides are 50 and 150.
  mx = (full.width() - paint.width()) / 2;
  my = (full.height() - paint.height()) / 2;
}

int PrinterDpiX(const QPrinter& printer) { return printer.logicalDpiX(); }
int PrinterDpiY(const QPrinter& printer) { return printer.logicalDpiY(); }

}  // namespace qv
