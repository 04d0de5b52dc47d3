#pragma once
// The "Refresh Models" dialog (16600): what to copy from the libraries into the circuit
// (model statements, subcircuits) and whether to add missing copies or update them.
#include "netlist/refresh_models.h"
#include "platform/dialog2.h"

class QCheckBox;
class QRadioButton;

namespace qv {

inline constexpr int kRefreshModelsCommand = 12913;
inline constexpr int kRefreshModelsDialog = 16600;
inline constexpr int kRefreshModelStatements = 16601;
inline constexpr int kRefreshSubcircuits = 16602;
inline constexpr int kRefreshAdd = 16603;
inline constexpr int kRefreshUpdate = 16604;

class CRefreshModelsDlg : public CDialog2 {
 public:
  explicit CRefreshModelsDlg(QWidget* parent);
  void OnInitDialog() override;
  void OnOK() override;
  RefreshModelsRequest request;  // the choice, kept by the caller between uses

  // Test seams: what the tests read of the window.
  QCheckBox* ModelStatements() const { return models_; }
  QCheckBox* Subcircuits() const { return subcircuits_; }
  QRadioButton* AddChoice() const { return add_; }
  QRadioButton* UpdateChoice() const { return update_; }

 private:
  QCheckBox* models_ = nullptr;
  QCheckBox* subcircuits_ = nullptr;
  QRadioButton* add_ = nullptr;
  QRadioButton* update_ = nullptr;
};

// The dialog; false on Cancel. The request holds the choice shown and then the one made.
bool AskRefreshModels(QWidget* parent, RefreshModelsRequest& request);

}  // namespace qv
