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

}  // namespace qv::test
