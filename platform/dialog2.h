#pragma once
// The base of the program's dialogs: the window reappears where the user last left it
// (a POINT or RECT the caller keeps), a prompt bar at the bottom explains the control under
// the mouse, F1 opens the dialog's help topic, F2 in run-capable dialogs closes the
// dialog and starts a run, and every modal loop is counted in Windows().g_modalDepth.
// Results are the program's button ids: OK 1, Cancel 2, others as the dialog ends.
#include <QDialog>

#include "core/key_writers.h"
#include "platform/prompt_status_bar.h"

class QLayout;
class QPushButton;
class QVBoxLayout;

namespace qv {

class CDialog2;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdClose = 8;
inline constexpr int kIdHelp = 9;
inline constexpr int kIdApply = 12321;
inline constexpr int kCommandRun = 16068;

// Places a window by a saved rectangle (position and size) or a saved position; with
// neither, at (-1, -1), or too far right or down to be seen (x + 20 reaching the screen
// width, y + 20 beyond its height) the window is centred. Negative coordinates become 0,
// and a saved position is corrected in the caller's record.
void PlaceDialogWindow(QWidget* window, PointValue* savedPosition, RectValue* savedRect);

// The rectangle of the screen a window is placed on.
QRect ScreenRectOf(const QWidget* window);

// Runs a dialog's modal loop counted in the modal depth; the current dialog is cleared
// afterwards. The result is the id the dialog ended with.
int RunCountedModal(QDialog& dialog);
// The window's top-left corner into the position and its rectangle, less the prompt bar's
// height, into the rectangle (each when given); nothing while the demo plays.
void SaveWindowRect(const QWidget* window, PointValue* position, RectValue* rect, int promptBarHeight);

// A push button with a command id that the dialog dispatches when it is clicked.
QPushButton* AddCommandButton(CDialog2* dialog, QLayout* layout, int id, const char* text);

// Dialog units of the window's font in pixels (a quarter of the average character width,
// an eighth of the line height).
int MapDialogUnitsX(const QWidget* window, int units);
int MapDialogUnitsY(const QWidget* window, int units);

// The prompt id of a control: a combo box's edit counts as the combo box; id 8 gives 23;
// over the window itself the child under the point decides (none, hidden, a label or any
// button but a plain push button give 0).
int GetControlPromptId(QWidget* control, QWidget* window, QPoint pointInWindow = QPoint(-1, -1));

class CDialog2 : public QDialog, public PromptBarHost {
 public:
  explicit CDialog2(PointValue* savedPosition, QWidget* parent = nullptr);  // modeless
  CDialog2(int templateId, QWidget* parent, RectValue* savedRect);
  CDialog2(int templateId, PointValue* savedPosition, QWidget* parent);
  ~CDialog2() override;

  // Runs the dialog modally; the result is the id it ended with.
  int DoModal();
  // Once, before the window first appears: the controls are there, the position is set.
  virtual void OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // Saves the position and ends the dialog with the result.
  void CloseDialog(int result);
  // Closes a modeless dialog and returns the focus to the main window.
  void CloseModeless();
  // The window's top-left corner into savedPosition and its rectangle (without the prompt
  // bar) into savedRect; nothing while the demo plays.
  void SaveWindowPosition();
  // A command of a control or key: Help (9), Run (16068); others go to OnCommand.
  void DispatchCommand(int id);
  virtual void OnCommand(int id) { (void)id; }

  // The controls of a dialog go into the body; the prompt bar sits below it.
  QWidget* Body() const { return body_; }
  CPromptStatusBar& PromptBar() { return *promptBar_; }
  void PlacePromptBar(CPromptStatusBar* bar) override;

  PointValue* savedPosition = nullptr;
  RectValue* savedRect = nullptr;
  int runCapable = 0;
  int templateId = 0;

 protected:
  void setVisible(bool visible) override;
  void showEvent(QShowEvent* event) override;
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Shows the prompt of the control under the mouse (when the bar is attached).
  virtual void ShowControlPrompt(QWidget* control);
  void WatchControlHover();

 private:
  void Build();
  QVBoxLayout* layout_ = nullptr;
  QWidget* body_ = nullptr;
  CPromptStatusBar* promptBar_ = nullptr;
  bool initialised_ = false;
  bool placed_ = false;
};

}  // namespace qv
