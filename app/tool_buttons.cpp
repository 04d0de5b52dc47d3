/*
 * Holds the table of tool buttons and builds from it the main bars' button list and the default
 * bars of the document windows. Table rows pass through the screen-width mask to become
 * ButtonEntry lists, which are kept in file-wide state, built on first use and edited in place by
 * the settings section handlers. An entry refers back to its row by index, while the settings use
 * the row's name, so rows can be reordered without upsetting saved settings. Both Reset functions
 * discard what was read from the settings, so a reset for the real screen width has to come before
 * the sections are read.
 */
#include "app/tool_buttons.h"

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "app/component_buttons.h"
#include "app/settings_file.h"
#include "core/key_writers.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// Name, command, group, mask. The main bars' rows carry 0x08, their default screens
// (0x10 any, 0x20 from 1024, 0x40 from 1280 pixels) and 0x01 for a separator after them.
const ToolButtonRow kRows[kToolButtonRowCount] = {
    {"SELECT", 17561, 7, 0x10},
    {"COMP", 17562, 7, 0x10},
    {"TEXT", 17563, 7, 0x10},
    {"WIRE", 17564, 7, 0x10},
    {"WIRED", 17565, 7, 0x10},
    {"GRAPHIC", 17586, 7, 0x10},
    {"LINE", 17568, 7, 0x10},
    {"ELLIPSE", 17569, 7, 0x10},
    {"RECT", 17570, 7, 0x10},
    {"DIAM", 17571, 7, 0x10},
    {"ARC", 17572, 7, 0x10},
    {"PIE", 17578, 7, 0x10},
    {"POLYCLOS", 17588, 7, 0x10},
    {"FLAG", 17579, 7, 0x10},
    {"META", 17587, 7, 0x10},
    {"LEFTBRK", 17573, 7, 0x10},
    {"RIGHTBRK", 17574, 7, 0x10},
    {"BOTHBRK", 17575, 7, 0x10},
    {"SCALE", 17576, 7, 0x10},
    {"CURSOR", 17577, 7, 0x10},
    {"MEASUREH", 17581, 7, 0x10},
    {"MEASUREV", 17582, 7, 0x10},
    {"TAG", 17583, 7, 0x10},
    {"INFO", 17580, 7, 0x10},
    {"HELP", 17567, 7, 0x10},
    {"DIGTRC", 17584, 7, 0x10},
    {"DIGTRC2", 17585, 7, 0x10},
    {"TCOMP01", 14200, 2, 0x18},
    {"TCOMP02", 14201, 2, 0x18},
    {"TCOMP03", 14202, 2, 0x18},
    {"TCOMP04", 14203, 2, 0x28},
    {"TCOMP05", 14204, 2, 0x18},
    {"TCOMP06", 14205, 2, 0x18},
    {"TCOMP07", 14206, 2, 0x28},
    {"TCOMP08", 14207, 2, 0x28},
    {"TCOMP09", 14208, 2, 0x18},
    {"TCOMP10", 14209, 2, 0x18},
    {"TCOMP11", 14210, 2, 0x18},
    {"TCOMP12", 14211, 2, 0x28},
    {"TCOMP13", 14212, 2, 0x08},
    {"TCOMP14", 14213, 2, 0x08},
    {"TCOMP15", 14214, 2, 0x08},
    {"TCOMP16", 14215, 2, 0x08},
    {"TCOMP17", 14216, 2, 0x08},
    {"TCOMP18", 14217, 2, 0x08},
    {"TCOMP19", 14218, 2, 0x08},
    {"TCOMP20", 14219, 2, 0x08},
    {"UNDO", 57643, 1, 0x18},
    {"REDO", 57644, 1, 0x18},
    {"CUT", 57635, 1, 0x18},
    {"COPY", 57634, 1, 0x18},
    {"PASTE", 57637, 1, 0x18},
    {"CLEAR", 57632, 1, 0x28},
    {"SELECTAL", 57642, 1, 0x28},
    {"FINDCOMP", 17308, 1, 0x10},
    {"COLOR", 17450, 1, 0x10},
    {"FONT", 17452, 1, 0x10},
    {"ATTDISP", 11500, 1, 0x10},
    {"TOFRONT", 17607, 1, 0x10},
    {"TOBACK", 17608, 1, 0x10},
    {"PAGEADD", 12200, 1, 0x10},
    {"PAGEDEL", 12208, 1, 0x10},
    {"FIND", 17213, 1, 0x10},
    {"REPEAT", 17217, 1, 0x10},
    {"MODEL", 12913, 1, 0x10},
    {"STEP", 17207, 6, 0x10},
    {"MIRROR", 17208, 6, 0x10},
    {"ROTATE", 17209, 6, 0x10},
    {"FLIPY", 17211, 6, 0x10},
    {"FILPX", 17210, 6, 0x10},
    {"NEW", 11400, 0, 0x18},
    {"OPENFILE", 57601, 0, 0x18},
    {"SAVEFILE", 57603, 0, 0x18},
    {"REVERT", 12506, 0, 0x18},
    {"PRINT", 57607, 0, 0x18},
    {"PPREVIEW", 57609, 0, 0x18},
    {"PRTSETUP", 57606, 0, 0x08},
    {"LBR2LIB", 18500, 0, 0x10},
    {"LIB2LBR", 18502, 0, 0x10},
    {"CIR2CKT", 19600, 0, 0x10},
    {"PREF", 18411, 4, 0x18},
    {"GS", 18410, 4, 0x18},
    {"DIGALL", 17453, 4, 0x10},
    {"PROPERTY", 15678, 1, 0x10},
    {"TILEH", 57651, 3, 0x28},
    {"TILEV", 57652, 3, 0x18},
    {"CASCADE", 57650, 3, 0x28},
    {"MAKEMAX", 17305, 3, 0x18},
    {"MAKEQRT", 17304, 3, 0x19},
    {"CALC", 17330, 3, 0x19},
    {"ZOOMIN", 17504, 3, 0x10},
    {"ZOOMOUT", 17505, 3, 0x10},
    {"GOTOFLAG", 17317, 3, 0x10},
    {"DRAWHOME", 17632, 3, 0x10},
    {"DRAWEND", 17633, 3, 0x10},
    {"LIMITS", 16071, 5, 0x18},
    {"STEPPING", 18100, 5, 0x18},
    {"ANIMATE", 17177, 5, 0x18},
    {"OPTIMIZE", 18899, 5, 0x18},
    {"AGRAPH", 17151, 5, 0x18},
    {"AOUTPUT", 17150, 5, 0x10},
    {"MCSTATIS", 17166, 5, 0x10},
    {"VID", 5400, 5, 0x19},
    {"MCOP", 17155, 5, 0x08},
    {"MCADD", 17154, 5, 0x08},
    {"MCDEL", 17181, 5, 0x09},
    {"START", 16068, 5, 0x10},
    {"STOP", 16069, 5, 0x10},
    {"PAUSE", 16067, 5, 0x10},
    {"G3DADD", 14600, 5, 0x08},
    {"G3DDEL", 14602, 5, 0x09},
    {"PERFADD", 14570, 5, 0x08},
    {"PERFDEL", 14572, 5, 0x09},
    {"THUMB", 24101, 5, 0x18},
    {"GRIDTEXT", 17402, 8, 0x10},
    {"COMPTEXT", 17400, 8, 0x10},
    {"NODE", 17403, 8, 0x10},
    {"NODEV", 17404, 8, 0x10},
    {"CURRENT", 219, 8, 0x10},
    {"POWER", 220, 8, 0x10},
    {"CONDITIN", 222, 8, 0x10},
    {"PIN", 17405, 8, 0x10},
    {"CROSS", 17408, 8, 0x10},
    {"GRID", 17420, 8, 0x10},
    {"BORDER", 17406, 8, 0x10},
    {"TITLE", 17407, 8, 0x10},
    {"RUBBER", 19710, 8, 0x10},
    {"DATAPTS", 18400, 9, 0x10},
    {"RULER", 18401, 9, 0x10},
    {"PLUS", 18407, 9, 0x10},
    {"TOKENS", 18402, 9, 0x10},
    {"XAXIS", 18403, 9, 0x10},
    {"YAXIS", 18404, 9, 0x10},
    {"MINORLOG", 18405, 9, 0x10},
    {"LOG25", 18408, 9, 0x10},
    {"BASELINE", 18406, 9, 0x10},
    {"GOTOX", 17182, 9, 0x10},
    {"GOTOY", 17183, 9, 0x10},
    {"GOTOPERF", 17190, 9, 0x10},
    {"GOTOBRNC", 17194, 9, 0x10},
    {"HORIZCUR", 18047, 9, 0x10},
    {"PKEY", 334, 9, 0x10},
    {"ENXSCALE", 24300, 9, 0x10},
    {"ENYSCALE", 24301, 9, 0x10},
    {"NEXT", 18670, 10, 0x10},
    {"NEXTIN", 18671, 10, 0x10},
    {"PEAK", 18672, 10, 0x10},
    {"VALLEY", 18673, 10, 0x10},
    {"HIGH", 18674, 10, 0x10},
    {"LOW", 18675, 10, 0x10},
    {"INFLECTN", 18676, 10, 0x10},
    {"TOP", 18686, 10, 0x10},
    {"BOTTOM", 18685, 10, 0x10},
    {"GHIGH", 18677, 10, 0x10},
    {"GLOW", 18678, 10, 0x10},
    {"SHREMOVE", 12120, -1, 0x10},
    {"POLYOPEN", 17589, -1, 0x10},
    {"ROOT", 17590, 7, 0x10},
    {"SHTEXT", 17593, 7, 0x10},
    {"PAN", 17591, -1, 0x10},
    {"SELNEXT", 17609, -1, 0x10},
    {"DIP", 17592, -1, 0x10},
    {"TRANS", 17873, -1, 0x10},
    {"SOLID", 17874, -1, 0x10},
    {"SEVEN", 17594, -1, 0x10},
    {"LED", 17595, -1, 0x10},
    {"SWITCH", 17596, -1, 0x10},
    {"SPST", 17597, -1, 0x10},
    {"SPDT", 17598, -1, 0x10},
    {"DPST", 17599, -1, 0x10},
    {"TRAFFIC", 17600, -1, 0x10},
    {"METER", 17601, -1, 0x10},
    {"ANALGBAR", 17602, -1, 0x10},
    {"RELAY", 17603, -1, 0x10},
    {"ANALGLED", 17604, -1, 0x10},
    {"MOTOR", 17605, -1, 0x10},
    {"GRIDLOCK", 12110, -1, 0x10},
    {"CURRENTS", 17606, -1, 0x10},
    {"ADDCOMP", 12311, -1, 0x10},
    {"ADDGROUP", 12312, -1, 0x10},
    {"MERGE", 12314, -1, 0x10},
    {"CMPHELP", 9, -1, 0x10},
    {"CLRPAL", 12342, -1, 0x10},
    {"COMPIMP", 12347, -1, 0x10},
    {"CMPTRANS", 12348, -1, 0x10},
    {"CMPREPLC", 12351, -1, 0x10},
    {"CMPSORT", 12354, -1, 0x10},
    {"PARTLIST", 12355, -1, 0x10},
    {"ADDWIZRD", 12310, -1, 0x10},
    {"COMPMOVE", 1324, -1, 0x10},
    {"SETCOST", 12335, -1, 0x10},
    {"ADDMDL", 15329, 1, 0x10},
};

