#pragma once
// The printed drawing of each kind of window, shared by the printout and by the two
// preview dialogs, which draw the same pages into their page box. Coordinates are the
// painter's: a printout draws in printer pixels of the printable area; a preview sets a
// painter transform that maps those pixels into its box (PrintableToBox).
#include <QRect>
#include <QTransform>
#include <string>

#include "app/print_layout.h"

class QPainter;
class QPrinter;
class QWidget;

namespace qv {

class CCirDoc;
class CCirView;
class CCTDoc;
class CMDIView;
class CG2DView;

// The box that shows a whole sheet of the printer's paper inside `area`, keeping the
// paper's shape: at the top left of the area, or centred in it.
QRect PaperBoxIn(const QPrinter& printer, const QRect& area, bool centred);
// The transform from printer pixels of the printable area to the paper box.
QTransform PrintableToBox(const QPrinter& printer, const QRect& paperBox);

// One schematic page, scaled whole into the device rectangle (its print tile), with a
// black frame when `border`.
void DrawSchematicPageInRect(CCirDoc& doc, int page, QPainter& painter, const QRect& rect, bool border,
                             bool monochrome);
// The page at the document's print scale over its sheets, all shown in the box with the
// sheet grid; the grid is returned (no sheets without a drawing).
SheetGrid DrawSchematicSheetsInBox(CCirDoc& doc, int page, QPainter& painter, const QRect& box);
// The sheet (from 0) of a text as it prints, drawn on the paper box; the number of sheets
// the text prints on.
int DrawTextSheetInBox(CCTDoc& doc, CMDIView* view, const std::string& text, QPainter& painter,
                       const QRect& paperBox, int sheet);
// An analysis plot as it prints, into the device rectangle.
void DrawPlotInRect(CG2DView& view, QPainter& painter, const QRect& rect, bool monochrome);

// The scale the schematic prints at (fine units of drawing per screen pixel of paper):
// its user scale, or with "Auto" the one at which its largest page fits one sheet.
double SchematicPrintScale(CCirDoc& doc);
// True when the printer prints in shades of grey.
bool PrinterIsMonochrome(const QPrinter& printer);

}  // namespace qv
