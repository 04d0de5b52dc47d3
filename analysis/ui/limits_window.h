#pragma once
// The Analysis Limits window: the one modeless window in which the current analysis is
// set up. At the top the kind's limits fields (ids 17131 + n), its method selectors and
// options; below them the curve grid (limits_grid.h). Run posts Run to the main window;
// edits go into the analysis document's limits at once and mark the circuit changed.
#include <array>
#include <string>
#include <vector>

#include "platform/dialog2.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class CLimitsGrid;

// Controls and commands.
inline constexpr int kFirstFieldId = 17131;
inline constexpr int kRunButton = 17106;
inline constexpr int kAddButton = 17107;
inline constexpr int kDeleteButton = 17108;
inline constexpr int kExpandButton = 17109;
inline constexpr int kSteppingButton = 17110;
inline constexpr int kPropertiesButton = 15678;
inline constexpr int kAutoScaleCheck = 17105;
inline constexpr int kRunOptionsCombo = 17112;
inline constexpr int kStateVariablesCombo = 17113;
inline constexpr int kSweep1MethodCombo = 17114;   // AC frequency method, DC variable 1 method
inline constexpr int kOperatingPointCheck = 17115;
inline constexpr int kOperatingPointOnlyCheck = 17116;
inline constexpr int kSweep2MethodCombo = 17117;
inline constexpr int kTemperatureMethodCombo = 17118;
inline constexpr int kAmplitudeMethodCombo = 17120;
inline constexpr int kDcParameter1Combo = 17144;
inline constexpr int kDcParameter2Combo = 17145;
inline constexpr int kPlaceTextCheck = 17147;
inline constexpr int kSteppingCommand = 18100;

class CAnalysisLimitsDlg : public CDialog2 {
 public:
  explicit CAnalysisLimitsDlg(int kind, QWidget* parent = nullptr);
  ~CAnalysisLimitsDlg() override;

  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnCommand(int id) override;

  // Test seam.
  bool ProbeTemplate() const { return probe_; }
  // Reloads the top fields and the grid from the document.
  void FillRows(bool keepShown = false);
  // Selects a top field (target 1, its index) or a grid cell (target 2: row, column).
  void FocusField(int target, int index, int column);
  void RedrawRow(int row);
  // Stores whatever is being edited (before a run starts).
  void CommitAll();
  // The window's height follows the shown lines.
  void FitHeight();

  int Kind() const { return kind_; }
  CLimitsGrid* Grid() const { return grid_; }
  // The control of field n (a line edit, or an editable combo box's).
  QWidget* FieldControl(int n) const;
  std::string FieldText(int n) const;
  bool changed = false;  // an edit reached the document

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ShowControlPrompt(QWidget* control) override;

 private:
  void BuildButtons();
  void BuildTransient();
  void BuildAc();
  void BuildDc();
  void BuildDistortion();
  void BuildOptions(bool stateVariables, bool operatingPointOnly, bool placeText);
  QLineEdit* AddField(int n, const char* label, QWidget* methodCombo = nullptr);
  QComboBox* AddComboField(int n, const char* label);
  QComboBox* MakeCombo(int id, const std::vector<std::string>& items, int selected);
  void StoreField(int n);
  void StoreDcName(int n);
  void FillDcParameters(int n);
  void ApplyEnables();
  void SetDeleteExpandForTopFocus(bool topField, int column);
  void OnComboChanged(int id, int index);
  void OnCheck(int id, bool on);
  void MarkChanged();
  void PostMain(int command);
  // Probe mode's smaller window: no curve rows, only the fields a probe run reads, the
  // buttons Stepping, Help and Close, a fixed size.
  void ApplyProbeTemplate();

  int kind_;
  bool probe_ = false;
  CLimitsGrid* grid_ = nullptr;
  QWidget* top_ = nullptr;
  std::array<QWidget*, 7> fields_{};        // QLineEdit or QComboBox per field
  std::array<QComboBox*, 7> dcParameters_{};  // the parameter combo of a DC name field
  std::vector<QPushButton*> buttons_;
  bool distortionRowsBuilt_ = false;
  bool filling_ = false;
};

// The open window (g_limitsWindow); null when closed.
CAnalysisLimitsDlg* LimitsWindow();
// Opens the window of the current analysis (F9, an analysis start, a set-up error): made
// with defaults filled, or brought to the front when open. Nothing in batch mode.
void OpenLimitsWindow(bool force);
// Closes the window when it is open (the analysis ends or changes).
void CloseLimitsWindow();

}  // namespace qv
