#pragma once
// Options > Preferences: the sheet whose pages edit the program-wide preferences live
// (options, palette colours, number formats, status bar, auto-save, warnings). Each page
// keeps what it found and puts it back on Cancel; after the sheet closes the settings
// file is written and every window redrawn.
#include <functional>

#include "platform/property_sheet.h"

namespace qv {

inline constexpr int kPreferencesCommand = 18411;

class CPreferencesSheet : public CPropertySheet2 {
 public:
  explicit CPreferencesSheet(QWidget* parent);
  void OnInitDialog() override;
  void ApplyAllPages() override;
  int CancelAllPages() override;
  void OKAllPages() override;

  // Called after the pages took their values (OK, Apply, Cancel after an Apply).
  std::function<void()> pagesTaken;
};

// The command: runs the sheet modally, then saves the settings whatever closed it.
// afterChange re-applies what the main window shows of the preferences.
void RunPreferencesSheet(QWidget* parent, const std::function<void()>& afterChange);

// The pages (each in its own file).
CPropertyPage2* NewPrefOptionsPage();
CPropertyPage2* NewPrefPalettePage();
CPropertyPage2* NewPrefFormatPage();
CPropertyPage2* NewPrefStatusBarPage();
CPropertyPage2* NewPrefSavePage();
CPropertyPage2* NewPrefWarningPage();
CPropertyPage2* NewPrefStylePage();

}  // namespace qv
