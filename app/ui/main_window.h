#pragma once
// The main window of the program: the main frame (platform/main_frame.h) with the main
// menu built from the command table (app/main_commands.h), the main tool bars, the
// commands' handlers, the idle step (command states, the status read-out, auto-save) and
// the closing sequence. There is one, made by the window start-up.
#include <QIcon>
#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/component_buttons.h"
#include "circuit/component_definition.h"
#include "platform/last_used_menu.h"

class QAction;
class QMenu;
class QTimer;
class QToolBar;

namespace qv { class CDoc; class CCTDoc; }

namespace qv {

class CMainFrame;
struct CommandFacts;
struct CommandState;
struct MainCommand;

// A component button's 16 x 15 glyph as an icon: the set pixels in the ink colour.
QIcon ComponentGlyphIcon(const ComponentGlyph& glyph, const QColor& ink);
// A component button's tip: its component's name and that placing waits for the
// schematic editor; for a button without a name, that none is bound.
std::string ComponentButtonToolTip(int button);
struct ModeFacts;

// Hands a file to the desktop's handler for its type (replaceable for tests); false when
// none took it.
std::function<bool(const std::string& path)>& DesktopFileOpener();

class MainWindow : public QObject {
 public:
  MainWindow();
  ~MainWindow() override;
  static MainWindow* Instance();

  CMainFrame* Frame() const { return frame_; }
  // The action of a command id (menus and tool bars share it); null when none.
  QAction* Action(int id) const;
  QMenu* Menu(int menu) const;
  // Options > Mode.
  // Test seam.
  QMenu* ModeMenu() const { return modeMenu_; }
  const std::vector<QToolBar*>& MainToolBars() const { return bars_; }
  // The nine component palettes ("Component-Bar0" ... "Component-Bar8").
  const std::vector<QToolBar*>& ComponentPalettes() const { return palettes_; }

  // Runs a command as the menu would (a disabled one does nothing).
  void Command(int id);
  // The idle step: command states, the status read-out, auto-save; also run by a timer.
  void OnIdle();
  CommandFacts Facts() const;
  void ShowUndoStepNames(const CommandFacts& facts);
  CommandState StateOf(const MainCommand& command, const CommandFacts& facts) const;

  // Options > Main Tool Bar and Default Main Tool Bar.
  void ToggleMainToolBars();
  void ApplyMainToolBars();
  // The Component menu from the loaded component libraries (also each time it opens).
  void BuildComponentMenu();
  // "Use Bitmaps In Menus": the menu entries of the tool button table's commands show
  // their buttons' images, or none when the preference is off.
  void SetMenuBitmaps();
  // The screen's size or colours changed: the window bars' default button sets follow the
  // new width, the buttons' and menus' images are made again.
  void OnDisplayChange();
  // After the component libraries or the component buttons changed: the buttons are
  // bound again (a button whose component is gone is hidden), their glyphs and tips
  // redrawn, and the palettes refilled.
  void RefreshComponentBars();
  void RefreshComponentButtons();
  void RefreshComponentPalettes();
  // Options > Component Palettes n (Ctrl+n): shows or hides palette n - 1; nothing for a
  // palette without components or during an analysis.
  void TogglePalette(int palette);
  // The Component menu's last used components (17350 ...), disabled until components can
  // be placed.
  void UpdateLastUsedComponents(QMenu& menu);
  // The bars' dock layout to and from the profile: one section per bar ("Tool-Bar%d",
  // "Component-Bar%d": "BarID", "Visible") and "General-Summary" (counts, screen size and
  // the layout).
  void SaveDockState();
  void RestoreDockState();

  // The closing sequence of the main window; false when it is cancelled or postponed.
  bool QueryClose();
  // The user's session ends: the same closing sequence as closing the window (a run
  // stops first, modified documents are asked about once); false when the user kept the
  // window (Cancel), which then asks the session to wait.
  bool EndSession();
  // Asks the run in progress to stop (through its own keyboard poll, so its data is never
  // torn down under it) and calls retry once it had time to end.
  void StopRunThen(std::function<void()> retry);
  // Asks once about every modified document among those given (all when empty), saves
  // or discards them; false on Cancel.
  bool SaveOrDiscardModified(const std::vector<CDoc*>& documents);

  // Seconds of the last auto-save (0 before the first).
  double lastAutoSave = 0;

 private:
  void BuildMenus();
  void BuildMainToolBars();
  void BuildComponentPalettes();
  void BuildPaletteMenu();
  bool PaletteCanToggle(int palette) const;
  void UpdatePaletteMenu();
  void RebuildRecentFiles(QMenu* menu);
  void RebuildWindowList(QMenu* menu);
  void ChooseFromAllWindows();
  void BuildModeMenu(QMenu* options);
  void UpdateModeMenu();
  ModeFacts ModeFactsOfTopView() const;
  void AutoSaveCheck();
  void UpdateStatusReadout();
  // The analysis of the circuit, by default the one whose window is active.
  void StartAnalysis(int kind, CCTDoc* circuit = nullptr);
  void RunCurrentAnalysis();
  void ExitAnalysis();
  void ShowNumericOutput();
  void ShowTextFile(const std::string& path);
  void OpenUserDefinitions();
  void OpenManual(const char* fileName);
  void CloseTopDocument();

  CMainFrame* frame_ = nullptr;
  std::map<int, QAction*> actions_;
  std::vector<QMenu*> menus_;
  std::vector<QToolBar*> bars_;
  std::vector<QToolBar*> palettes_;
  LastUsedMenuState lastUsedState_;
  std::vector<QAction*> recentActions_;
  std::vector<QAction*> windowActions_;
  std::vector<QAction*> componentActions_;
  QMenu* modeMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;  // Options > View
  QMenu* paletteMenu_ = nullptr;  // Options > Component Palettes
  mutable std::vector<int> modeBarCommands_;  // what ModeFactsOfTopView's facts point at
  QTimer* idle_ = nullptr;
  bool closing_ = false;
};

// The component the next Component-mode click places: chosen from the Component menu, a
// palette, the last used components or Find Component; the top schematic window goes
// to Component mode.
void ChooseComponentToPlace(const ComponentDefinition* component);
}  // namespace qv
