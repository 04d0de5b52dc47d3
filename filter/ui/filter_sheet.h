#pragma once
// The filter designer's windows: the property sheet (Design, Implementation, Options), its
// stage lists and its response windows. The design itself is the engine's (filter/).
#include <QDialog>
#include <QTableWidget>
#include <array>
#include <memory>
#include <string>

#include "filter/filter_designer.h"
#include "filter/filter_response.h"
#include "platform/number_format_dialog.h"
#include "platform/property_sheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class CFilterSheet;

// Control ids of the sheet's own buttons.
inline constexpr int kFilterDefaultButton = 16132, kFilterBodeButton = 16130, kFilterStepButton = 16133,
                     kFilterImpulseButton = 16134;
enum FilterPlotKind : int { kFilterPlotBode = 0, kFilterPlotImpulse = 1, kFilterPlotStep = 2 };

// A stage list (poles and zeros of the Design page, stages of the active Implementation
// page): numeric cells edited in place write the design's stage arrays; the right button
// offers to swap a stage's poles or zeros with another's.
class FilterStageList : public QTableWidget {
 public:
  // Column roles; -1 for a role the list does not have.
  FilterStageList(CFilterSheet& sheet, int circuitColumn, int gainColumn, int f0Column, int q0Column, int fnColumn,
                  const QStringList& headers);
  void Fill();
  void FillStageRow(int row);
  bool IsCellEditable(int column, int row) const;
  // The swap menu's entries for a cell: the rows it may be swapped with.
  std::vector<int> SwapCandidates(int column, int row) const;
  void Swap(int column, int row, int other);
  // Writes a cell's new text into the design (what leaving the in-place edit does).
  void CommitCell(int column, int row, const std::string& text);
  int circuitColumn, gainColumn, f0Column, q0Column, fnColumn;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SizeColumns();
  void SetCell(int column, int row, const std::string& text);
  CFilterSheet& sheet_;
  bool filling_ = false;
};

class FilterDesignPage : public CPropertyPage2 {
 public:
  explicit FilterDesignPage(CFilterSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void ReadControls();
  void ShowValues();
  void ShowChoices();
  void ShowOrders();
  void UpdateVisibility();
  // Reads the page, designs (restoring the last good requirements on failure), replots
  // the open response windows and refills the stage list.
  void Recalculate(bool replot);
  FilterStageList* stageList = nullptr;

 private:
  void Build();
  void OnTypeClicked(int type);
  void OnResponseClicked(int response);
  void OnModeClicked(int mode);
  void OnEditFinished(QLineEdit* edit);
  QLineEdit* Edit(int id) const;
  CFilterSheet& sheet_;
  QButtonGroup* types_ = nullptr;
  QButtonGroup* responses_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  std::array<QLabel*, kFilterResponseCount> orders_{};
  std::vector<QWidget*> groups_;  // the seven requirement groups
  QLabel* sketch_ = nullptr;
};

class FilterActivePage : public CPropertyPage2 {
 public:
  explicit FilterActivePage(CFilterSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  void ShowValues();
  void ReadControls();
  void FillStageList();
  // Whether circuit c may build a stage of the current type and response.
  bool CircuitAvailable(int circuit) const;
  void ChooseCircuit(int row, int circuit);
  void ValidateCircuits();
  FilterStageList* stageList = nullptr;

 private:
  void Changed();
  CFilterSheet& sheet_;
  QLabel* caption_ = nullptr;
  QCheckBox* sameCircuit_ = nullptr;
  QLineEdit* scale_ = nullptr;
  QComboBox* opamp_ = nullptr;
  QComboBox* oddLow_ = nullptr;
  QComboBox* oddHigh_ = nullptr;
  QComboBox* gainAdjust_ = nullptr;
  QCheckBox* resistorExact_ = nullptr;
  QCheckBox* capacitorExact_ = nullptr;
};

class FilterPassivePage : public CPropertyPage2 {
 public:
  explicit FilterPassivePage(CFilterSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  void ShowValues();
  void ReadControls();

 private:
  void Changed();
  CFilterSheet& sheet_;
  QRadioButton* standard_ = nullptr;
  QRadioButton* dual_ = nullptr;
  QLineEdit* scale_ = nullptr;
  QLineEdit* sourceLoad_ = nullptr;
};

class FilterOptionsPage : public CPropertyPage2 {
 public:
  explicit FilterOptionsPage(CFilterSheet& sheet);
  void OnInitDialog() override;
  void OnOK() override;
  void ShowValues();
  void ReadControls();
  void UpdateEnable();

