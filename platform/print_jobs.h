#pragma once
// The print job layer every printout goes through: the application's printer (a system
// printer when the machine has one, else a PDF file), the print and print setup dialogs,
// and one job at a time with its modeless "Printing" dialog that can cancel it.
// A job is StartPrinting -> (NewPage, drawing with PrintAbortProc calls)... -> EndPrinting.
#include <QPainter>
#include <QRect>
#include <string>

class QPrinter;
class QWidget;
class QDialog;

namespace qv {

struct PrintJobState {
  std::string g_printerName;    // the printer of the last job, shown while printing
  std::string g_printJobTitle;  // the job's document name (at most 259 characters)
  QDialog* g_printingDialog = nullptr;
  QWidget* g_printParent = nullptr;  // disabled while the job runs
  int g_printDocStarted = 0;         // the document must be ended or aborted
  int g_printJobActive = 0;          // a job runs: views and previews skip painting
  int g_printAborted = 0;            // the user cancelled the job
  int pagesStarted = 0;              // pages of the running job
  QPainter painter;                  // draws on the printer while the job runs
};
PrintJobState& PrintJobs();

// The program's printer, made on first use. Without a system printer it writes PDF.
QPrinter& ApplicationPrinter();
// The file a job writes when the user names none: the document's path with ".pdf"
// (set before each dialog; the dialog may change it).
void SetDefaultPrintFile(const std::string& documentPath);

// orientation: 1 portrait, 2 landscape; written into the printer before every dialog
// and read back after it closes.
// The print dialog with pages 1..maxPage; in batch mode or with skipDialog it is not
// shown. true on OK with the chosen range in from and to (1 and maxPage without a range).
bool RunPrintDialog(int& orientation, int& from, int& to, int maxPage, bool skipDialog);
// The print dialog without page range (batch or skipDialog: not shown).
bool RunPrinterChoiceDialog(int& orientation, bool skipDialog);
// Print Setup: the orientation is read back whether or not the user pressed OK.
bool FilePrintSetup(QWidget* parent, int& orientation);
// Applies the orientation to the printer (every job and dialog starts with it).
void ApplyPrintOrientation(int orientation);

// Starts a job titled by the window text of titleWindow; false when it did not start
// (the failure is reported). While it runs, PrintJobs().painter draws on the page.
bool StartPrinting(QWidget* parent, QWidget* titleWindow, const std::string& fallbackTitle = {});
// Ends the page and starts the next one; false when the job cannot go on.
bool NewPrintPage();
// Lets the "Printing" dialog's Cancel through; true while the job is not aborted.
bool PrintAbortProc();
// Ends (or, after Cancel, aborts) the job; true when it was started and not aborted.
bool EndPrinting();
// Shows the job's current item in the "Printing" dialog ("'%s' on the").
void SetPrintingItem(const std::string& title);

// The printable area in device pixels (origin at the printable top-left) and the
// physical page with the margins around the printable area.
QRect PrintableRect(const QPrinter& printer);
void GetPrintMargins(const QPrinter& printer, int& mx, int& my);
// The printer's resolution (its LOGPIXELSX, LOGPIXELSY).
int PrinterDpiX(const QPrinter& printer);
int PrinterDpiY(const QPrinter& printer);

}  // namespace qv
