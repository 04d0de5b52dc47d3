/*
 * Turns a message id or a format into a finished record and sends it to a message box, a report or
 * another output. ReportMessageV reads a string of letters, each naming the arguments to take, and
 * fills the record; BuildMessageText then adds text, caption, style and subject rows, and
 * RouteMessage picks the destination. Texts may draw on the stored last-error state, which must
 * therefore be set before the report. Window, part and statement details come through hooks that
 * may be unset, so each is tested before it is called.
 */
#include "core/report_message.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/last_error.h"
#include "core/message_hooks.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "core/ui_services.h"

namespace qv {
namespace {

MessageState g_messageState;
void ResetMessageState() { g_messageState = MessageState{}; }
const bool g_registered = RegisterStateReset(&ResetMessageState);

// Neither the hooks nor the destinations are touched by ResetMessageState, so they outlive a state
// reset.
MessageContextHooks g_hooks;
MessageDestinations g_destinations;

constexpr MessageId kMsgMissingFileName = 264;
constexpr MessageId kMsgNoSuchFile = kMsgErrnoBase + ENOENT;       // 15952
constexpr MessageId kMsgAccessDenied = kMsgErrnoBase + EACCES;     // 15963
constexpr MessageId kMsgTooManyOpenFiles = kMsgErrnoBase + EMFILE; // 15974

// Ids whose text is a format with up to two %s for the two last-error texts.
bool IsTwoSubjectId(MessageId id) {
  switch (id) {
    case 15003: case 15007: case 15008: case 15009: case 15027: case 15028: case 15029:
    case 15047: case 15050:
      return true;
    default:
      return id >= 15015 && id <= 15023;
  }
}

std::string Cut(std::string text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

// Works on a copy of args, so the caller's list stays at the same argument. Longer text is cut to
// kMessageTextMax, and a formatting error gives an empty string.
std::string FormatV(const char* format, va_list args) {
  char buffer[kMessageTextMax + 1];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  return n < 0 ? std::string() : std::string(buffer);
}

// Strips the %E/%W (or #E/#W) prefix and returns the kind it names.
const char* TakeKindPrefix(std::string& text) {
  if (text.size() >= 2 && (text[0] == '%' || text[0] == '#')) {
    if (text[1] == 'E') {
      text.erase(0, 2);
      return "Error";
    }
    if (text[1] == 'W') {
      text.erase(0, 2);
      return "Warning";
    }
  }
  return nullptr;
}

// The display text of an id. `isFormat` tells whether the text still is a printf format
// for the caller's arguments: texts that already carry outside subjects (file names, the
// stored last-error text) are never used as formats, so a '%' in a file name is shown as
// it is.
const char* LoadMessageText(std::string& text, MessageId& id, bool& isFormat) {
  LastErrorState& last = LastError();
  const char* kind = nullptr;
  isFormat = false;
  if (id == kMsgLastError || id == kMsgLastMathError) {
    // Taking the stored error empties it, so asking a second time gives an empty text. The
    // caller's id becomes the stored one.
    text = last.g_lastErrorText;
    last.g_lastErrorText.clear();
    id = last.g_lastErrorId;
    last.g_lastErrorId = 0;
  } else if (id > kMsgErrnoBase && id < kMsgErrnoBase + kErrnoCount) {
    text = std::strerror(id - kMsgErrnoBase);
    // These three read as the system's text followed by the stored last-error text, normally a
    // file name. That text is not cleared here.
    if (id == kMsgNoSuchFile || id == kMsgAccessDenied || id == kMsgTooManyOpenFiles)
      text += " " + last.g_lastErrorText;
    kind = "Error";
  } else if (IsTwoSubjectId(id)) {
    char format[kMessageTextMax + 1];
    // The loaded text is itself the format below, so its prefix must arrive as #E or #W: a %E
    // would consume one of the two string arguments as a double.
    LoadStringText(format, id, sizeof format);
    char buffer[kMessageTextMax + 1];
    std::snprintf(buffer, sizeof buffer, format, last.g_lastErrorText.c_str(),
                  last.g_lastErrorText2.c_str());
    text = buffer;
    last.g_lastErrorText.clear();
    last.g_lastErrorText2.clear();
  } else {
    const char* row = FindStringText(id);
    text = row ? row : "";
    isFormat = true;
  }
  // A prefix in the text overrides the "Error" set for errno ids.
  if (const char* prefixKind = TakeKindPrefix(text)) kind = prefixKind;
  return kind;
}

// Null label or value becomes an empty string. A full record drops the row and returns false,
// which callers use to leave separateRows unchanged.
bool AddRow(MessageRecord& record, const char* label, const char* value) {
  if (record.rowCount >= kMessageRowsMax) return false;
  record.rows[static_cast<std::size_t>(record.rowCount)] = {label ? label : "",
                                                            value ? value : ""};
  ++record.rowCount;
  return true;
}

// The label must match exactly, the value without regard to case, so one file spelt in two ways
// gets one row.
bool HasRow(const MessageRecord& record, const char* label, const std::string& value) {
  for (int i = 0; i < record.rowCount; ++i) {
    const MessageRow& row = record.rows[static_cast<std::size_t>(i)];
    if (row.label == label && EqualNoCase(row.value, value)) return true;
  }
  return false;
}

bool AnyReportOpen() {
  return g_destinations.batchReport.Active() || g_destinations.sensitivityLog.Active() ||
         g_destinations.modelLimitsReport.Active();
}

// The text without its "File:" rows, for the sensitivity log.
std::string WithoutFileRows(const std::string& text) {
  // Copies line by line: "A\nFile:\tx\nB" becomes "A\nB". The loop condition is <= so that the
  // last line, which has no line feed, is handled too; end + 1 then passes the size and ends the
  // loop.
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.rfind("File:\t", 0) != 0) {
      if (!out.empty()) out += '\n';
      out.append(line);
    }
    start = end + 1;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Puts a tab before each line: "a\nb" becomes "\ta\n\tb".
std::string IndentLines(const std::string& text) {
  std::string out = "\t";
  for (char c : text) {
    out += c;
    if (c == '\n') out += '\t';
  }
  return out;
}

}  // namespace

MessageContextHooks& MessageHooks() { return g_hooks; }
MessageDestinations& MessageDestinationHooks() { return g_destinations; }
MessageState& MessageGlobals() {
  (void)g_registered;
  return g_messageState;
}

void LoadStringRaw(char* buffer, int id, std::size_t size) {
  if (size == 0) return;
  const char* text = FindStringText(id);
  // The text goes through "%s" so that its own percent signs are copied and not interpreted. An
  // unknown id gives an empty string.
  std::snprintf(buffer, size, "%s", text ? text : "");
}

void LoadStringText(char* buffer, int id, std::size_t size) {
  LoadStringRaw(buffer, id, size);
  // Lets callers use the text as a printf format without the prefix being read as a conversion.
  if (size > 2 && buffer[0] == '%' && (buffer[1] == 'E' || buffer[1] == 'W')) buffer[0] = '#';
}

// The buffer is shared: the next call overwrites the text, so copy it if it must last. Texts are
// cut to 199 characters.
const char* LoadStringShared(int id) {
  static char g_stringBuffer[200];
  LoadStringText(g_stringBuffer, id, sizeof g_stringBuffer);
  return g_stringBuffer;
}

// May change id and use up the stored last-error text, as LoadMessageText does. An ordinary text
// is returned with its printf conversions unfilled.
const char* GetMessageText(char* buffer, std::size_t size, MessageId& id) {
  std::string text;
  bool isFormat = false;
  const char* kind = LoadMessageText(text, id, isFormat);
  if (size > 0) CopyTextN(buffer, text.c_str(), size);
  return kind;
}

void BuildMessageText(MessageRecord& record, MessageId id, const void* part,
                      const void* statement, const char* text, int line, va_list args) {
  // An open report takes the text alone, so the rows must be folded into it further down.
  if (AnyReportOpen()) record.separateRows = false;

  // Scope and file of the line in the current circuit's line table.
  std::string scope, lineFile;
  const bool haveLine =
      line >= 0 && g_hooks.lineScopeAndFile && g_hooks.lineScopeAndFile(line, scope, lineFile);

  // An owner chosen by the caller stays; otherwise the active window is tried first, then the main
  // window.
  if (!record.owner) {
    if (g_hooks.activeWindow) record.owner = g_hooks.activeWindow();
    if (!record.owner && g_hooks.mainWindow) record.owner = g_hooks.mainWindow();
  }

  // Text already formatted by the caller wins over the id, whose text and kind are then not looked
  // up.
  if (!record.text.empty()) {
    record.formatted = record.text;
  } else if (id != -1) {
    std::string loaded;
    bool isFormat = false;
    // A copy, because LoadMessageText may replace the id while the "Unknown error" text needs the
    // one that was asked for.
    MessageId shownId = id;
    const char* kind = LoadMessageText(loaded, shownId, isFormat);
    if (loaded.empty()) {
      loaded = "Unknown error " + std::to_string(id);
      kind = nullptr;
      record.kind = loaded;  // the caption then names the unknown id
      isFormat = false;
    }
    record.formatted = isFormat ? FormatV(loaded.c_str(), args) : Cut(loaded, kMessageTextMax);
    if (kind) record.kind = kind;
  }
  if (!record.kind.empty()) {
    record.caption = Cut("QV8 " + record.kind, kMessageCaptionMax);
    // Only the first letter decides. "Error" gives 0x10; "Warning" gives 0x1030, and so does a
    // kind such as "Unknown error 9999".
    record.style = record.kind[0] == 'E' ? 0x10 : 0x1030;
  }
  record.beep = (record.style & 0x10) ? 0x10 : (record.style & 0x20) ? 0x30 : 0;

  // Subject rows.
  std::string partName;
  int partLine = -1;
  const bool partNamed = part && g_hooks.partNameAndLine &&
                         g_hooks.partNameAndLine(part, partName, partLine);
  // A named part takes precedence over the text row. The scope comes from the line table: scope
  // "X1" and part "R5" give "X1.R5".
  if (partNamed) {
    record.text = record.formatted;
    if (haveLine && !scope.empty()) record.partName = scope + "." + partName;
    else record.partName = partName;
    AddRow(record, "Part:", record.partName.c_str());
  } else if (text && *text) {
    record.text = record.formatted;
    AddRow(record, "Text:", text);
  } else {
    // The added line feed leaves a blank line between the message and its first row.
    record.text = record.formatted + "\n";
  }
  std::string statementText, statementFile;
  int statementLine = -1;
  if (statement && g_hooks.statementFields)
    g_hooks.statementFields(statement, statementText, statementFile, statementLine);
  // The statement's own file is the most exact source, then the file of the line, then the one
  // taken from the window. HasRow keeps out a File row that the caller has already added.
  std::string file = !statementFile.empty() ? statementFile
                     : !lineFile.empty()    ? lineFile
                                            : record.fileName;
  if (!file.empty() && !HasRow(record, "File:", file)) AddRow(record, "File:", file.c_str());

  // Folds each row into the text as label, tab and value, shortening long values with "...". The
  // row count is then zeroed so that the rows are not shown twice.
  if (!record.separateRows) {
    for (int i = 0; i < record.rowCount; ++i) {
      const MessageRow& row = record.rows[static_cast<std::size_t>(i)];
      const bool cut = row.value.size() > static_cast<std::size_t>(kMessageRowValueMax);
      record.text += "\n" + row.label + "\t" + row.value.substr(0, kMessageRowValueMax) +
                     (cut ? "..." : "");
    }
    record.rowCount = 0;
  }
  // The line feed after the text only separates it from rows that follow; a text that
  // ends with it would leave blank lines in report files.
  if (!record.text.empty() && record.text.back() == '\n') record.text.pop_back();
  // Cut again, because the rows may have pushed the text past the limit.
  record.text = Cut(record.text, kMessageTextMax);
}

// The sensitivity log receives a copy in addition to the normal destination. After it exactly one
// branch runs, in the order calculator, numeric output, case worker, direct delivery. The first
// two return 0, as no button was pressed.
int RouteMessage(MessageRecord& record) {
  int result = 0;
  if (g_destinations.sensitivityLog.Active()) {
    MessageRecord copy = record;
    copy.text = WithoutFileRows(record.text);
    g_destinations.sensitivityLog.write(copy);
  }
  if (g_destinations.calculatorResult.Active()) {
    g_destinations.calculatorResult.write(record);
  } else if (g_destinations.numericOutput.Active()) {
    g_destinations.numericOutput.write(record);
  } else if (g_destinations.caseWorker.Active()) {
    // A worker process has no user: the record goes back to the run's own process, which
    // delivers it in case order; the box's default answer stands meanwhile.
    g_destinations.caseWorker.write(record);
    result = DefaultButtonForStyle(record.style);
  } else {
    result = DeliverMessageRecord(record);
  }
  record.partName.clear();
  return result;
}

// An open report replaces the message box, and the model limits report comes before the batch
// report. Only the box yields an answer; reports return 0. Indenting is done on a copy, so the
// caller's record keeps its text.
int DeliverMessageRecord(MessageRecord& record) {
  int result = 0;
  if (g_destinations.modelLimitsReport.Active()) {
    MessageRecord copy = record;
    copy.text = IndentLines(record.text);
    g_destinations.modelLimitsReport.write(copy);
  } else if (g_destinations.batchReport.Active()) {
    g_destinations.batchReport.write(record);
  } else {
    if (g_hooks.soundEnabled && !g_hooks.soundEnabled()) record.beep = 0;
    result = Ui().ShowMessageBox(record);
  }
  return result;
}

// Without force this acts only while an analysis is active. The location is recorded before the
// source is shown.
void GoToErrorSource(const void* part, const void* statement, int force) {
  if (!part && !statement) return;
  if (!force && !(g_hooks.analysisActive && g_hooks.analysisActive())) return;
  if (g_hooks.recordErrorLocation) g_hooks.recordErrorLocation(part, statement);
  Ui().ShowErrorSource(part, statement);
}

// Each letter takes its arguments from args in the order of the string, so letters and arguments
// must agree in order and type: "PE" needs an owner pointer, then an int id. Arguments for the
// printf conversions follow those of all letters, because formatting waits until the loop is done.
int ReportMessageV(const char* letters, va_list args) {
  MessageRecord record;
  const char* format = nullptr;
  const void* part = nullptr;
  const void* statement = nullptr;
  const char* text = nullptr;
  // Declared outside the loop because text keeps pointing into it until BuildMessageText has run.
  std::string statementText;
  const char* caption = nullptr;
  void* view = nullptr;
  bool styleGiven = false, rowsIntoText = false, autoClose = false;
  int style = 0;

  for (const char* l = letters; l && *l; ++l) {
    switch (*l) {
      case 'E': record.messageId = va_arg(args, int); break;
      case 'F': format = va_arg(args, const char*); break;
      case 'P': record.owner = va_arg(args, void*); break;
      case 'D': record.owner = va_arg(args, void*); break;
      case 'A':
        if (g_hooks.activeWindow) record.owner = g_hooks.activeWindow();
        break;
      case 'd':
        view = va_arg(args, void*);
        record.owner = view;
        if (view && g_hooks.viewFilePath)
          record.fileName = Cut(g_hooks.viewFilePath(view), kMessageFileNameMax);
        break;
      case 'p': {
        void* frame = va_arg(args, void*);
        record.owner = frame;
        if (frame && g_hooks.frameFilePath)
          record.fileName = Cut(g_hooks.frameFilePath(frame), kMessageFileNameMax);
        break;
      }
      case 'N': {
        part = va_arg(args, const void*);
        std::string name;
        int line = -1;
        // Only the line is used here; BuildMessageText asks for the name again. N, T and L write
        // the same field, so the last of them to set it wins.
        if (part && g_hooks.partNameAndLine && g_hooks.partNameAndLine(part, name, line))
          record.line = line;
        break;
      }
      case 'T': {
        statement = va_arg(args, const void*);
        if (statement && g_hooks.statementFields) {
          std::string file;
          int line = -1;
          g_hooks.statementFields(statement, statementText, file, line);
          record.line = line;
          text = statementText.c_str();
        }
        break;
      }
      case 'L': record.line = va_arg(args, int); break;
      case 't': text = va_arg(args, const char*); break;
      case 'B': caption = va_arg(args, const char*); break;
      case 's': {
        int kind = va_arg(args, int);
        if (kind == 'E') record.kind = "Error";
        else if (kind == 'W') record.kind = "Warning";
        break;
      }
      case 'S':
        style = va_arg(args, int);
        styleGiven = true;
        break;
      case 'C': record.keepWarning = va_arg(args, int*); break;
      case 'O':
        record.offsetX = va_arg(args, int);
        record.offsetY = va_arg(args, int);
        break;
      case 'M': {
        const char* label = va_arg(args, const char*);
        const char* value = va_arg(args, const char*);
        // A row with both label and value empty is ignored. A stored one switches to separate
        // rows, unless the letter n occurs anywhere in the string.
        if (((label && *label) || (value && *value)) && AddRow(record, label, value))
          record.separateRows = true;
        break;
      }
      case 'm': {
        const char* label = va_arg(args, const char*);
        if (label && *label && AddRow(record, label, "")) record.separateRows = true;
        break;
      }
      case 'l': {
        // The array ends with a null pointer. Empty strings are skipped, and reading stops once
        // the record has 17 rows.
        const char* const* rows = va_arg(args, const char* const*);
        for (; rows && *rows && record.rowCount < 17; ++rows)
          if (**rows && AddRow(record, *rows, "")) record.separateRows = true;
        break;
      }
      case 'n': rowsIntoText = true; break;
      case 'w': autoClose = true; break;
      default: break;  // unknown letters consume nothing
    }
  }
  if (rowsIntoText) record.separateRows = false;
  record.autoClose = autoClose;

  // The early returns come before any text is loaded, so a message dropped here leaves the stored
  // last-error text in place and activates no window.
  if (IsSilentMessage(record.messageId)) return 0;
  if (record.messageId == -1 && !format) return 0;  // nothing to show
  if (autoClose && g_hooks.autoCloseDelay && g_hooks.autoCloseDelay() <= 0) return 0;
  if (view && g_hooks.activateViewFrame) g_hooks.activateViewFrame(view);
  // By now args stands at the first argument of the format. FormatV works on a copy, so
  // BuildMessageText below starts from the same place.
  if (format) record.text = Cut(FormatV(format, args), kMessageTextMax);

  BuildMessageText(record, record.messageId, part, statement, text, record.line, args);

  // Set after BuildMessageText, which would otherwise overwrite the caller's style with the one
  // for the kind.
  if (styleGiven) record.style = style;
  // When the low three bits are set but none of 0xF0 is, 0x20 is added: 0x04 becomes 0x24, while
  // 0x14 stays.
  if ((record.style & 0xF0) == 0 && (record.style & 0x07) != 0) record.style |= 0x20;
  if (record.caption.empty()) {
    const char* product = FindStringText(kMsgProductName);
    record.caption = product ? product : "";
  }
  if (caption) record.caption = Cut(caption, kMessageCaptionMax);
  // Tested on the final caption, so a caption given by the caller decides too: without the word
  // "Warning" the message is shown even while warnings are suppressed.
  const bool warning = record.caption.find("Warning") != std::string::npos;
  if (warning && g_messageState.g_suppressWarnings) return 0;

  const int result = RouteMessage(record);
  // Every kind but "Warning" leads to the source, even an empty one. The part is preferred, and
  // the statement is passed only when there is no part.
  if (record.kind != "Warning") GoToErrorSource(part, part ? nullptr : statement, 0);
  return result;
}

int ReportMessage(const char* letters, ...) {
  va_list args;
  va_start(args, letters);
  int result = ReportMessageV(letters, args);
  va_end(args);
  return result;
}

// Checks the name, then the folder, then write access, and stops at the first failure. That
// failure has already been reported when its id is returned, so the caller need not report it
// again.
MessageId CheckFileForWrite(void* owner, const char* name) {
  if (!name || !*name) {
    ReportMessage("PE", owner, kMsgMissingFileName);
    return kMsgMissingFileName;
  }
  const std::string folder = GetFileDirectory(name);
  if (!folder.empty()) {
    const MessageId missing = FileExists(folder);
    if (missing != kMsgOk) {
      // Must come before the report, because LoadMessageText appends the stored text to the
      // missing-file and access-denied messages; otherwise the message would carry an older text
      // or none.
      SetLastErrorText(name);
      ReportMessage("PE", owner, missing);
      return missing;
    }
  }
  if (!CanWriteFile(name)) {
    SetLastErrorText(name);
    ReportMessage("PE", owner, kMsgAccessDenied);
    return kMsgAccessDenied;
  }
  return kMsgOk;
}

}  // namespace qv
