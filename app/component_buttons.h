#pragma once
// The twenty component buttons of the Component tool bar (commands 14200..14219): each
// draws a 16 x 15 glyph (one int32 per row, bit c = pixel in column c) and is bound to a
// component by name. The nine component palettes' names, and the components placed most
// recently. Kept in the settings sections "Tool Bitmaps", "Component Palette" and "Last
// Used Components"; the bars themselves are window code (app/ui).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/history_list.h"

namespace qv {

struct ComponentDefinition;

inline constexpr int kComponentButtonCount = 20;
inline constexpr int kComponentGlyphRows = 15;
inline constexpr int kComponentGlyphColumns = 16;
inline constexpr int kFirstComponentButton = 14200;
inline constexpr int kFirstComponentMenuCommand = 32000;
inline constexpr int kComponentPaletteCount = 9;
inline constexpr int kLastUsedComponentCommand = 17350;  // 17350 + n: entry n of the list

using ComponentGlyph = std::array<std::int32_t, kComponentGlyphRows>;

struct ComponentButtonState {
  std::array<ComponentGlyph, kComponentButtonCount> glyphs{};
  std::array<std::string, kComponentButtonCount> names;
  // The command of the component bound to each button (0: none), set by
  // MapComponentButtons.
  std::array<int, kComponentButtonCount> targets{};
  std::array<std::string, kComponentPaletteCount> paletteNames;
};
ComponentButtonState& ComponentButtons();

// The default glyphs and names ("Ground", "Resistor" ... for buttons 1 to 14, the rest
// empty and blank).
void ResetComponentButtonsToDefault();
// "Analog", "Analog Models", "Digital", "Digital ICs", "Palette 5" ... "Palette 9".
void ResetPaletteNames();

// The settings' defaults: default glyphs and names, palette names, no last used
// components.
void ResetComponentButtonSettings();

// Every loaded component in menu order (library by library, a group's sub-groups before
// its own components); the n-th (from 0) has the Component menu command 32000 + n.
std::vector<const ComponentDefinition*> ComponentsInMenuOrder();
const ComponentDefinition* ComponentOfMenuCommand(int command);
// The menu command of the first component of that name (case ignored), 0 when none.
int MenuCommandOfComponent(std::string_view name);

// Binds each button to the component of its name in the loaded libraries; a button whose
// name finds none gets target 0 and is hidden in the main button list.
void MapComponentButtons();
// The command 14200 + i of the shown button bound to that name, -1 when none.
int FindComponentButton(std::string_view name);

// The components placed most recently (10 slots, keys "COMPONENT_").
HistoryList& LastUsedComponents();

// The component Component mode places when the program starts: the most recently placed
// one, else "RESISTOR", else the first component of the loaded libraries (null when none
// is loaded); it also becomes the one to place (PlacementComponent).
const ComponentDefinition* InitPlacementComponent();
// The label of a last used component command 17350..17359 (the name, a colon and the
// memo); false when the entry names no loaded component.
bool LastUsedComponentLabel(int command, std::string& label);

// The sections "Tool Bitmaps", "Component Palette" and "Last Used Components".
void InstallComponentButtonSections();

}  // namespace qv
