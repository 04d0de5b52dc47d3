#pragma once
// The model parameter grid of the part attribute dialog: the parameters of the part's
// model, three to a row, each with its name and its value (the default where the model
// does not give one), the two forms of a transmission line or switch, a scroll bar for the rows out of sight, and Up/Down/Page keys that
// walk the fields. A typed value is checked and stored in the model when its field loses
// the keyboard; the dialog writes the model into the circuit on OK.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "editor/part_model_parameters.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace qv {

inline constexpr int kParameterGridFirstField = 2000;
inline constexpr int kParameterGridScroll = 3020;

class ModelParameterGrid : public QWidget {
 public:
  // Shown fields: a multiple of three (three to a row).
  ModelParameterGrid(QWidget* parent, int fields);

  // The model whose values the grid shows and stores into (null: an empty grid).
  void Show(PartModelParameters* model);
  // Shows the values again (after the model changed outside the grid).
  void Refill();
  // Stores the field that has the keyboard (before OK reads the model).
  void StoreFocusedField();

  // A field stored a new value.
  std::function<void()> onEdited;
  // A LEVEL of another MOSFET parameter set was typed; true lets the model change to it.
  std::function<bool(int level)> confirmLevelChange;

  int FirstShownParameter() const { return firstRow_ * 3; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScrollToRow(int row);
  void StoreField(int field);
  int Rows() const { return static_cast<int>(fields_.size()) / 3; }
  int ParameterRows() const;

  PartModelParameters* model_ = nullptr;
  std::vector<QLabel*> labels_;
  std::vector<QLineEdit*> fields_;
  QScrollBar* scroll_ = nullptr;
  // The two line forms of transmission lines ("Ideal", "Lossy") and switches ("Smooth
  // Transistion", "Hysteresis"); hidden for other models.
  QRadioButton* firstForm_ = nullptr;
  QRadioButton* secondForm_ = nullptr;
  int firstRow_ = 0;
  bool filling_ = false;
};

}  // namespace qv
