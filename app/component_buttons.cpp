/*
 * Keeps the component buttons' names and symbols, the palette names and the last used components,
 * and ties them to the loaded component libraries. The shared state is filled with defaults on
 * first access, then overlaid by the settings sections. Libraries are flattened into one menu
 * order, and a component's place in it gives its menu command; names are the lasting link,
 * commands are worked out from them. After names or libraries change, MapComponentButtons has to
 * run again to renew the targets and hide buttons without a component.
 */
#include "app/component_buttons.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "app/settings_file.h"
#include "app/tool_buttons.h"
#include "circuit/component_definition.h"
#include "circuit/component_library.h"
#include "core/key_writers.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "editor/part_placement.h"

namespace qv {
namespace {

// A settings file of 5.40 stored a leading count in every data line.
constexpr std::int32_t kCountedGlyphVersion = 0x50028;

// The default symbols, 16 columns by 15 rows ('#' drawn).
struct DefaultButton {
  // Looked up in the libraries by name, ignoring case, so it has to match a component's name for
  // the button to get a target.
  const char* name;
  const char* rows[kComponentGlyphRows];
};
// The position in this table is the button's position: entry 0 becomes button 0, which the
// settings file calls number 1. Reordering the entries moves the default buttons.
const DefaultButton kDefaults[] = {
    {"Ground",
     {"       #        ", "       #        ", "       #        ", "       #        ", "       #        ",
      "       #        ", "  ###########   ", "                ", "    #######     ", "                ",
      "      ###       ", "                ", "       #        ", "                ", "                "}},
    {"Resistor",
     {"                ", "                ", "                ", "                ", "   #   #   #    ",
      "  # # # # # #   ", " #   #   #   #  ", "#             # ", "                ", "                ",
      "                ", "                ", "                ", "                ", "                "}},
    {"Capacitor",
     {"                ", "      #  #      ", "      #  #      ", "      #  #      ", "      #  #      ",
      "      #  #      ", "#######  #######", "      #  #      ", "      #  #      ", "      #  #      ",
      "      #  #      ", "      #  #      ", "                ", "                ", "                "}},
    {"Inductor",
     {"                ", "                ", "                ", "                ", "  ##  ##  ##    ",
      " #  ##  ##  #   ", "#    #   #  #  #", "#    #   #   ## ", "                ", "                ",
      "                ", "                ", "                ", "                ", "                "}},
    {"Diode",
     {"                ", "     #    #     ", "     ##   #     ", "     # #  #     ", "     #  # #     ",
      "     #   ##     ", "###########     ", "     #   ####### ", "     #  # #     ", "     # #  #     ",
      "     ##   #     ", "     #    #     ", "                ", "                ", "                "}},
    {"NPN",
     {"          #     ", "          #     ", "         #      ", "        #       ", "    #  #        ",
      "    # #         ", "    ##          ", "#####           ", "    ##          ", "    # #         ",
      "    #  # #      ", "        ##      ", "        ###     ", "          #     ", "          #     "}},
    {"NMOS",
     {"          #     ", "          #     ", "          #     ", "     ######     ", "     #          ",
      "  #  #          ", "  #  ###        ", "  #  #  #       ", "  #  ###        ", "  #  #          ",
      "  #  ######     ", "###       #     ", "          #     ", "          #     ", "                "}},
    {"Opamp",
     {"   #            ", "   ##           ", "   # #          ", "#### #          ", "   #   #        ",
      "   #    #       ", "   #     #      ", "   #      ######", "   #     #      ", "   #    #       ",
      "   #   #        ", "#### #          ", "   # #          ", "   ##           ", "   #            "}},
    {"DClock",
     {"                ", "                ", "                ", " ####  ####  ## ", " #  #  #  #  #  ",
      " #  #  #  #  #  ", " #  #  #  #  #  ", " #  #  #  #  #  ", " #  #  #  #  #  ", " #  #  #  #  #  ",
      "##  ####  ####  ", "                ", "                ", "                ", "                "}},
    {"Battery",
     {"       #        ", "       #        ", "  ###########   ", "                ", "    #######     ",
      "                ", "  ###########   ", "                ", "    #######     ", "       #        ",
      "       #        ", "       #        ", "                ", "                ", "                "}},
    {"Current Source",
     {"       #        ", "     #####      ", "    #  #  #     ", "   #  ###  #    ", "   # # # # #    ",
      "   #   #   #    ", "   #   #   #    ", "   #   #   #    ", "    #  #  #     ", "     #####      ",
      "       #        ", "       #        ", "                ", "                ", "                "}},
    {"Voltage Source",
     {"       #        ", "     #####      ", "    #  #  #     ", "   #  ###  #    ", "   #   #   #    ",
      "   #       #    ", "   #  ###  #    ", "   #       #    ", "    #     #     ", "     #####      ",
      "       #        ", "       #        ", "                ", "                ", "                "}},
    {"Fixed Digital",
     {"                ", "                ", "  ##########    ", "  #        #    ", "  #  ####  #    ",
      "  #  #  # #     ", "  #  #  #  #### ", "  #  #  # #     ", "  #  ####  #    ", "  #        #    ",
      "  ##########    ", "                ", "                ", "                ", "                "}},
    {"Fixed Analog",
     {"                ", "                ", "  ##########    ", "  #        #    ", "  #   ##   #    ",
      "  #  #  #  #    ", "  #  ####  #####", "  #  #  #  #    ", "  #  #  #  #    ", "  #        #    ",
      "  ##########    ", "                ", "                ", "                ", "                "}},
};

ComponentButtonState g_state;
HistoryList g_lastUsed;
// Guards the one-time fill; once it is set, EnsureDefaults leaves loaded or edited values alone.
bool g_defaultsSet = false;

// Leaves the state empty with the flag down, so the next access through EnsureDefaults fills in
// the defaults again.
void ResetState() {
  g_state = ComponentButtonState{};
  g_defaultsSet = false;
  g_lastUsed = HistoryList{};
}
// Initialized for its side effect: the registration happens during static initialization, before
// any explicit call into this code is needed.
const bool g_registered = RegisterStateReset(&ResetState);

void EnsureDefaults() {
  (void)g_registered;
  if (g_defaultsSet) return;
  // Raised before the fill, so that a nested EnsureDefaults would return at once instead of
  // recursing.
  g_defaultsSet = true;
  ResetComponentButtonsToDefault();
  ResetPaletteNames();
  g_lastUsed.Init(10, "COMPONENT_", "", false);
}

// One library's components in menu order: a group's sub-groups first, then its own
// components in file order (definitions bucketed by group once, so a large library is
// walked in one pass).
void AppendMenuOrder(const ComponentGroup& group,
                     const std::unordered_map<int, std::vector<const ComponentDefinition*>>& byGroup,
                     std::vector<const ComponentDefinition*>& out) {
  // The recursion comes before the group's own components, and this order decides the menu
  // commands; swapping the two steps would renumber components.
  for (const auto& child : group.children) AppendMenuOrder(*child, byGroup, out);
  if (const auto own = byGroup.find(group.id); own != byGroup.end())
    out.insert(out.end(), own->second.begin(), own->second.end());
}

// Rows are written as decimal numbers from the top down; the default Ground symbol begins
// "128,128", since its first rows have only column 7 drawn.
std::string GlyphText(const ComponentGlyph& glyph) {
  std::string text;
  for (int r = 0; r < kComponentGlyphRows; ++r) {
    if (r) text += ',';
    text += std::to_string(glyph[static_cast<std::size_t>(r)]);
  }
  return text;
}

bool IsBlank(const ComponentGlyph& glyph) {
  for (std::int32_t row : glyph)
    if (row) return false;
  return true;
}

// "BITMAP_NAME_n" / "BITMAP_DATA_n": n (1..20) or 0 when the key is not of that form.
int ButtonOfKey(std::string_view key, std::string_view stem) {
  // A key equal to the bare stem is refused too, so at least one character is left for the number.
  if (key.size() <= stem.size() || !EqualNoCase(key.substr(0, stem.size()), stem)) return 0;
  int n = 0;
  for (char c : key.substr(stem.size())) {
    // The limit is tested before the multiplication, so a long run of digits cannot overflow: n
    // reaches 10009 at most and the next character ends the scan.
    if (c < '0' || c > '9' || n > 1000) return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= kComponentButtonCount ? n : 0;
}

// Defaults are set before reading, so a button without a key in the file keeps the value it
// already had. The file counts buttons from 1, the arrays from 0.
MessageId ToolBitmapsSection(SettingsFile& file) {
  EnsureDefaults();
  if (file.Writing()) {
    WriteKeyInt(file, "BITMAP_COLS", kComponentGlyphColumns);
    WriteKeyInt(file, "BITMAP_ROWS", kComponentGlyphRows);
    for (int i = 0; i < kComponentButtonCount; ++i) {
      const std::string n = std::to_string(i + 1);
      if (!g_state.names[static_cast<std::size_t>(i)].empty())
        WriteKeyString(file, "BITMAP_NAME_" + n, g_state.names[static_cast<std::size_t>(i)]);
      if (!IsBlank(g_state.glyphs[static_cast<std::size_t>(i)]))
        WriteKeyString(file, "BITMAP_DATA_" + n, GlyphText(g_state.glyphs[static_cast<std::size_t>(i)]));
    }
    return file.error;
  }
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (const int n = ButtonOfKey(key, "BITMAP_NAME_")) {
      g_state.names[static_cast<std::size_t>(n - 1)] = value;
    } else if (const int m = ButtonOfKey(key, "BITMAP_DATA_")) {
      // Starts all blank, so a value with fewer than the full number of rows leaves the lower rows
      // empty. Numbers beyond the last row are ignored.
      ComponentGlyph glyph{};
      const char* p = value.c_str();
      // In that version "15,128,128" holds a count first: 15 is dropped and row 0 gets 128.
      // Storing the count would push every row down by one.
      bool skip = file.fileVersion == kCountedGlyphVersion;
      for (int r = 0; r < kComponentGlyphRows && *p;) {
        char* end = nullptr;
        const long number = std::strtol(p, &end, 10);
        // No digits were consumed, so the text is not a number; stopping here keeps the rows read
        // so far and avoids looping on the same place.
        if (end == p) break;
        if (skip) skip = false;
        else glyph[static_cast<std::size_t>(r++)] = static_cast<std::int32_t>(number);
        p = end;
        while (*p == ',' || *p == ' ') ++p;
      }
      g_state.glyphs[static_cast<std::size_t>(m - 1)] = glyph;
    }
  }
  return file.error;
}

// Palette keys count from 0 ("Bar 0"), unlike the button keys, which count from 1.
MessageId ComponentPaletteSection(SettingsFile& file) {
  EnsureDefaults();
  if (file.Writing()) {
    for (int i = 0; i < kComponentPaletteCount; ++i)
      WriteKeyString(file, "Bar " + std::to_string(i), g_state.paletteNames[static_cast<std::size_t>(i)]);
    return file.error;
  }
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    // Accepts exactly one digit from 0 to 8, for the nine palettes; a larger palette count needs
    // this test widened. An empty value keeps the present name.
    if (key.size() == 5 && EqualNoCase(key.substr(0, 4), "Bar ") && key[4] >= '0' && key[4] <= '8' && !value.empty())
      g_state.paletteNames[static_cast<std::size_t>(key[4] - '0')] = value;
  }
  return file.error;
}

MessageId LastUsedComponentsSection(SettingsFile& file) {
  // The list needs its Init, with the key prefix, before it can be read or written.
  EnsureDefaults();
  return g_lastUsed.Serialize(file, false);
}

}  // namespace

