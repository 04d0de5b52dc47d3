#pragma once
// Every tool button of the program is a row of one table: its settings key, its command,
// its group (the main tool bar it sits on, or the window bar group) and a mask of where
// and when it shows. The main tool bars are the rows marked for them; which of their
// buttons show is kept in the settings section "Main Toolbar" (one key per button, "On"
// or "Off"). The bars themselves are window code (app/ui/main_tool_bars.*).
#include <span>
#include <string>
#include <vector>

namespace qv {

// Mask bits of a row.
inline constexpr int kButtonSeparatorAfter = 0x1;  // a separator follows it on its main bar
inline constexpr int kButtonOnMainBars = 0x8;
inline constexpr int kButtonShownAnyScreen = 0x10;
inline constexpr int kButtonShown1024 = 0x20;
inline constexpr int kButtonShown1280 = 0x40;

// Groups (for main-bar rows the index of their bar).
enum ToolButtonGroup : int {
  kGroupNone = -1,
  kGroupFile = 0,
  kGroupEdit = 1,
  kGroupComponent = 2,
  kGroupWindows = 3,
  kGroupOptions = 4,
  kGroupAnalysis = 5,
  kGroupBox = 6,
  kGroupMode = 7,
  kGroupView = 8,
  kGroupScope = 9,
  kGroupCursor = 10,
};

struct ToolButtonRow {
  const char* name;  // settings key, upper case
  int command;
  int group;
  int mask;
};
inline constexpr int kToolButtonRowCount = 192;
std::span<const ToolButtonRow> ToolButtonTable();

// Test seam: the first row with the command, -1 when none.
int FindToolButton(int command);

// The main tool bars: six, captions "File" ... "Analysis".
inline constexpr int kMainToolBarCount = 6;
const char* MainToolBarCaption(int bar);

// The screen-width mask of the default visibility: 112 from 1280 pixels, 16 below 1024,
// else 48.
int ButtonScreenMask(int screenWidth);
// Whether a row is shown by default on a screen of that mask.
bool IsButtonShownByDefault(const ToolButtonRow& row, int screenMask);

// One entry of a button list.
struct ButtonEntry {
  int command = 0;   // 0: a separator
  bool visible = true;
  int source = -1;   // the row's group (in the main list: its bar)
  int row = -1;
};

// The main button list: one entry per row marked for the main bars, in table order.
std::vector<ButtonEntry>& MainButtonList();
// Builds it afresh with the default visibility for the screen width (also Options >
// Default Main Tool Bar); component buttons without a name are hidden.
void ResetMainButtonList(int screenWidth);

// The default button list of a document window's tool bar (0 in the list a separator)
// and the bar's side (0 Left, 1 Top, 2 Right, 3 Bottom); empty for a kind without a bar.
// Kinds 1 schematic, 2 SPICE text, 3 library and 11 watch have theirs here.
std::vector<ButtonEntry> DefaultWindowButtons(int kind, int screenWidth, int& position);

// A kind's window bar as new windows of the kind take it: its button list and side. The
// sections "Cir Default ToolBar" and "Txt Default ToolBar" keep both ("Pos" = "Left",
// "Top", "Right" or "Bottom", any other text Left; one key per button, "On" or "Off"),
// "LBR Default ToolBar" the side only.
struct WindowBarDefault {
  std::vector<ButtonEntry> entries;
  int position = 1;
};
// The kind's default bar (made from the built-in list for the screen width given to
// ResetWindowBarDefaults, 1024 before); null for a kind without one here.
WindowBarDefault* DefaultWindowBar(int kind);
// Makes every kind's default bar afresh for the screen width.
void ResetWindowBarDefaults(int screenWidth);
// The side names of "Pos" and the side that follows on a double click (Left, Top, Right,
// Bottom, Left ...).
const char* WindowBarSideName(int position);
int NextWindowBarSide(int position);

// The "Main Toolbar" and the window bars' settings sections, with the component buttons'
// (installed with the other sections at start-up).
void InstallToolBarSettingsSection();

}  // namespace qv
