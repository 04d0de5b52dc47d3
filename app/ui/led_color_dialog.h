#pragma once
// The LED Color dialog of the part attribute dialog: the program's LED colour types
// (name, on voltage, on current, lit colour) with Add, Delete, Edit and Default; OK gives
// the part the selected type. Changes to the list stay even when the dialog is cancelled.
#include <QDialog>

#include "app/led_color_types.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

inline constexpr int kLedList = 1617, kLedAdd = 3, kLedDelete = 4, kLedEdit = 5;
inline constexpr int kLedItemColor = 1618, kLedItemName = 1619, kLedItemOnVoltage = 1620, kLedItemOnCurrent = 1621;

class CLEDColorDlg : public QDialog {
 public:
  CLEDColorDlg(QWidget* parent, CircuitModel& document, CircuitElement& part);
  QListWidget* List() const { return list_; }
  void accept() override;

 private:
  // The list again; the line number kept when it still exists, else line 0.
  void Refill(int select);
  void AddEntry();
  void DeleteEntry();
  void EditEntry();

  CircuitModel& document_;
  CircuitElement& part_;
  QListWidget* list_ = nullptr;
};

// One entry's texts and its colour; OK reads the texts back without commas.
class CLEDColorItemDlg : public QDialog {
 public:
  CLEDColorItemDlg(QWidget* parent, LedColorType& entry);
  void accept() override;

 private:
  void ShowColour();
  LedColorType& entry_;
  QLineEdit *name_ = nullptr, *onVoltage_ = nullptr, *onCurrent_ = nullptr;
  QPushButton* colour_ = nullptr;
};

// Runs the dialog on the part; true after OK.
bool RunLedColorDialog(QWidget* parent, CircuitModel& document, CircuitElement& part);
// The part attribute dialog's "LED Color" button runs the dialog on its copy of the part.
void InstallLedColorDialog(bool install);

}  // namespace qv