// Hands out the live state. Changing a name through it does not update the matching target; that
// takes a call of MapComponentButtons.
ComponentButtonState& ComponentButtons() {
  EnsureDefaults();
  return g_state;
}

void ResetComponentButtonsToDefault() {
  // Keeps a later EnsureDefaults from overwriting what is loaded or edited after this call.
  g_defaultsSet = true;
  // Clears every button first, because the table fills only the leading ones and the others must
  // not keep old content.
  for (int i = 0; i < kComponentButtonCount; ++i) {
    g_state.glyphs[static_cast<std::size_t>(i)] = {};
    g_state.names[static_cast<std::size_t>(i)].clear();
  }
  for (std::size_t i = 0; i < std::size(kDefaults); ++i) {
    g_state.names[i] = kDefaults[i].name;
    for (int r = 0; r < kComponentGlyphRows; ++r) {
      // Column 0 is the lowest bit: a row with '#' in columns 3, 7 and 11 becomes 8 + 128 + 2048 =
      // 2184.
      std::int32_t bits = 0;
      const char* row = kDefaults[i].rows[r];
      for (int c = 0; c < kComponentGlyphColumns && row[c]; ++c)
        if (row[c] == '#') bits |= 1 << c;
      g_state.glyphs[i][static_cast<std::size_t>(r)] = bits;
    }
  }
}

