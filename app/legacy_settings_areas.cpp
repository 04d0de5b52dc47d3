#include "app/legacy_settings_areas.h"

#include <array>
#include <vector>

#include "core/state_registry.h"

namespace qv {
namespace {

struct LegacyAreas {
  LegacyPreferenceFormats formats;
  std::vector<LegacyStyleFont> fonts;
  int options = 0;
  std::array<std::string, 5> headers;
};
LegacyAreas g_legacy;
void ResetLegacy() { g_legacy = LegacyAreas{}; }
const bool g_registered = RegisterStateReset(&ResetLegacy);

}  // namespace

LegacyPreferenceFormats& LegacyFormats() {
  (void)g_registered;
  return g_legacy.formats;
}
int LegacyStyleFontCount() { return static_cast<int>(g_legacy.fonts.size()); }
LegacyStyleFont LegacyStyleFontAt(int index) { return g_legacy.fonts[static_cast<std::size_t>(index)]; }
void SetLegacyStyleFont(int index, const LegacyStyleFont& font) {
  if (index >= static_cast<int>(g_legacy.fonts.size())) g_legacy.fonts.resize(static_cast<std::size_t>(index) + 1);
  g_legacy.fonts[static_cast<std::size_t>(index)] = font;
}
int LegacyOperationalOptions() { return g_legacy.options; }
void ApplyOperationalOptions(int word) { g_legacy.options = word; }
std::string LegacyHeaderText(int index) { return index < 5 ? g_legacy.headers[static_cast<std::size_t>(index)] : ""; }
void SetLegacyHeaderText(int index, const std::string& text) {
  if (index < 5) g_legacy.headers[static_cast<std::size_t>(index)] = text;
}

}  // namespace qv
