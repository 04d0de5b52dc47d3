#pragma once
// One message on its way to the user: filled by ReportMessage, delivered by RouteMessage
// to a report file or, through UiServices, to the message box.
#include <array>
#include <string>

namespace qv {

inline constexpr int kMessageTextMax = 1370;   // characters of the final text
inline constexpr int kMessageCaptionMax = 29;
inline constexpr int kMessageRowsMax = 19;     // rows ever filled
inline constexpr int kMessageRowValueMax = 60; // characters of a row value inside the text
inline constexpr int kMessageFileNameMax = 260;

struct MessageRow {
  std::string label;
  std::string value;
};

struct MessageRecord {
  std::string text;         // final text shown
  std::string formatted;    // text after printf formatting, before rows are appended
  std::string caption;
  std::string fileName;     // path taken from a view or frame argument
  int style = 0;            // low 4 bits button set, bits 4-7 icon (message-box style values)
  int beep = 0;             // sound type, 0 for none
  int messageId = -1;
  int line = -1;            // text-line index of the current circuit's line table
  int offsetX = 0;          // position from the screen centre, percent of half the screen
  int offsetY = 0;
  void* owner = nullptr;    // window that owns the box (opaque to the engine)
  int* keepWarning = nullptr;  // "Don't warn me anymore." check box target, when given
  std::array<MessageRow, 20> rows{};
  int rowCount = 0;
  std::string partName;     // scoped part name of the "Part:" row
  bool separateRows = false;  // rows shown in the box's own list instead of in the text
  std::string kind;         // "Error" or "Warning"
  bool autoClose = false;
};

// Style bits choosing the default button (the focused one, and the answer of a program
// without windows): the second or third button instead of the first. Questions that would
// start unbounded work make their safe answer, No, the default.
inline constexpr int kStyleDefaultSecond = 0x100;
inline constexpr int kStyleDefaultThird = 0x200;
// Yes/No with No as the default.
inline constexpr int kStyleYesNoDefaultNo = 4 | kStyleDefaultSecond;

// Button ids returned by the message box.
enum MessageButton : int {
  kButtonNone = 0,
  kButtonOk = 1,
  kButtonCancel = 2,
  kButtonAbort = 3,
  kButtonRetry = 4,
  kButtonIgnore = 5,
  kButtonYes = 6,
  kButtonNo = 7,
  kButtonYesToAll = 32,
  kButtonNoToAll = 33,
};

}  // namespace qv
