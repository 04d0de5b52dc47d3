/*
 * Loads and saves compiled demo scripts and runs their byte code one instruction per Step. Execute
 * takes an instruction's operands from the code at position, then has DemoActions carry out the
 * effect; jumps and calls name entry keys, which FindDemoEntry turns into offsets. A problem ends
 * the demo in one of two ways: stopRequested lets the following Steps run the stop sequence, while
 * endReached ends it at once without that sequence. The interpreter keeps references to the script
 * and the actions, so both must outlive it, and Start must run before a script is played again.
 */
#include "app/demo_script.h"

#include <algorithm>

#include "core/binary_file.h"

namespace qv {
namespace {
constexpr MessageId kMsgBadFile = 15009;
constexpr MessageId kMsgOutOfMemoryId = 15002;
// A byte code larger than this is no demo script (the lengths are checked before use).
constexpr std::int32_t kMaxCodeBytes = 16 * 1024 * 1024;
constexpr std::int32_t kMaxEntries = 100000;
}  // namespace

// A zero MessageId means success. Once r is set the later reads are skipped, and on failure out is
// left empty, never half filled.
MessageId ReadDemoScriptFile(const std::string& path, DemoScriptFile& out) {
  out = DemoScriptFile{};
  BinaryFile file;
  if (MessageId r = file.OpenRead(path)) return r;
  std::int32_t version = 0;
  MessageId r = file.ReadHeader("DMO", &version);
  const std::int32_t length = r ? 0 : file.ReadInt32();
  // The length is checked against the bytes left before the buffer is resized, so a damaged length
  // cannot cause a huge allocation.
  if (!r && (length < 0 || length > kMaxCodeBytes || length > file.BytesLeft())) r = kMsgBadFile;
  try {
    if (!r) {
      out.code.resize(static_cast<std::size_t>(length));
      if (length) r = file.Read(out.code.data(), out.code.size());
    }
    const std::int32_t entries = r ? 0 : file.ReadInt32();
    // An entry takes 8 bytes, 4 for its key and 4 for its offset, so 3 entries need at least 24
    // bytes. The keys are stored first as one block, then the offsets.
    if (!r && (entries < 0 || entries > kMaxEntries || 8LL * entries > file.BytesLeft())) r = kMsgBadFile;
    for (std::int32_t i = 0; !r && i < entries; ++i) out.keys.push_back(file.ReadInt32());
    for (std::int32_t i = 0; !r && i < entries; ++i) {
      const std::int32_t offset = file.ReadInt32();
      // An offset equal to the length is accepted: a demo that gets there finds no byte to run and
      // begins its stop sequence.
      if (offset < 0 || offset > length) r = kMsgBadFile;
      out.offsets.push_back(offset);
    }
  } catch (const std::bad_alloc&) {
    r = kMsgOutOfMemoryId;
  }
  // ReadInt32 hands back a value and no status, so read errors are picked up here from file.error.
  if (!r) r = file.error;
  file.Close();
  if (r) out = DemoScriptFile{};
  return r;
}

// The one count written is that of the keys, so keys and offsets must have the same length for the
// file to read back.
MessageId WriteDemoScriptFile(const std::string& path, const DemoScriptFile& in) {
  BinaryFile file;
  if (MessageId r = file.OpenWrite(path)) return r;
  file.WriteHeader("DMO", 0x80000);
  file.WriteInt32(static_cast<std::int32_t>(in.code.size()));
  if (!in.code.empty()) file.Write(in.code.data(), in.code.size());
  file.WriteInt32(static_cast<std::int32_t>(in.keys.size()));
  for (std::int32_t key : in.keys) file.WriteInt32(key);
  for (std::int32_t offset : in.offsets) file.WriteInt32(offset);
  const MessageId r = file.error;
  const MessageId closed = file.Close();
  // An error from writing takes precedence over one from closing; a failure that shows up at the
  // close is still reported.
  return r ? r : closed;
}

// With duplicate keys the first one wins. The search stops at the shorter of the two lists.
int FindDemoEntry(const DemoScriptFile& file, int key) {
  for (std::size_t i = 0; i < file.keys.size() && i < file.offsets.size(); ++i)
    if (file.keys[i] == key) return file.offsets[i];
  return -1;
}

// 0x01 holds and 0x81, its negation, does not; 0x05 is neither code, so it does not hold, and 0x85
// does.
bool DemoCondition(std::uint8_t byte) {
  const int code = byte & 0x7f;
  const bool holds = code == 1 || code == 77;
  return (byte & 0x80) ? !holds : holds;
}

void DemoInterpreter::Start(int commandId) {
  const int entry = commandId >= 0 ? FindDemoEntry(file_, commandId) : 0;
  // A command without an entry gives -1, which becomes 0, so the script then runs from its
  // beginning.
  position = std::max(0, entry);
  depth = 0;
  glideStep = 2;
  stopRequested = endReached = false;
  stopStage_ = 0;
}

bool DemoInterpreter::Has(std::size_t bytes) const {
  return position >= 0 && static_cast<std::size_t>(position) + bytes <= file_.code.size();
}

// A read past the end of the byte code ends the demo (its stop sequence follows).
int DemoInterpreter::I16() {
  if (!Has(2)) {
    stopRequested = true;
    position = static_cast<int>(file_.code.size());
    return 0;
  }
  const auto* p = &file_.code[static_cast<std::size_t>(position)];
  position += 2;
  return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

// The same two bytes without the sign: FE FF gives 65534. Command and control ids are read this
// way, since they may exceed 32767.
int DemoInterpreter::U16() { return static_cast<std::uint16_t>(I16()); }

int DemoInterpreter::Byte() {
  if (!Has(1)) {
    stopRequested = true;
    return 0;
  }
  return file_.code[static_cast<std::size_t>(position++)];
}

// Takes characters up to a zero byte, which is consumed but not returned, or until n + 1
// characters are read. Inside a call the text "$1" stands for that call's argument, cut to n - 1
// characters: String(200) yields at most 199 of them.
std::string DemoInterpreter::String(std::size_t n) {
  std::string text;
  while (Has(1) && text.size() < n + 1) {
    const char c = static_cast<char>(file_.code[static_cast<std::size_t>(position++)]);
    if (c == '\0') break;
    text += c;
  }
  if (text == "$1" && depth >= 1) text = arguments_[depth - 1].substr(0, n > 0 ? n - 1 : 0);
  return text;
}

void DemoInterpreter::Jump(int key) {
  const int offset = FindDemoEntry(file_, key);
  if (offset < 0) stopRequested = true;  // a key without an entry: the demo winds down
  else position = offset;
}

// The order of the tests matters: a menu walk in progress gets the step first, even while
// stopping, so that it can let the menu go. A stop requested inside Execute takes effect on the
// next Step.
void DemoInterpreter::Step() {
  if (endReached) return;
  if (actions_.MenuTrackingStep(stopRequested)) return;
  if (stopRequested) {
    StopStage();
    return;
  }
  if (!Has(1)) {
    stopRequested = true;
    StopStage();
    return;
  }
  Execute(Byte());
}

void DemoInterpreter::Button(bool left, bool down) {
  // The held state goes first, so the moves that follow carry the button.
  (left ? leftDown : rightDown) = down;
  actions_.MouseButton(left, down);
}

// Presses the left button where the pointer is, glides to the grid point and lets go.
void DemoInterpreter::Drag(int x, int y) {
  Button(true, true);
  actions_.GlideToGridPoint(x, y);
  Button(true, false);
}

// Winds the demo down over several Steps, so that the windows can react between stages. A stage
// that finds nothing to close falls through to the next, so with no box, dialog or analysis open
// the second call already sets endReached.
void DemoInterpreter::StopStage() {
  switch (stopStage_) {
    case 0:
      actions_.SendEscape();
      actions_.Pause(10);
      actions_.SendEscape();
      actions_.Pause(10);
      actions_.Pause(10);
      stopStage_ = 1;
      return;
    case 1:
      stopStage_ = 2;
      if (actions_.MessageBoxShown()) {
        actions_.CloseActiveWindow();
        actions_.Pause(10);
        return;
      }
      [[fallthrough]];
    case 2:
      stopStage_ = 3;
      if (actions_.DialogCurrent()) {
        actions_.CloseDialog();
        actions_.Pause(10);
        return;
      }
      [[fallthrough]];
    case 3:
      // stopStage_ stays 3 while an analysis is active, so the exit key is sent again on each Step
      // until it is gone.
      if (actions_.AnalysisActive()) {
        actions_.ExitAnalysisKey();
        actions_.Pause(10);
        return;
      }
      stopStage_ = 4;
      [[fallthrough]];
    default: endReached = true;
  }
}

// Instructions carry no length, so a case must consume its operands even when it then does
// nothing, or the next Step would start in the middle of them. Many cases test stopRequested after
// reading, because an operand cut off by the end of the code comes back as 0 and must not be acted
// on.
void DemoInterpreter::Execute(int op) {
  switch (op) {
    // The operand has no effect but must be read to reach the next instruction.
    case 1: I16(); break;
    case 4: actions_.KeyPress(I16()); break;
    case 5: if (!actions_.ActivateCircuitWindow()) stopRequested = true; break;
    case 6: if (!actions_.ActivateAnalysisWindow()) stopRequested = true; break;
    case 12: {
      if (!DemoCondition(static_cast<std::uint8_t>(Byte()))) {
        position += 4;
        break;
      }
      const std::string caption = String(200), text = String(1000);
      const int x = I16(), y = I16();
      actions_.ShowMessage(caption, text, x, y);
      actions_.Pause(10);
      break;
    }
    case 15: {
      const int t = I16();
      if (!stopRequested) actions_.Pause(t);
      break;
    }
    case 22: glideStep = I16(); break;
    case 24: fast = I16() != 0; break;
    case 28:
    case 67:
      if (!actions_.ClickControl(U16())) stopRequested = true;
      break;
    case 18:
    case 25: {
      // Separate initializers run from left to right, which the operand order depends on; as
      // arguments of one call their order would be unspecified. For 18, cell 3 becomes pixel 28,
      // inside the cell's 24 to 31.
      const int x = I16(), y = I16(), t = I16();
      if (stopRequested) break;
      // 18 names a grid cell of the window (8 pixels, aiming at its middle); 25 a fraction.
      const bool ok = op == 18 ? actions_.GlideInDocumentWindow(8 * x + 4, 8 * y + 4, false, glideStep)
                               : actions_.GlideInDocumentWindow(x, y, true, glideStep);
      if (!ok) stopRequested = true;
      else if (t) actions_.Pause(t);
      break;
    }
    case 42:
      // The id is read in the initializer, so it is consumed before stopRequested is tested.
      if (const int id = U16(); !stopRequested && !actions_.MoveToControl(id, glideStep)) stopRequested = true;
      break;
    case 73: {
      const int id = U16();
      if (stopRequested) break;
      // Moves with a fixed step of 100 instead of glideStep, which stays unchanged for later
      // glides.
      if (!actions_.MoveToControl(id, 100)) {
        stopRequested = true;
        break;
      }
      actions_.Pause(5);
      actions_.ClickControl(id);
      actions_.Pause(5);
      break;
    }
    case 33: actions_.EmptyFocusText(); break;
    case 34: actions_.SetFocusText(String(500)); break;
    case 36:
      actions_.MenuCommand(U16());
      actions_.Pause(10);
      break;
    case 39: actions_.CloseActiveWindow(); break;
    case 41: {
      const bool holds = DemoCondition(static_cast<std::uint8_t>(Byte()));
      // The key is read before the condition is used, so that a condition that fails continues
      // right after it.
      const int key = I16();
      if (holds) Jump(key);
      break;
    }
    case 44: {
      const int key = I16();
      const bool hasArgument = Byte() != 0;
      // Read before depth grows, so a "$1" here still means the caller's argument and can be
      // passed on to the next call.
      const std::string argument = hasArgument ? String(200) : std::string();
      // With 30 calls open a further one is skipped and the demo goes on after its operands.
      // Otherwise position, now past the operands, is the place to return to, and the argument is
      // stored at the index String reads as depth - 1.
      if (depth < kMaxDepth) {
        returns_[depth] = position;
        arguments_[depth] = argument;
        ++depth;
        Jump(key);
      }
      break;
    }
    case 45:
      // A return outside a call has nowhere to go and stops the demo.
      if (depth > 0) position = returns_[--depth];
      else stopRequested = true;
      break;
    case 47:
      actions_.PostDialogCommand(U16());
      actions_.Pause(10);
      break;
    case 48: ctrl = true; break;
    case 49: ctrl = false; break;
    case 50: shift = true; break;
    case 51: shift = false; break;
    case 56:
      actions_.PostMainCommand(U16());
      actions_.Pause(10);
      break;
    case 71: alt = true; break;
    case 72: alt = false; break;
    case 74: synchronousDelay = Byte() != 0; break;
    case 100: stopRequested = true; break;
    case 8:
    case 68: {
      // The control already holds the text: the instruction is done. Otherwise it is
      // clicked and the byte after its id runs as the next instruction (34 types the text).
      const int id = U16();
      // For the bytes id, 34, "abc", 0 a control already showing abc leaves position after the
      // zero. Otherwise position comes back here and the next Step runs 34, which reads the same
      // text.
      const int afterId = position;
      Byte();
      const std::string text = String(100);
      std::string shown;
      if (stopRequested) break;
      if (actions_.ControlText(id, shown) && shown == text) break;
      if (!actions_.ClickControlLeft(id)) {
        endReached = true;  // the control is not there: the demo ends at once
        break;
      }
      position = afterId;
      break;
    }
    case 10: {
      const int id = U16();
      // A negative state means there is no such control, which stops the demo; a box that is
      // already checked is left alone, since a click would clear it.
      const int state = actions_.CheckState(id);
      if (state < 0) stopRequested = true;
      else if (state == 0 && !actions_.ClickControlLeft(id)) stopRequested = true;
      break;
    }
    case 11: {
      const int id = U16();
      const int wanted = Byte();
      const int state = actions_.CheckState(id);
      if (state < 0) stopRequested = true;
      else if (state != wanted && !actions_.ClickControlLeft(id)) stopRequested = true;
      break;
    }
    case 27: actions_.ClickToolBarButton(U16()); break;
    case 13:
    case 37: {
      const int x = I16(), y = I16(), t = I16();
      if (stopRequested) break;
      if (!actions_.GlideToGridPoint(x, y)) {
        endReached = true;  // no schematic to point at: the demo ends at once
        break;
      }
      if (op == 37) {
        actions_.Pause(5);
        // Goes to actions_ directly and not through Button, so leftDown keeps its value during
        // this click.
        actions_.MouseButton(true, true);
        actions_.MouseButton(true, false);
      }
      if (t) actions_.Pause(t);
      break;
    }
    case 29:
    case 30:
    case 31:
    case 32: {
      const int t = I16();
      // 29 presses and 30 releases the left button, 31 presses and 32 releases the right one.
      Button(op == 29 || op == 30, op == 29 || op == 31);
      if (t) actions_.Pause(t);
      break;
    }
    case 43:
    case 59:
    case 65: {
      const int id = U16();
      const std::string text = String(500);
      const DemoActions::ListChoice how = op == 43   ? DemoActions::ListChoice::kListStartsWith
                                          : op == 59 ? DemoActions::ListChoice::kMultiListExact
                                                     : DemoActions::ListChoice::kListViewExact;
      if (!stopRequested && !actions_.ChooseInList(id, text, how)) endReached = true;
      break;
    }
    case 52: {
      const int id = U16();
      const std::string text = String(100);
      if (!stopRequested && !actions_.ChooseInList(id, text, DemoActions::ListChoice::kComboStartsWith))
        endReached = true;
      break;
    }
    case 9:
    case 21: {
      // A drag on the schematic from the first grid point to the second.
      const bool words = op == 9;
      // 9 stores its coordinates as signed words, 21 as single bytes, which limits them to 0 to
      // 255.
      const int x1 = words ? I16() : Byte(), y1 = words ? I16() : Byte();
      const int x2 = words ? I16() : Byte(), y2 = words ? I16() : Byte();
      if (stopRequested) break;
      // The end point is shown first and the start last, so that the start is in view when the
      // button goes down.
      if (!actions_.ShowGridPoint(x2, y2) || !actions_.ShowGridPoint(x1, y1) || !actions_.GlideToGridPoint(x1, y1)) {
        endReached = true;
        break;
      }
      Drag(x2, y2);
      if (words) actions_.Pause(5);
      break;
    }
    case 35: {
      const int x = Byte(), y = Byte();
      if (stopRequested) break;
      int left = 0, top = 0;
      // With the box's corner at 2, 3 and operands 20, 10 the drag runs from 3, 4 to 19, 9, one
      // grid unit inside at both ends.
      if (!actions_.BoxTopLeft(left, top) || !actions_.GlideToGridPoint(left + 1, top + 1)) {
        endReached = true;
        break;
      }
      Drag(x - 1, y - 1);
      actions_.Pause(4);
      break;
    }
    case 38: {
      const int x = Byte(), y = Byte(), orientation = Byte();
      if (stopRequested) break;
      actions_.Pause(10);
      if (!actions_.GlideToGridPoint(x, y)) {
        endReached = true;
        break;
      }
      Button(true, true);
      // Set between press and release, while the component is still being placed. The mask keeps
      // the value in 0 to 7.
      actions_.SetPlacingOrientation(orientation & 7);
      actions_.Pause(5);
      Button(true, false);
      actions_.Pause(4);
      break;
    }
    case 17:
    case 46: {
      const std::string name = String(601);
      if (stopRequested) break;
      // 46 tries the tool bar button before the menu, 17 goes without the button.
      if (!actions_.ChooseComponent(name, op == 46)) endReached = true;
      break;
    }
    case 40: {
      const int vk = Byte();
      if (stopRequested) break;
      actions_.AltKey(vk);
      actions_.Pause(5);
      break;
    }
    case 55: actions_.SelectSheetPage(U16()); break;
    case 57:
    case 58:
    case 63: {
      const ToolWindow which = op == 57 ? ToolWindow::kFilterDesigner
                               : op == 58 ? ToolWindow::kFilterResponse
                                          : ToolWindow::kPartAttributes;
      if (!actions_.ActivateToolWindow(which)) stopRequested = true;
      break;
    }
    case 60:
    case 61: {
      const std::string text = String(500);
      const int t = I16();
      if (stopRequested) break;
      const int found = actions_.GlideToGridText(text);
      // Without a schematic window the demo ends at once; a text that is merely not found runs the
      // stop sequence.
      if (found < 0) {
        endReached = true;
        break;
      }
      if (found == 0) {
        stopRequested = true;
        break;
      }
      if (op == 61) {
        actions_.Pause(5);
        Button(true, true);
        Button(true, false);
      }
      if (t) actions_.Pause(t);
      break;
    }
    case 62: {
      const int parent = U16(), id = U16();
      if (!stopRequested && !actions_.ClickChildControl(parent, id)) stopRequested = true;
      break;
    }
    case 66: actions_.ClearOptimizer(); break;
    case 69: {
      const int id = U16(), start = I16(), end = I16();
      if (!stopRequested && !actions_.SelectEditText(id, start, end)) endReached = true;
      break;
    }
    case 70: {
      const int id = U16();
      const std::string text = String(200);
      if (!stopRequested && !actions_.ReplaceEditSelection(id, text)) endReached = true;
      break;
    }
    // The length of an unknown instruction cannot be known, so decoding cannot go on past it.
    default: stopRequested = true; break;  // not an instruction
  }
}

}  // namespace qv
