#pragma once
// The Change Attribute dialog of the schematic window (Edit > Change Attributes,
// Ctrl+Shift+A): an action, the electrical types, the parts of those types and the
// attribute names (or display items) to act on, a name for Add and a value; Apply changes
// the chosen parts and the dialog stays open.
#include <QDialog>

#include "circuit/cir_doc.h"

class QLineEdit;
class QListWidget;

namespace qv {

inline constexpr int kChangeAttributesCommand = 11500;

class CChangeAttributeDlg : public QDialog {
 public:
  CChangeAttributeDlg(QWidget* parent, CCirDoc& document);
  // Apply: the chosen action on the chosen parts. False when nothing was chosen.
  bool Apply();

 private:
  int Action() const;
  void FillComponents();
  void FillNames();
  std::vector<CircuitElement*> ChosenParts() const;

  CCirDoc& doc_;
  QListWidget *actions_ = nullptr, *types_ = nullptr, *components_ = nullptr, *names_ = nullptr;
  QLineEdit *addName_ = nullptr, *value_ = nullptr;
  int lastAction_ = -1;
  std::vector<CircuitElement*> listed_;
};

// Runs the dialog; true when Apply changed something.
bool RunChangeAttributeDialog(QWidget* parent, CCirDoc& document);

}  // namespace qv
