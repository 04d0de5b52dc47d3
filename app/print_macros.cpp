/*
 * Holds the program's single set of print settings, expands the macros in title block fields, and
 * reads or writes the settings in their section of the settings file. Callers reach the shared
 * settings through Printing(), which fills in the defaults on first use; a registered reset
 * callback restores the same defaults later. Line breaks in stored texts are kept as a backslash
 * and an "n", so a text fits on one line of the file, and two converters translate to and from the
 * form used for editing.
 */
#include "app/print_macros.h"

#include <cstdlib>

#include "analysis/numeric_output_banner.h"
#include "app/settings_file.h"
#include "circuit/cir_doc.h"
#include "core/key_writers.h"
#include "core/state_registry.h"

namespace qv {
namespace {

PrintSettings g_printing;
void ResetPrinting() {
  g_printing = PrintSettings{};
  ResetTitleBlockDefaults();
  ResetPrintTexts();
}
// Initialising this constant registers the callback at program start. It stands after g_printing,
// which is therefore constructed first.
const bool g_registered = RegisterStateReset(&ResetPrinting);

}  // namespace

PrintSettings& Printing() {
  (void)g_registered;
  // Runs once, on the first call. The two reset functions must write g_printing directly: calling
  // Printing() from them would re-enter this initialisation, which is undefined behaviour.
  static bool ready = (ResetTitleBlockDefaults(), ResetPrintTexts(), true);
  (void)ready;
  return g_printing;
}

void ResetTitleBlockDefaults() {
  g_printing.defaultTitleBlock = TitleBlockText{{"$name", "$user $company", "", "$date", "Page $page of $maxpage"}, 0, 0, 0};
}

void ResetPrintTexts() {
  g_printing.pageNumberMode = 2;
  // The "$|" and "$<" prefixes are the alignment markers SplitAlignedLine understands: footer
  // centred, header left. The header's escape makes it two lines.
  g_printing.footer = "$|Page $Page";
  g_printing.header = "$<$user\\n$company";
  g_printing.orientation = 2;
}

// Changes the text in place. Replacing "$page" leaves "$maxpage" alone, since there the "$" is
// followed by "max", but it would turn "$pagename" into "3name" on page 3, so a caller supporting
// that macro must replace it beforehand.
void ExpandPageMacros(std::string& text, const std::string& fileName, int page, int maxPage) {
  ReplaceAllText(text, "$page", std::to_string(page));
  ReplaceAllText(text, "$maxpage", std::to_string(maxPage));
  ExpandCommonMacros(text, fileName);
}

std::string ExpandTitleField(const CCirDoc& document, int fieldIndex, int pageIndex, int maxPage, int sheet,
                             int maxSheet) {
  if (fieldIndex < 0 || fieldIndex >= 5) return {};
  std::string text = document.titleBlockFields[fieldIndex];
  const auto& pages = document.circuit.pages;
  // pageIndex counts from 1, the vector from 0; an index outside the pages gives an empty name.
  const std::string pageName =
      pageIndex >= 1 && pageIndex <= static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(pageIndex - 1)].name : "";
  // Must come before ExpandPageMacros, whose "$page" would consume the start of "$pagename".
  ReplaceAllText(text, "$pagename", pageName);
  ExpandPageMacros(text, document.fileName, pageIndex, maxPage);
  const bool one = document.titleBlockOneTitle != 0;
  // With one title for the document, both sheet macros print the fixed text n\a and the sheet
  // arguments go unused.
  ReplaceAllText(text, "$sheet", one ? "n\\a" : std::to_string(sheet));
  ReplaceAllText(text, "$maxsheet", one ? "n\\a" : std::to_string(maxSheet));
  return text;
}

std::string StoredTextToEditText(const std::string& stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\\' && i + 1 < stored.size() && stored[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += stored[i];
    }
  }
  return out;
}

std::string EditTextToStoredText(const std::string& edit) {
  std::string out;
  for (std::size_t i = 0; i < edit.size(); ++i) {
    // Dropping every carriage return lets "\r\n" and a bare "\n" both become a single escape,
    // undoing StoredTextToEditText.
    if (edit[i] == '\r') continue;
    if (edit[i] == '\n') out += "\\n";
    else out += edit[i];
  }
  return out;
}

std::string TitleBlockMacroHelpText() {
  // Display text only: expansion doesn't consult these rows, so a new macro needs a row here as
  // well as its replacement code.
  static const char* const kRows[][2] = {
      {"$NAME", "This prints the circuit name."},
      {"$NAMEEXT", "This prints the circuit name with its extension"},
      {"$QV", "This prints the version of Quasivolt."},
      {"$DATE", "This prints the current date."},
      {"$TIME", "This prints the current time."},
      {"$USER", "This prints the user's name"},
      {"$COMPANY", "This prints the user's company"},
      {"$PAGE", "This prints the page number."},
      {"$PAGENAME", "This prints the name of the page."},
      {"$MAXPAGE", "This prints the largest page number."},
      {"$SHEET", "This prints the  sheet number."},
      {"$MAXSHEET", "This prints the largest sheet number"},
  };
  std::string text;
  for (const auto& row : kRows) {
    if (!text.empty()) text += "\r\n";
    text += std::string(row[0]) + "\t" + row[1];
  }
  return text;
}

MessageId PrinterSectionHandler(SettingsFile& file) {
  PrintSettings& p = Printing();
  TitleBlockText& block = p.defaultTitleBlock;
  if (file.Writing()) {
    // Keys count from 1 while the array counts from 0: fields[0] is saved as "Field_1".
    for (int i = 0; i < 5; ++i) WriteKeyValue(file, "Field_" + std::to_string(i + 1), block.fields[static_cast<std::size_t>(i)]);
    WriteKeyYesNo(file, "One Title", block.oneTitle != 0);
    WriteKeyYesNo(file, "Title_Block_Border", block.border != 0);
    WriteKeyYesNo(file, "Title_Block", block.titleBlock != 0);
    WriteKeyInt(file, "Orientation", p.orientation);
    WriteKeyValue(file, "Header", p.header);
    return WriteKeyValue(file, "Footer", p.footer);
  }
  std::string key, value;
  // Keys are matched in upper case though written in mixed case, so this relies on SplitLine
  // delivering them in upper case. Unknown keys are skipped, and a setting whose key is absent
  // keeps its current value.
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key.compare(0, 6, "FIELD_") == 0 && key.size() > 6) {
      char* end = nullptr;
      const long n = std::strtol(key.c_str() + 6, &end, 10);
      // The number must use up the rest of the key and lie in 1 to 5: "FIELD_3" sets fields[2],
      // while "FIELD_3X" and "FIELD_6" are ignored.
      if (*end == '\0' && n >= 1 && n <= 5) block.fields[static_cast<std::size_t>(n - 1)] = value;
    } else if (key == "ONE TITLE") {
      block.oneTitle = IsYesText(value);
    } else if (key == "TITLE_BLOCK_BORDER") {
      block.border = IsYesText(value);
    } else if (key == "TITLE_BLOCK") {
      block.titleBlock = IsYesText(value);
    } else if (key == "ORIENTATION") {
      p.orientation = std::atoi(value.c_str());
    } else if (key == "HEADER") {
      p.header = value;
    } else if (key == "FOOTER") {
      p.footer = value;
    }
  }
  return kMsgOk;
}

}  // namespace qv