// The order follows groups 0 to 5, since a main-bar row's group serves as the index of its bar.
const char* const kCaptions[kMainToolBarCount] = {"File", "Edit", "Component", "Windows", "Options", "Analysis"};

// In table order, so the order of the rows in kRows is also the order of the buttons within a bar.
std::vector<ButtonEntry> g_mainList;
// A separate flag rather than a test for an empty list, so that building and clearing stay
// explicit.
bool g_mainListBuilt = false;

// The window bars' defaults: 1 schematic, 2 SPICE text, 3 library, 4 model, 5 2D plot,
// 6 Monte Carlo, 7 3D, 9 filter plot, 10 attribute plot, 11 watch, 12 performance, 13 FFT.
constexpr int kWindowBarKinds[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};
// Taken from the array, so adding a kind there also enlarges g_windowBars; the new kind needs a
// case in DefaultWindowButtons too, or its bar has no entries.
constexpr int kWindowBarKindCount = static_cast<int>(std::size(kWindowBarKinds));
// Parallel to kWindowBarKinds: g_windowBars[i] belongs to kWindowBarKinds[i]. The index is not the
// kind, as there is no kind 8: kind 9 is at index 7.
WindowBarDefault g_windowBars[kWindowBarKindCount];
bool g_windowBarsBuilt = false;

