#include "app/att_settings_section.h"

#include <string>
#include <vector>

#include "core/settings_table.h"
#include "editor/source_waveform_tabs.h"

namespace qv {

MessageId AttSettingsSectionHandler(SettingsFile& file) {
  // Pulse to Gaussian (not None, not Define), slots 1 to 5 (slot 0 is the page's Default).
  constexpr int kFirstTab = kSourceTabPulse, kLastTab = kSourceTabDefine - 1;
  constexpr int kKeys = 2 * (kLastTab - kFirstTab + 1) * (kSourcePresetSlots - 1) * 2;
  std::vector<std::string> keys;
  keys.reserve(kKeys);  // the items point into the keys: no reallocation
  std::vector<SettingsItem> items;
  for (int kind = 0; kind < 2; ++kind)
    for (int tab = kFirstTab; tab <= kLastTab; ++tab)
      for (int slot = 1; slot < kSourcePresetSlots; ++slot) {
        SourcePreset& preset = SourcePresetSlot(kind, tab, slot);
        // Writing keeps only the texts that are not empty; reading offers every key.
        if (!file.Writing() || !preset.name.empty()) {
          keys.push_back(SourcePresetNameKey(kind, tab, slot));
          items.push_back(SettingsItem{keys.back().c_str(), 0, &preset.name, kSetText});
        }
        if (!file.Writing() || !preset.setting.empty()) {
          keys.push_back(SourcePresetSettingKey(kind, tab, slot));
          items.push_back(SettingsItem{keys.back().c_str(), 0, &preset.setting, kSetText});
        }
      }
  return file.SerializeSettingsSection(nullptr, items.data(), static_cast<int>(items.size()));
}

}  // namespace qv
