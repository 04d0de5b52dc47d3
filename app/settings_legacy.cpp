// The settings file of version 5.3: no sections, a fixed order of values read through the
// keyed file's serialisers. Read for users who bring such a file; written only by tests.
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/global_settings.h"
#include "app/legacy_settings_areas.h"
#include "app/settings_file.h"
#include "core/history_list.h"
#include "core/paths.h"
#include "core/serialize_stream.h"

namespace qv {
namespace {

constexpr int kLineEnd = kSerializeLineEnd;
constexpr int kMaxLegacyCount = 1000;

MessageId SerializeFixedText(SettingsFile& file, std::string& text, std::size_t size) {
  std::string buffer(size, '\0');
  std::snprintf(buffer.data(), size, "%s", text.c_str());
  const MessageId result = file.SerializeText(buffer.data(), size, kLineEnd);
  if (!file.Writing() && result == kMsgOk) text = buffer.c_str();
  return result;
}

// A count, checked before it is used.
bool SerializeCount(SettingsFile& file, int& count) {
  file.SerializeInt(count, kLineEnd);
  return file.error == kMsgOk && count >= 0 && count <= kMaxLegacyCount;
}

}  // namespace

MessageId SerializeLegacySettings(SettingsFile& file) {
  if (file.Writing()) file.Printf("5.30\n");
  SerializeFixedText(file, Paths().userPaths[kPathData], 261);
  if (MessageId result = SerializeLegacyGlobalSettings(file)) return result;
  // Two number formats and a number of the preferences.
  LegacyPreferenceFormats& formats = LegacyFormats();
  SerializeFixedText(file, formats.first, 21);
  SerializeFixedText(file, formats.second, 21);
  file.SerializeInt(formats.number, kLineEnd);

  // The fonts of the text styles.
  int count = file.Writing() ? LegacyStyleFontCount() : 0;
  if (!SerializeCount(file, count)) return file.error ? file.error : kMsgBadFileFormat;
  for (int i = 0; i < count; ++i) {
    LegacyStyleFont font = file.Writing() ? LegacyStyleFontAt(i) : LegacyStyleFont{};
    file.SerializeInt(font.faceIndex, 0);
    file.SerializeByte(font.style, 0);
    file.SerializeByte(font.color, 0);
    SerializeFixedText(file, font.faceName, 71);
    if (!file.Writing() && file.error == kMsgOk) SetLegacyStyleFont(i, font);
  }

  int options = file.Writing() ? LegacyOperationalOptions() : 0;
  file.SerializeInt(options, kLineEnd);
  if (!file.Writing() && file.error == kMsgOk) ApplyOperationalOptions(options);

  // The header and footer texts.
  count = 5;
  if (!SerializeCount(file, count)) return file.error ? file.error : kMsgBadFileFormat;
  for (int i = 0; i < count; ++i) {
    std::string text = file.Writing() ? LegacyHeaderText(i) : std::string();
    file.SerializeLongText(text);
    if (!file.Writing() && file.error == kMsgOk) SetLegacyHeaderText(i, text);
  }

  // Ten records of the tool bars of that version: read and not used.
  count = 10;
  if (!SerializeCount(file, count)) return file.error ? file.error : kMsgBadFileFormat;
  for (int i = 0; i < count; ++i) {
    int a = 0, b = 0;
    long x = 0, y = 0;
    file.SerializeInt(a, 0);
    file.SerializeInt(b, 0);
    file.SerializeIntPair(x, y, kLineEnd);
  }

  file.SerializeInt(App().g_statusBarAtStartup, kLineEnd);

  HistoryList& recent = RecentFileList();
  count = 10;
  if (!SerializeCount(file, count)) return file.error ? file.error : kMsgBadFileFormat;
  if (!file.Writing()) {
    recent.Clear();
    recent.SetSize(10);
  }
  for (int i = 0; i < count; ++i) {
    std::string name = file.Writing() && i < recent.count ? recent.texts[i] : std::string();
    SerializeFixedText(file, name, 261);
    if (!file.Writing() && i < 10 && file.error == kMsgOk) recent.texts[i] = name;
  }
  // The end of the file reads as 15007; what was read stands.
  return file.error == kMsgErrorLoadingFile ? kMsgOk : file.error;
}

}  // namespace qv