// Returns the state to "not built" instead of rebuilding it. The next access through
// MainButtonList or DefaultWindowBar then builds the defaults for 1024 pixels, unless a Reset
// function with another width runs first.
void ResetList() {
  g_mainList.clear();
  g_mainListBuilt = false;
  for (WindowBarDefault& bar : g_windowBars) bar = WindowBarDefault{};
  g_windowBarsBuilt = false;
}
// The initializer is there for its side effect: it registers ResetList during static
// initialization. The accessors mention the variable so that it counts as used.
const bool g_registered = RegisterStateReset(&ResetList);

// Serves both directions, chosen by file.Writing(). Reading changes only the entries whose keys
// occur, so a button without a line keeps its present visibility, normally the default.
MessageId MainToolbarSection(SettingsFile& file) {
  std::vector<ButtonEntry>& list = MainButtonList();
  if (file.Writing()) {
    // Hidden buttons are written as well, as "Off"; leaving them out would bring back their
    // default visibility at the next read.
    for (const ButtonEntry& entry : list) WriteKeyString(file, kRows[entry.row].name, entry.visible ? "On" : "Off");
    return file.error;
  }
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    // A key that matches no main-bar button falls through without an error, so lines for unknown
    // buttons are ignored. If a key occurs twice, the later line wins.
    for (ButtonEntry& entry : list)
      if (EqualNoCase(key, kRows[entry.row].name)) {
        // Any text other than "On" hides the button, including an empty value.
        entry.visible = EqualNoCase(value, "On");
        break;
      }
  }
  return file.error;
}

