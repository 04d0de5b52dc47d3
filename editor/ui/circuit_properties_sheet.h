#pragma once
// Properties (F10, or a double-click on an empty place of a schematic): the colours and
// fonts of the document's element classes, its SPICE dialect, for schematics the bold grid
// interval and the title block, and last the window's tool bar. OK keeps what was changed,
// Cancel puts back what the sheet opened with.
#include <QDialog>

#include "editor/circuit_properties.h"

class QLineEdit;
class QListWidget;
class QLabel;
class QTabWidget;

namespace qv {

class CPropertyPage2;

class TitleBlockPage;

class CircuitPropertiesSheet : public QDialog {
 public:
  CircuitPropertiesSheet(QWidget* parent, CCTDoc& document);
  void accept() override;
  void reject() override;
  // The colour of the selected class (a colour button pressed).
  void SetSelectedColour(int index);

 private:
  QWidget* OwnColourPage(QTabWidget* tabs);
  // A page of the application's: it sets itself up when first shown.
  void Host(QTabWidget* tabs, CPropertyPage2* page);
  void ShowClass();
  void ApplyGrid();
  CCTDoc& document_;
  CCirDoc* schematic_ = nullptr;
  CircuitPropertiesSnapshot opened_;
  std::vector<ColorClass> classes_;
  QListWidget* objects_ = nullptr;
  QLabel* sample_ = nullptr;
  QLineEdit* grids_ = nullptr;
  TitleBlockPage* titleBlock_ = nullptr;  // schematics only
  std::vector<CPropertyPage2*> hosted_;
};

// Runs the sheet; true after OK.
bool RunCircuitPropertiesSheet(QWidget* parent, CCTDoc& document);

}  // namespace qv