void ResetPaletteNames() {
  static const char* const kNames[kComponentPaletteCount] = {"Analog",    "Analog Models", "Digital",
                                                             "Digital ICs", "Palette 5",   "Palette 6",
                                                             "Palette 7", "Palette 8",     "Palette 9"};
  for (int i = 0; i < kComponentPaletteCount; ++i) g_state.paletteNames[static_cast<std::size_t>(i)] = kNames[i];
}

// Resets all three parts itself, since EnsureDefaults does nothing more once the flag is set.
void ResetComponentButtonSettings() {
  ResetComponentButtonsToDefault();
  ResetPaletteNames();
  g_lastUsed.Init(10, "COMPONENT_", "", false);
}

// Built anew on each call. The pointers lead into the loaded libraries, so neither they nor the
// positions may be kept across a change of the libraries.
std::vector<const ComponentDefinition*> ComponentsInMenuOrder() {
  std::vector<const ComponentDefinition*> order;
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    // A library without a group tree adds nothing, and a definition whose group id is not in the
    // tree is left out as well; such components have no menu command.
    if (!library.groupRoot) continue;
    std::unordered_map<int, std::vector<const ComponentDefinition*>> byGroup;
    for (const ComponentDefinition& d : library.definitions) byGroup[d.groupId].push_back(&d);
    AppendMenuOrder(*library.groupRoot, byGroup, order);
  }
  return order;
}

