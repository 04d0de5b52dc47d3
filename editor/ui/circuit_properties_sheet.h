#pragma once
// Properties (F10, or a double-click on an empty place of a schematic): the colours and
// fonts of the document's element classes, its SPICE dialect and, for schematics, the
// bold grid interval and the title block. OK keeps what was changed, Cancel puts back
// what the sheet opened with.
#include <QDialog>

#include "editor/circuit_properties.h"

class QLineEdit;
class QListWidget;
class QLabel;
class QTabWidget;

namespace qv {

class TitleBlockPage;

class CircuitPropertiesSheet : public QDialog {
 public:
  CircuitPropertiesSheet(QWidget* parent, CCTDoc& document);
  void accept() override;
  void reject() override;
  // The colour of the selected class (a colour button pressed).
  void SetSelectedColour(int index);

 private:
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
};

// Runs the sheet; true after OK.
bool RunCircuitPropertiesSheet(QWidget* parent, CCTDoc& document);

}  // namespace qv