// A kind's default bar: its side, and (not for libraries) each button's visibility.
template <int Kind>
MessageId WindowBarSection(SettingsFile& file) {
  // The pointer is used without a null test, so the template may only be instantiated for kinds
  // listed in kWindowBarKinds.
  WindowBarDefault& bar = *DefaultWindowBar(Kind);
  // Library bars (kind 3) keep only their side: DefaultWindowButtons shows all their buttons on
  // any screen, so there is no visibility to save.
  const bool buttons = Kind != 3;
  if (file.Writing()) {
    WriteKeyString(file, "Pos", WindowBarSideName(bar.position));
    if (buttons)
      for (const ButtonEntry& entry : bar.entries)
        if (entry.row >= 0) WriteKeyString(file, kRows[entry.row].name, entry.visible ? "On" : "Off");
    return file.error;
  }
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (EqualNoCase(key, "Pos")) {
      // Set before the search, which therefore starts at side 1: "Left" needs no match of its own,
      // and "Bottom" ends with 3.
      bar.position = 0;  // any other text: Left
      for (int side = 1; side < 4; ++side)
        if (EqualNoCase(value, WindowBarSideName(side))) bar.position = side;
      continue;
    }
    // Tested after "Pos", so a library section still reads its side while its other lines are
    // skipped.
    if (!buttons) continue;
    // Separators have row -1 and must be passed over before kRows is indexed.
    for (ButtonEntry& entry : bar.entries)
      if (entry.row >= 0 && EqualNoCase(key, kRows[entry.row].name)) {
        entry.visible = EqualNoCase(value, "On");
        break;
      }
  }
  return file.error;
}

}  // namespace