const ComponentDefinition* ComponentOfMenuCommand(int command) {
  const std::vector<const ComponentDefinition*> order = ComponentsInMenuOrder();
  // The inverse of CommandOfName: the first command gives index 0. Commands outside the list, on
  // either side, give null.
  const long index = static_cast<long>(command) - kFirstComponentMenuCommand;
  return index >= 0 && index < static_cast<long>(order.size()) ? order[static_cast<std::size_t>(index)] : nullptr;
}

namespace {
// Returns 0 for an empty or unknown name, so the first menu command has to be above 0. When
// several components share a name, the first in menu order wins.
int CommandOfName(const std::vector<const ComponentDefinition*>& order, std::string_view name) {
  if (name.empty()) return 0;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (EqualNoCase(order[i]->name, name)) return kFirstComponentMenuCommand + static_cast<int>(i);
  return 0;
}
}  // namespace

int MenuCommandOfComponent(std::string_view name) { return CommandOfName(ComponentsInMenuOrder(), name); }

void MapComponentButtons() {
  EnsureDefaults();
  // One list serves all the buttons; MenuCommandOfComponent would walk every library again for
  // each name.
  const std::vector<const ComponentDefinition*> order = ComponentsInMenuOrder();
  for (int i = 0; i < kComponentButtonCount; ++i)
    g_state.targets[static_cast<std::size_t>(i)] = CommandOfName(order, g_state.names[static_cast<std::size_t>(i)]);
  for (ButtonEntry& entry : MainButtonList()) {
    // The list also holds other commands, hence the range test before indexing. Buttons are only
    // hidden here: one that is already hidden stays so even if its component is found.
    const int i = entry.command - kFirstComponentButton;
    if (i >= 0 && i < kComponentButtonCount && g_state.targets[static_cast<std::size_t>(i)] == 0) entry.visible = false;
  }
}

// Hidden buttons do not count, so the answer depends on what MapComponentButtons and other code
// did to the visibility. -1 means no visible button has the name.
int FindComponentButton(std::string_view name) {
  EnsureDefaults();
  for (const ButtonEntry& entry : MainButtonList()) {
    const int i = entry.command - kFirstComponentButton;
    if (i < 0 || i >= kComponentButtonCount || !entry.visible) continue;
    if (EqualNoCase(g_state.names[static_cast<std::size_t>(i)], name)) return entry.command;
  }
  return -1;
}

HistoryList& LastUsedComponents() {
  EnsureDefaults();
  return g_lastUsed;
}

// Tries the first entry of the last used list, then the resistor, then the first component in menu
// order. With no components at all, the placement component is set to null.
const ComponentDefinition* InitPlacementComponent() {
  EnsureDefaults();
  const std::vector<const ComponentDefinition*> order = ComponentsInMenuOrder();
  const auto named = [&order](std::string_view name) -> const ComponentDefinition* {
    const int command = CommandOfName(order, name);
    // Turns the command back into an index of the same list, so the libraries are walked once for
    // all the attempts.
    return command ? order[static_cast<std::size_t>(command - kFirstComponentMenuCommand)] : nullptr;
  };
  const ComponentDefinition* chosen = named(g_lastUsed.texts.front());
  if (!chosen) chosen = named("RESISTOR");
  if (!chosen && !order.empty()) chosen = order.front();
  PlacementComponent() = chosen;
  return chosen;
}

bool LastUsedComponentLabel(int command, std::string& label) {
  EnsureDefaults();
  const int slot = command - kLastUsedComponentCommand;
  if (slot < 0 || slot >= 10) return false;
  // Goes from the stored name to the present command and definition, so a remembered component
  // that is no longer in the libraries yields false and leaves the label untouched.
  const ComponentDefinition* component =
      ComponentOfMenuCommand(MenuCommandOfComponent(g_lastUsed.texts[static_cast<std::size_t>(slot)]));
  if (!component) return false;
  label = FormatComponentLabel(component);
  return true;
}

// Has to run before the settings file is read or written, or these sections have no handler; the
// names are the section names in the file.
void InstallComponentButtonSections() {
  SetSettingsSectionHandler("Tool Bitmaps", ToolBitmapsSection);
  SetSettingsSectionHandler("Component Palette", ComponentPaletteSection);
  SetSettingsSectionHandler("Last Used Components", LastUsedComponentsSection);
}

}  // namespace qv
