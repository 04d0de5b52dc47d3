#include "core/report_message.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/last_error.h"
#include "core/message_record.h"
#include "core/string_table.h"
#include "core/ui_services.h"

namespace qv {

void LoadStringRaw(char* buffer, int id, std::size_t size) {
  if (size == 0) return;
  const char* text = FindStringText(id);
  std::snprintf(buffer, size, "%s", text ? text : "");
}

void LoadStringText(char* buffer, int id, std::size_t size) {
  LoadStringRaw(buffer, id, size);
  if (size > 2 && buffer[0] == '%' && (buffer[1] == 'E' || buffer[1] == 'W')) buffer[0] = '#';
}

const char* LoadStringShared(int id) {
  static char g_stringBuffer[200];
  LoadStringText(g_stringBuffer, id, sizeof g_stringBuffer);
  return g_stringBuffer;
}

// First version: letters E (id) and F (format); the full letter set, rows, captions and
// routing to report files build on this.
int ReportMessage(const char* letters, ...) {
  va_list args;
  va_start(args, letters);
  MessageRecord record;
  const char* format = nullptr;
  for (const char* l = letters; l && *l; ++l) {
    if (*l == 'E') record.messageId = va_arg(args, int);
    else if (*l == 'F') format = va_arg(args, const char*);
  }
  if (!format && (record.messageId == -1 || IsSilentMessage(record.messageId))) {
    va_end(args);
    return 0;
  }
  char text[kMessageTextMax + 1];
  std::string loaded;
  if (!format) {
    const char* row = FindStringText(record.messageId);
    loaded = row ? row : "Unknown error " + std::to_string(record.messageId);
    record.kind = loaded.rfind("%E", 0) == 0 ? "Error" : loaded.rfind("%W", 0) == 0 ? "Warning" : "";
    if (!record.kind.empty()) loaded.erase(0, 2);
    format = loaded.c_str();
  }
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  record.formatted = record.text = text;
  record.caption = record.kind.empty() ? FindStringText(kMsgProductName) : "QV8 " + record.kind;
  record.style = record.kind.rfind("E", 0) == 0 ? 0x10 : 0x1030;
  return Ui().ShowMessageBox(record);
}

}  // namespace qv
