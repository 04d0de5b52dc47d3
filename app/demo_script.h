#pragma once
// Demo scripts: a compiled byte code with entry points ("demo.qv8" in the program folder)
// that the demo player runs one instruction at a time whenever its event queue is empty.
// The interpreter decodes the instructions and their operands; what an instruction does
// to the windows (keys, clicks, menu commands, pauses) goes through DemoActions, which the
// window half implements.
#include <cstdint>
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

// The file: 24-byte header ("DMO"), the byte code's length and bytes, the number of entry
// points, their keys and their offsets into the byte code.
struct DemoScriptFile {
  std::vector<std::uint8_t> code;
  std::vector<std::int32_t> keys;
  std::vector<std::int32_t> offsets;
};
MessageId ReadDemoScriptFile(const std::string& path, DemoScriptFile& out);
MessageId WriteDemoScriptFile(const std::string& path, const DemoScriptFile& file);
// The offset of the entry with the key; -1 when there is none.
int FindDemoEntry(const DemoScriptFile& file, int key);

// A condition byte: its low 7 bits hold (codes 1 and 77), bit 7 negates.
bool DemoCondition(std::uint8_t byte);

class DemoActions {
 public:
  virtual ~DemoActions() = default;
  virtual void KeyPress(int virtualKey) = 0;
  virtual void Pause(int tenths) = 0;
  virtual bool ActivateCircuitWindow() = 0;
  virtual bool ActivateAnalysisWindow() = 0;
  virtual void ShowMessage(const std::string& caption, const std::string& text, int x, int y) = 0;
  // Glides the pointer to the control's centre and clicks it.
  virtual bool ClickControl(int id) = 0;
  // Glides the pointer (with the step) to the centre of the active window's control id.
  virtual bool MoveToControl(int id, int glideStep) = 0;
  // Glides the pointer to a point of the topmost document window's client area: pixels,
  // or with `hundredths` hundredths of its width and height.
  virtual bool GlideInDocumentWindow(int x, int y, bool hundredths, int glideStep) = 0;
  // Glides to the control's left part (a check box's box, an edit's text) and clicks it.
  virtual bool ClickControlLeft(int id) = 0;
  // The check state of the active window's check box or radio button id; -1 without one.
  virtual int CheckState(int id) = 0;
  // The text of the active window's edit or combo box id; false without one.
  virtual bool ControlText(int id, std::string& text) = 0;
  // A choice in a list or combo box of the active window; false when the control or the
  // string is not there.
  enum class ListChoice { kListStartsWith, kMultiListExact, kListViewExact, kComboStartsWith };
  virtual bool ChooseInList(int id, const std::string& text, ListChoice how) = 0;
  // Glides to the tool bar button of the command and clicks it; nothing when no bar shows
  // it or its mode is already on.
  virtual void ClickToolBarButton(int command) = 0;
  // Shows the grid point of the topmost schematic window (panning its pane until the point
  // lies inside) and glides the pointer there; false without a schematic window.
  virtual bool GlideToGridPoint(int x, int y) = 0;
  // A mouse button pressed or released at the pointer: the left one on the window under
  // it, the right one on the topmost document window.
  virtual void MouseButton(bool left, bool down) = 0;
  virtual void EmptyFocusText() = 0;
  virtual bool SetFocusText(const std::string& text) = 0;
  virtual void MenuCommand(int command) = 0;
  virtual void CloseActiveWindow() = 0;
  virtual void PostDialogCommand(int command) = 0;
  virtual void PostMainCommand(int command) = 0;
  // The stop sequence.
  virtual void SendEscape() = 0;
  virtual bool MessageBoxShown() = 0;
  virtual bool DialogCurrent() = 0;
  virtual void CloseDialog() = 0;
  virtual bool AnalysisActive() = 0;
  virtual void ExitAnalysisKey() = 0;

  // While the demo walks a menu to a command, each step only moves the pointer on (or lets
  // the menu go at the end); true when this step did so.
  virtual bool MenuTrackingStep(bool stopRequested) { (void)stopRequested; return false; }
  // Pans the topmost schematic window until the grid point lies inside its pane; false
  // without a schematic window.
  virtual bool ShowGridPoint(int x, int y) { (void)x, (void)y; return false; }
  // The top-left corner of the topmost schematic's box region (grid units); false without
  // a schematic window or a box.
  virtual bool BoxTopLeft(int& x, int& y) { (void)x, (void)y; return false; }
  // Makes the component of that name the one placed: through its tool bar button first
  // (with `buttonFirst`), else through the Component menu; false for an unknown name.
  virtual bool ChooseComponent(const std::string& name, bool buttonFirst) { (void)name, (void)buttonFirst; return false; }
  // Turns the component being placed to the orientation (0..7) once the events before
  // this one have been played.
  virtual void SetPlacingOrientation(int orientation) { (void)orientation; }
  // Alt with the key, to the topmost document window (else the main window).
  virtual void AltKey(int virtualKey) { (void)virtualKey; }
  // Shows the page of the active property sheet that was made from the template.
  virtual void SelectSheetPage(int templateId) { (void)templateId; }
  // Brings a tool window to the top; false when it is not open.
  enum class ToolWindow { kFilterDesigner, kFilterResponse, kPartAttributes };
  virtual bool ActivateToolWindow(ToolWindow which) { (void)which; return false; }
  // Glides to the topmost schematic's grid text of that text (case ignored): 1 done, 0 no
  // such text, -1 no schematic window.
  virtual int GlideToGridText(const std::string& text) { (void)text; return -1; }
  // Clicks control id inside the child control `parent` of the active window.
  virtual bool ClickChildControl(int parent, int id) { (void)parent, (void)id; return false; }
  // Clears the optimizer set-up of the current analysis kind.
  virtual void ClearOptimizer() {}
  // Selects characters start to end of the edit id of the active dialog (else of the
  // topmost document window's text); false without either.
  virtual bool SelectEditText(int id, int start, int end) { (void)id, (void)start, (void)end; return false; }
  // Replaces that selection with the text; false without an edit or text.
  virtual bool ReplaceEditSelection(int id, const std::string& text) { (void)id, (void)text; return false; }
};

class DemoInterpreter {
 public:
  DemoInterpreter(const DemoScriptFile& file, DemoActions& actions) : file_(file), actions_(actions) {}
  // Starts at the entry of the demo command (or at 0 without one).
  void Start(int commandId);
  // One instruction, or one stage of the stop sequence once a stop is requested.
  void Step();

  bool stopRequested = false;
  bool endReached = false;   // the stop sequence is complete (or the script is broken)
  int position = 0;
  int depth = 0;
  int glideStep = 2;
  bool fast = false;
  bool ctrl = false, shift = false, alt = false;
  bool synchronousDelay = false;
  bool leftDown = false, rightDown = false;

 private:
  bool Has(std::size_t bytes) const;
  int I16();
  int U16();
  int Byte();
  std::string String(std::size_t n);
  void Jump(int key);
  void Execute(int op);
  void StopStage();
  void Button(bool left, bool down);
  void Drag(int x, int y);
  using ToolWindow = DemoActions::ToolWindow;

  static constexpr int kMaxDepth = 30;
  const DemoScriptFile& file_;
  DemoActions& actions_;
  int returns_[kMaxDepth] = {};
  std::string arguments_[kMaxDepth];
  int stopStage_ = 0;
};

}  // namespace qv
