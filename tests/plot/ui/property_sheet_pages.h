#pragma once
// Showing a page of a properties sheet by its caption.
#include <QApplication>

#include "plot/ui/plot_properties_sheet.h"

namespace qv::test {

inline void ShowSheetPage(CPropertySheet2* sheet, const char* caption) {
  for (int i = 0; i < sheet->PageCount(); ++i)
    if (sheet->Page(i)->Caption() == caption) sheet->SetActivePage(i);
  QApplication::processEvents();
}

// The page of that caption, shown (null when the sheet has none): controls of the same id
// on other pages are not found through it.
inline CPropertyPage2* ShownSheetPage(CPropertySheet2* sheet, const char* caption) {
  CPropertyPage2* page = nullptr;
  for (int i = 0; i < sheet->PageCount(); ++i)
    if (sheet->Page(i)->Caption() == caption) {
      sheet->SetActivePage(i);
      page = sheet->Page(i);
    }
  QApplication::processEvents();
  return page;
}

}  // namespace qv::test
