/*
 * Assembles the preference pages into one modal sheet and passes their results on to the program.
 * The pages change the preferences themselves; after Apply or OK, or a Cancel that follows an
 * Apply, the sheet publishes them, calls the caller's callback and refreshes the document windows.
 * RunPreferencesSheet frames this by closing the limits window beforehand and saving the settings
 * afterwards.
 */
#include "app/ui/preferences_sheet.h"

#include "analysis/ui/limits_window.h"
#include "app/preferences.h"
#include "app/settings_file.h"
#include "app/ui/document_window_operations.h"
#include "app/ui/tool_bar_pages.h"
#include "platform/main_frame.h"

namespace qv {
namespace {

PointValue g_sheetPosition{-1, -1};
// Outlives the sheet, so the next one opens on the same page; it is an index into the AddPage
// order below.
int g_lastPage = 0;

// What the windows show of the preferences, after the pages changed them.
void RefreshAfterPages(const CPreferencesSheet& sheet) {
  PublishPreferences();
  if (sheet.pagesTaken) sheet.pagesTaken();
  ApplyToAllDocumentWindows(kRefreshSchematic | kUpdateSchematic | kRedrawInvalidate, nullptr);
}

}  // namespace

CPreferencesSheet::CPreferencesSheet(QWidget* parent)
    : CPropertySheet2("Preferences", &g_sheetPosition, parent, &g_lastPage) {
  AddPage(NewPrefOptionsPage());
  AddPage(NewPrefPalettePage());
  AddPage(NewPrefFormatPage());
  AddPage(NewPrefStatusBarPage());
  AddPage(new CMainToolBarPage);
  AddPage(new CComponentPalettesPage);
  AddPage(NewPrefSavePage());
  AddPage(NewPrefWarningPage());
  AddPage(NewPrefStylePage());
}

void CPreferencesSheet::OnInitDialog() {
  CPropertySheet2::OnInitDialog();
  if (Preferences().statusBar) PromptBar().AttachToSheet(this);
  // The keyboard starts on the first control of the page that opens.
  if (CPropertyPage2* page = ActivePage())
    for (QWidget* control : page->findChildren<QWidget*>())
      if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled()) {
        control->setFocus();
        break;
      }
}

void CPreferencesSheet::ApplyAllPages() {
  CPropertySheet2::ApplyAllPages();
  RefreshAfterPages(*this);
}

int CPreferencesSheet::CancelAllPages() {
  // A repeated call returns the first outcome without publishing or refreshing again.
  if (cancelled) return cancelled;
  const int result = CPropertySheet2::CancelAllPages();
  // After an Apply the windows already show the applied values and must be redrawn. Otherwise
  // publishing is enough; it is still needed because some pages' Default buttons write to the
  // preferences directly.
  if (applied) RefreshAfterPages(*this);
  else PublishPreferences();
  return result;
}

void CPreferencesSheet::OKAllPages() {
  CPropertySheet2::OKAllPages();
  if (result() == kIdOk) RefreshAfterPages(*this);
}

void RunPreferencesSheet(QWidget* parent, const std::function<void()>& afterChange) {
  CloseLimitsWindow();
  {
    CPreferencesSheet sheet(parent);
    sheet.pagesTaken = afterChange;
    // An index that no longer fits falls back to the first page: with nine pages, 9 becomes 0.
    g_lastPage = g_lastPage >= 0 && g_lastPage < sheet.PageCount() ? g_lastPage : 0;
    sheet.DoModal();
  }
  // Runs after the inner block has destroyed the sheet, and whichever way the sheet was closed.
  SaveSettings();
  if (CMainFrame* frame = MainFrame()) frame->UpdateClockTimer();
}

}  // namespace qv