 protected:
  // The page coming to the front shows the automatic macro name of the design as it is now.
  void showEvent(QShowEvent* event) override;

 private:
  void ApplyOptions();
  CFilterSheet& sheet_;
  NumberFormatControls polynomialFormat_, componentFormat_;
};

// The plot drawn inside a response window: one or more curves against a logarithmic
// frequency axis (Bode) or a linear time axis (impulse, step).
class FilterPlotWidget : public QWidget {
 public:
  struct Curve {
    std::string name;
    std::vector<double> x, y;
    int group = 1;
  };
  explicit FilterPlotWidget(QWidget* parent);
  void SetCurves(std::vector<Curve> curves, bool logX);
  // The cursor: a click puts it on the nearest point of the first curve, Left and Right
  // move it a point, Home and End to the ends; each curve's value there is shown in its
  // plot, the X value under the X axis. Test seam: the cursor's X value (NaN: no cursor).
  double CursorX() const { return cursorX_; }
  // The curve's value at the cursor (interpolated between its points; NaN without one).
  double CursorValue(std::size_t curve) const;
  // Test seams.
  const std::vector<Curve>& Curves() const { return curves_; }
  // The texts of the last drawing's axis labels: the X axis's, and each plot's Y axis's.
  const std::vector<std::string>& XLabels() const { return xLabels_; }
  const std::vector<std::vector<std::string>>& YLabels() const { return yLabels_; }
  // The drawn plot area of the X axis, in widget pixels: where a click puts the cursor.
  double XPixel(double x) const;
  int repaints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  double AxisValue(double x) const;  // the X coordinate the plot lays out (log10 on a log axis)
  void PlaceCursor(std::size_t point);
  std::vector<Curve> curves_;
  bool logX_ = true;
  double cursorX_;
  std::size_t cursorPoint_ = 0;
  // The X axis as last drawn: its pixels and the values at them.
  double areaLeft_ = 0, areaWidth_ = 1, axisLow_ = 0, axisHigh_ = 1;
  std::vector<std::string> xLabels_;
  std::vector<std::vector<std::string>> yLabels_;
};

// A response window of the sheet: Bode (gain, phase, group delay of the designed
// transfer function), impulse or step response.
class FilterResponseWindow : public QDialog {
 public:
  FilterResponseWindow(CFilterSheet& sheet, int kind);
  void ComputePlotData();
  int Kind() const { return kind_; }
  FilterPlotWidget* Plot() const { return plot_; }
  const FilterResponseColumns& Columns() const { return columns_; }
  // Test seam.
  const FilterTimeColumns& TimeColumns() const { return timeColumns_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CFilterSheet& sheet_;
  int kind_;
  FilterPlotWidget* plot_;
  FilterResponseColumns columns_;
  FilterTimeColumns timeColumns_;
};

class CFilterSheet : public CPropertySheet2 {
 public:
  CFilterSheet(bool active, QWidget* parent);
  ~CFilterSheet() override;
  CFilterDesigner& Designer() { return *designer_; }
  bool Active() const { return designer_->isActive != 0; }

  void OnInitDialog() override;
  int CancelAllPages() override;
  void ResetToDefaults();
  void Recalculate(bool replot) { design->Recalculate(replot); }
  // Opens the response window of the kind, or brings it to the top.
  FilterResponseWindow* OpenResponseWindow(int kind);
  FilterResponseWindow* ResponseWindow(int kind) const { return windows_[static_cast<std::size_t>(kind)]; }
  void CloseResponseWindows();
  void ForgetResponseWindow(int kind) { windows_[static_cast<std::size_t>(kind)] = nullptr; }
  void ReplotResponseWindows();

  FilterDesignPage* design = nullptr;
  FilterActivePage* activePage = nullptr;
  FilterPassivePage* passivePage = nullptr;
  FilterOptionsPage* options = nullptr;
  std::string typeCaption;
  std::string settingsPath;

 private:
  std::unique_ptr<CFilterDesigner> designer_;
  std::array<FilterResponseWindow*, 3> windows_{};
};

// Design > Active Filters (active) and Design > Passive Filters: runs the sheet modally;
// OK writes the settings file and builds the circuit or macro. The dialog's result.
int RunFilterDesigner(bool active, QWidget* parent);

}  // namespace qv