std::span<const ToolButtonRow> ToolButtonTable() { return kRows; }

// The result is an index into ToolButtonTable(), the same numbering that ButtonEntry::row uses.
int FindToolButton(int command) {
  for (int i = 0; i < kToolButtonRowCount; ++i)
    if (kRows[i].command == command) return i;
  return -1;
}

// An index outside the bars gives an empty string, never null, so the result can be used as text
// directly.
const char* MainToolBarCaption(int bar) { return bar >= 0 && bar < kMainToolBarCount ? kCaptions[bar] : ""; }

// The masks are cumulative: a wider screen also accepts the bits of the narrower ones. 800 pixels
// give 16 (0x10), 1024 give 48 (0x10 + 0x20) and 1280 give 112 (0x10 + 0x20 + 0x40).
int ButtonScreenMask(int screenWidth) { return screenWidth >= 1280 ? 112 : screenWidth < 1024 ? 16 : 48; }

// One common bit is enough. CLEAR with 0x28 is hidden at mask 16 (0x28 & 0x10 = 0) but shown at 48
// (0x28 & 0x30 = 0x20). A row with only 0x08, such as PRTSETUP, is hidden at all widths until the
// user turns it on.
bool IsButtonShownByDefault(const ToolButtonRow& row, int screenMask) { return (row.mask & screenMask) != 0; }

// The reference is to the shared list itself, so changes made through it are what the settings
// section writes. The reference outlives a reset, but iterators and references to entries do not.
std::vector<ButtonEntry>& MainButtonList() {
  (void)g_registered;
  // 1024 stands in until a caller gives the real width through ResetMainButtonList.
  if (!g_mainListBuilt) ResetMainButtonList(1024);
  return g_mainList;
}

// Replaces the whole list, and with it any visibility set by the user or read from the settings.
void ResetMainButtonList(int screenWidth) {
  g_mainListBuilt = true;
  g_mainList.clear();
  const int screenMask = ButtonScreenMask(screenWidth);
  for (int i = 0; i < kToolButtonRowCount; ++i) {
    const ToolButtonRow& row = kRows[i];
    // Rows not marked for the main bars get no entry at all, so they are neither shown there nor
    // written to "Main Toolbar".
    if (!(row.mask & kButtonOnMainBars)) continue;
    // A component button without a component name stays hidden (MapComponentButtons
    // hides those whose name finds no component).
    const bool unnamed = row.group == kGroupComponent &&
                         ComponentButtons().names[static_cast<std::size_t>(row.command - kFirstComponentButton)].empty();
    // A missing name overrides the mask: TCOMP01 with 0x18 would show on any screen, but stays
    // hidden while unnamed. The group test comes first above, so only component rows turn their
    // command into an index into the names.
    const bool visible = !unnamed && IsButtonShownByDefault(row, screenMask);
    // The group goes in as the entry's source, which for these rows is the bar, and i links the
    // entry back to its name and mask.
    g_mainList.push_back({row.command, visible, row.group, i});
  }
}

// The parts one after another. (Built by appending: GCC 12 warns falsely on chains of
// string + literal when the standard headers come precompiled.)
namespace {
// Nothing is put between the parts, so the pieces of a button list must bring their own spaces.
// Without one, two names would run together into a word that matches no row, and both buttons
// would drop out.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined.append(part);
  return joined;
}
}  // namespace

