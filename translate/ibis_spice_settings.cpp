// The IBIS translation's lasting values (see ibis_spice_settings.h).
#include "translate/ibis_spice_settings.h"

#include "core/settings_table.h"
#include "core/state_registry.h"

namespace qv::ibis {
namespace {

// Keeps one process-wide settings object, which a registered function puts back to its defaults,
// and exchanges its two paths with a settings section.
constexpr std::size_t kPathLimit = 260;

IbisTranslationSettings g_settings;
void Reset() { g_settings = IbisTranslationSettings{}; }
const bool g_registered = RegisterStateReset(&Reset);

}  // namespace

IbisTranslationSettings& IbisTranslation() {
  (void)g_registered;
  return g_settings;
}

MessageId SerializeIbisSettings(SectionFile& file) {
  SettingsItem rows[] = {
      {"Input File", 0, &g_settings.inputPath, kSetText},
      {"Output File", 0, &g_settings.outputPath, kSetText},
  };
  const MessageId result = file.SerializeSettingsSection(nullptr, rows, 2);
  // The cut follows the section call and ignores its result, so the stored paths stay within the
  // limit even when the call fails.
  if (g_settings.inputPath.size() > kPathLimit) g_settings.inputPath.resize(kPathLimit);
  if (g_settings.outputPath.size() > kPathLimit) g_settings.outputPath.resize(kPathLimit);
  return result;
}

}  // namespace qv::ibis
