/*
 * Copies the schematic defaults to and from the preference entries, in both directions through one
 * list of links, so an entry added to that list is stored and loaded alike. The two sides have
 * different defaults of their own, so "unchanged" is translated rather than copied: a value equal
 * to one side's default becomes the other side's default. Both functions work on the state in
 * memory, and a default-constructed SchematicStyles supplies the drawing's built-in values.
 */
#include "app/schematic_style_preferences.h"

#include <functional>

#include "app/preferences.h"
#include "editor/circuit_properties.h"

namespace qv {
namespace {

// One schematic default and the display-style entry that keeps it: a whole font, or only
// the colour of the entry.
struct StyleLink {
  int entry;
  std::function<FontSpec*(SchematicStyles&)> font;
  std::function<std::uint8_t*(SchematicStyles&)> colour;
  std::function<int*(SchematicStyles&)> wideColour;
};

// The entry numbers index the preferences' displayStyles, so they must stay in step with that
// table. Entries 5 and 20 have no link here and are left alone by both directions.
std::vector<StyleLink> StyleLinks() {
  auto font = [](int entry, FontSpec SchematicStyles::*member) {
    return StyleLink{entry, [member](SchematicStyles& s) { return &(s.*member); }, nullptr, nullptr};
  };
  auto colour = [](int entry, std::uint8_t SchematicStyles::*member) {
    return StyleLink{entry, nullptr, [member](SchematicStyles& s) { return &(s.*member); }, nullptr};
  };
  auto wide = [](int entry, int SchematicStyles::*member) {
    return StyleLink{entry, nullptr, nullptr, [member](SchematicStyles& s) { return &(s.*member); }};
  };
  std::vector<StyleLink> links = {
      colour(1, &SchematicStyles::backgroundColor),       colour(2, &SchematicStyles::selectColor),
      colour(3, &SchematicStyles::blockSelectColor),      colour(4, &SchematicStyles::selectBoxColor),
      colour(6, &SchematicStyles::componentColor),        colour(7, &SchematicStyles::wireColor),
      font(8, &SchematicStyles::nodeNumberFont),          font(9, &SchematicStyles::pinConnectionFont),
      colour(10, &SchematicStyles::nodeVoltageColor),     colour(11, &SchematicStyles::dynamicAcVoltageColor),
      font(12, &SchematicStyles::gridTextFont),           font(13, &SchematicStyles::textPageFont),
      colour(14, &SchematicStyles::digitalPathColor),     font(15, &SchematicStyles::attributeFont),
      wide(16, &SchematicStyles::commentColor),           wide(17, &SchematicStyles::textBackgroundColor),
      font(18, &SchematicStyles::titleBlockFont),         font(19, &SchematicStyles::textBannerFont),
      font(21, &SchematicStyles::currentFont),            font(22, &SchematicStyles::powerConditionFont)};
  // The six digital colours take entries 23 to 28. The index is captured by value, since the
  // accessor runs after the loop has ended.
  for (int i = 0; i < 6; ++i)
    links.push_back(StyleLink{23 + i, nullptr, [i](SchematicStyles& s) { return &s.digitalColors[i]; }, nullptr});
  return links;
}

// The graphic-object defaults of a schematic styles record, as the preferences keep them.
DefaultGraphicObject ObjectDefaultsOf(const SchematicStyles& s) {
  DefaultGraphicObject object;
  object.style = s.defaultObject;
  object.font = s.defaultObjectFont;
  object.applyBorderToText = s.applyBorderToText;
  object.applyFillToText = s.applyFillToText;
  return object;
}

void SetObjectDefaults(SchematicStyles& s, const DefaultGraphicObject& object) {
  s.defaultObject = object.style;
  s.defaultObjectFont = object.font;
  s.applyBorderToText = object.applyBorderToText;
  s.applyFillToText = object.applyFillToText;
}

}  // namespace

// For example, with a built-in colour of 1 and an entry default of 7, a schematic default of 4 is
// stored as 4, while 1 is stored as 7. TakeSchematicDefaultsFromPreferences turns that 7 back into
// 1.
void StoreSchematicDefaultsInPreferences() {
  PreferenceState& p = Preferences();
  SchematicStyles& defaults = SchematicStyleDefaults();
  SchematicStyles builtIn;
  for (const StyleLink& link : StyleLinks()) {
    FontSpec& entry = p.displayStyles[static_cast<std::size_t>(link.entry)];
    const FontSpec unchanged = DefaultDisplayStyle(link.entry);
    if (link.font) {
      const FontSpec value = *link.font(defaults);
      // A font link replaces the whole entry, colour included, and compares it as a whole.
      entry = value == *link.font(builtIn) ? unchanged : value;
      continue;
    }
    const int value = link.colour ? *link.colour(defaults) : *link.wideColour(defaults);
    const int original = link.colour ? *link.colour(builtIn) : *link.wideColour(builtIn);
    // A colour link writes just the colour; the entry's other font fields stay as they are.
    entry.colour = static_cast<std::uint8_t>(value == original ? unchanged.colour : value);
  }
  // The graphic-object defaults go as one group, the same way.
  const DefaultGraphicObject object = ObjectDefaultsOf(defaults);
  // One changed member stores the entire group, because the comparison covers style, font and both
  // flags together.
  p.defaultObject = object == ObjectDefaultsOf(builtIn) ? DefaultObjectPreference() : object;
  p.userGrid = DefaultUserGrid();
}

// Each linked default is assigned in either case, so values from an earlier load do not linger
// when an entry is back at its own default.
void TakeSchematicDefaultsFromPreferences() {
  const PreferenceState& p = Preferences();
  SchematicStyles& defaults = SchematicStyleDefaults();
  SchematicStyles builtIn;
  for (const StyleLink& link : StyleLinks()) {
    const FontSpec& entry = p.displayStyles[static_cast<std::size_t>(link.entry)];
    const FontSpec unchanged = DefaultDisplayStyle(link.entry);
    if (link.font) {
      *link.font(defaults) = entry == unchanged ? *link.font(builtIn) : entry;
    } else if (link.colour) {
      *link.colour(defaults) = entry.colour == unchanged.colour ? *link.colour(builtIn) : entry.colour;
    } else {
      *link.wideColour(defaults) = entry.colour == unchanged.colour ? *link.wideColour(builtIn) : entry.colour;
    }
  }
  SetObjectDefaults(defaults, p.defaultObject == DefaultObjectPreference() ? ObjectDefaultsOf(builtIn) : p.defaultObject);
  // The grid interval has no "unchanged" translation. It is clamped on the way in, since a loaded
  // preference may lie outside the permitted range.
  DefaultUserGrid() = ClampUserGrid(p.userGrid);
}

}  // namespace qv