// Works in two stages: the kind selects a string of button names, then the string is split at
// spaces and each name looked up in kRows. position is set on every path, also for a kind without
// a bar. The composed strings are function statics, built once in the order written, since later
// ones use earlier ones.
std::vector<ButtonEntry> DefaultWindowButtons(int kind, int screenWidth, int& position) {
  static const char* const kSchematic =
      "SELECT COMP TEXT WIRE WIRED GRAPHIC LINE ELLIPSE RECT DIAM ARC PIE LEFTBRK RIGHTBRK BOTHBRK FLAG META INFO "
      "HELP DIGTRC DIGTRC2 0 DIGALL 0 GRIDTEXT COMPTEXT NODE NODEV CURRENT POWER CONDITIN PIN CROSS GRID BORDER "
      "TITLE RUBBER 0 PROPERTY 0 STEP MIRROR ROTATE FLIPY FILPX 0 FINDCOMP FIND REPEAT 0 MODEL 0 CIR2CKT 0 ATTDISP "
      "0 TOFRONT TOBACK 0 PAGEADD PAGEDEL 0 ZOOMIN ZOOMOUT DRAWHOME DRAWEND 0 GOTOFLAG 0 COLOR FONT";
  static const char* const kText = "SELECT INFO HELP 0 PROPERTY 0 FIND REPEAT 0 MODEL LIB2LBR 0 ZOOMIN ZOOMOUT 0 COLOR FONT";
  // Ends in a space because another piece always follows; kSearch has none, so its users add one
  // where more comes after it.
  static const char* const kDrawing = "SELECT GRAPHIC LINE ELLIPSE RECT DIAM ARC PIE LEFTBRK RIGHTBRK BOTHBRK POLYCLOS ";
  static const char* const kSearch = "NEXT NEXTIN PEAK VALLEY HIGH LOW INFLECTN GHIGH GLOW";
  // The 2D plot's list; performance and FFT windows take it without the run buttons and
  // without the numeric output and plot key buttons.
  static const char* const kPlotTools = "SCALE CURSOR MEASUREH MEASUREV TAG TEXT 0 PROPERTY 0 ";
  static const char* const kPlotEnd = "ENXSCALE ENYSCALE 0 ZOOMIN ZOOMOUT 0 COLOR FONT";
  // The 2D plot's list; performance and FFT windows take it without the run buttons and
  // without the numeric output and plot key buttons.
  static const std::string kPlotMiddle =
      Joined({"DATAPTS TOKENS 0 RULER PLUS 0 XAXIS YAXIS MINORLOG LOG25 0 BASELINE HORIZCUR 0 GOTOX GOTOY GOTOPERF "
              "GOTOBRNC 0 ",
              kSearch, " BOTTOM TOP 0 "});
  static const std::string kPlot =
      Joined({kDrawing, kPlotTools, "START STOP PAUSE 0 ", kPlotMiddle, "AOUTPUT 0 PKEY 0 ", kPlotEnd});
  static const std::string kDerivedPlot = Joined({kDrawing, kPlotTools, kPlotMiddle, kPlotEnd});
  // Spells its tools out instead of taking kPlotTools, because LIMITS sits beside PROPERTY before
  // the separator and PRINT leads the list.
  static const std::string kAttributePlot =
      Joined({"PRINT 0 ", kDrawing, "SCALE CURSOR MEASUREH MEASUREV TAG TEXT 0 PROPERTY LIMITS 0 START STOP PAUSE 0 ",
              kPlotMiddle, kPlotEnd});
  static const std::string kMonteCarlo = Joined({kDrawing, "TEXT 0 PROPERTY 0 COLOR FONT 0 MCSTATIS"});
  static const std::string k3D =
      Joined({kDrawing, "CURSOR TEXT 0 PROPERTY 0 MINORLOG LOG25 0 GOTOX GOTOY GOTOPERF 0 ", kSearch, " 0 COLOR FONT"});
  static const std::string kFilterPlot =
      Joined({"PRINT 0 SELECT SCALE CURSOR MEASUREH MEASUREV TAG TEXT 0 PROPERTY 0 DATAPTS 0 HORIZCUR 0 GOTOX GOTOY "
              "GOTOPERF 0 ",
              kSearch});
  const char* list = nullptr;
  // Top is the usual side; the cases for kinds 3, 4 and 11 change it to Left. It is set before the
  // switch so that the default case also leaves a defined value.
  position = 1;
  switch (kind) {
    case 1: list = kSchematic; break;
    case 2: list = kText; break;
    case 3: list = "FIND 0 LBR2LIB", position = 0; break;
    case 4: list = "FIND 0 PROPERTY ADDMDL", position = 0; break;
    case 5: list = kPlot.c_str(); break;
    case 6: list = kMonteCarlo.c_str(); break;
    case 7: list = k3D.c_str(); break;
    case 9: list = kFilterPlot.c_str(); break;
    case 10: list = kAttributePlot.c_str(); break;
    case 11: list = "PROPERTY PKEY", position = 0; break;
    case 12: case 13: list = kDerivedPlot.c_str(); break;
    // Kind 8 and unknown kinds end here, so list is not null below.
    default: return {};
  }
  const int screenMask = ButtonScreenMask(screenWidth);
  std::vector<ButtonEntry> entries;
  std::string text = list;
  // "PROPERTY PKEY" gives PROPERTY from 0 to 8, then start = 9; no further space is found, so end
  // = 13 and PKEY is taken; start = 14 is past the size and ends the loop.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(start, end - start);
    start = end + 1;
    // A separator is always visible and has row -1, which the settings code relies on to skip it.
    if (name == "0") {
      entries.push_back({0, true, -1, -1});
      continue;
    }
    int row = -1;
    for (int i = 0; i < kToolButtonRowCount && row < 0; ++i)
      if (name == kRows[i].name) row = i;
    // A name without a row is left out silently, so a misspelling in a list shows up only as a
    // missing button.
    if (row < 0) continue;
    // Library and watch windows show every button on any screen.
    const bool shown = kind == 3 || kind == 11 || IsButtonShownByDefault(kRows[row], screenMask);
    entries.push_back({kRows[row].command, shown, kRows[row].group, row});
  }
  return entries;
}

