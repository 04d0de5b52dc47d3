#pragma once
// The program-wide title block defaults as the schematic's Title Block page reaches them:
// the defaults live with the print settings of the program above the editor, which sets
// these links at start-up (unset, "Default" and "Set Default" do nothing and the page shows
// no macro list).
#include <string>

namespace qv {

// A title block as the page edits it (a circuit's holds the same fields).
struct TitleBlockFields {
  std::string fields[5];
  int oneTitle = 0, border = 0, titleBlock = 0;
};

struct TitleBlockDefaultsLink {
  void (*read)(TitleBlockFields& into) = nullptr;         // the program's defaults
  void (*write)(const TitleBlockFields& from) = nullptr;  // these become the defaults
  std::string (*macroHelp)() = nullptr;                   // the macros a field may hold
};
TitleBlockDefaultsLink& TitleBlockDefaults();

}  // namespace qv
