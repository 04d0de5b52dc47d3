#pragma once
// Print macros: the texts of printed headers and footers, schematic title blocks, plot
// titles and report banners hold macros ("$name", "$date", "$page" ...) replaced when they
// are printed or written. This is the data half: the macro expansion, the title block
// texts (a circuit's and the program-wide defaults), the header and footer of text
// printing with the "Printer" settings section, and the conversions of the stored form
// (a line break is the two characters backslash and "n") to and from an edit control's.
// The common macros and the banner writer are in analysis/numeric_output_banner.h.
#include <array>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class SettingsFile;
class CCirDoc;

struct TitleBlockText {
  std::array<std::string, 5> fields;
  int oneTitle = 1;    // one title block per schematic page instead of one per sheet
  int border = 0;
  int titleBlock = 0;
};

struct PrintSettings {
  TitleBlockText defaultTitleBlock;  // what new circuits start with
  std::string header, footer;        // text printing, "\n" escapes between lines
  int orientation = 2;               // 1 portrait, 2 landscape
  int pageNumberMode = 2;
};
PrintSettings& Printing();

// The built-in title block defaults: "$name", "$user $company", "", "$date",
// "Page $page of $maxpage", every flag off.
void ResetTitleBlockDefaults();
// Header "$<$user\n$company", footer "$|Page $Page", page numbers mode 2, landscape.
void ResetPrintTexts();

// "$page" and "$maxpage", then the common macros of the file name.
void ExpandPageMacros(std::string& text, const std::string& fileName, int page, int maxPage);
// Field fieldIndex (0 to 4) of the circuit's title block: "$pagename" (page pageIndex,
// counted from 1), the page and common macros, "$sheet" and "$maxsheet" ("n\a" for both
// with one title per page).
std::string ExpandTitleField(const CCirDoc& document, int fieldIndex, int pageIndex, int maxPage, int sheet,
                             int maxSheet);

// A stored text for an edit control (CR LF line breaks) and back.
std::string StoredTextToEditText(const std::string& stored);
std::string EditTextToStoredText(const std::string& edit);

// The macro list the Title Block page shows (macro, a tab, its meaning; CR LF between).
std::string TitleBlockMacroHelpText();

// "Field_1" to "Field_5", "One Title", "Title_Block_Border", "Title_Block",
// "Orientation", "Header" and "Footer".
MessageId PrinterSectionHandler(SettingsFile& file);

}  // namespace qv