// The pointer leads into the static array and stays valid, but a reset replaces the bar's
// contents, including its entries.
WindowBarDefault* DefaultWindowBar(int kind) {
  (void)g_registered;
  if (!g_windowBarsBuilt) ResetWindowBarDefaults(1024);
  for (int i = 0; i < kWindowBarKindCount; ++i)
    if (kWindowBarKinds[i] == kind) return &g_windowBars[i];
  return nullptr;
}

// Side and buttons both return to the built-in values for all kinds, whatever the settings had
// given.
void ResetWindowBarDefaults(int screenWidth) {
  g_windowBarsBuilt = true;
  for (int i = 0; i < kWindowBarKindCount; ++i) {
    WindowBarDefault& bar = g_windowBars[i];
    // The call fills bar.position through its reference parameter while its result becomes the
    // entries.
    bar.entries = DefaultWindowButtons(kWindowBarKinds[i], screenWidth, bar.position);
  }
}

// A position out of range reads as "Left", matching how unknown text is read back, so a stray
// value cannot index past the names.
const char* WindowBarSideName(int position) {
  static const char* const kSides[] = {"Left", "Top", "Right", "Bottom"};
  return kSides[position >= 0 && position < 4 ? position : 0];
}

// Expects 0 to 3; Bottom wraps round to Left, as (3 + 1) % 4 = 0.
int NextWindowBarSide(int position) { return (position + 1) % 4; }

// Each window section gets its own instantiation of the template, so the handler knows its kind
// without an extra argument. Kinds 4, 9, 10, 11 and 13 have default bars but get no section here.
// The names are keys in the settings file, so renaming one would orphan what users have saved.
void InstallToolBarSettingsSection() {
  SetSettingsSectionHandler("Main Toolbar", MainToolbarSection);
  SetSettingsSectionHandler("Cir Default ToolBar", WindowBarSection<1>);
  SetSettingsSectionHandler("Txt Default ToolBar", WindowBarSection<2>);
  SetSettingsSectionHandler("LBR Default ToolBar", WindowBarSection<3>);
  SetSettingsSectionHandler("G2D Default ToolBar", WindowBarSection<5>);
  SetSettingsSectionHandler("G3D Default ToolBar", WindowBarSection<7>);
  SetSettingsSectionHandler("PFM Default ToolBar", WindowBarSection<12>);
  SetSettingsSectionHandler("MCL Default ToolBar", WindowBarSection<6>);
  InstallComponentButtonSections();
}

}  // namespace qv
