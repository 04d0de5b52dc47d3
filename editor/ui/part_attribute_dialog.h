#pragma once
// The part attribute dialog: the attributes of one placed part in a list, the selected
// one's name and value (with its choices) and their Show boxes, the part's display
// toggles, the model names of its type, the waveform pages of a source, and buttons that
// step to the prior and next part. It edits a working copy; OK (or a step) writes it back.
#include <QDialog>
#include <memory>

#include "circuit/cir_doc.h"
#include "editor/model_name_list.h"
#include "editor/part_attribute_edit.h"
#include "editor/part_model_parameters.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class ModelParameterGrid;
class SourceWaveformPages;

class CAttributeDlg : public QDialog {
 public:
  // Without navigation (a part being placed) the step buttons are hidden.
  CAttributeDlg(QWidget* parent, CCirDoc& document, CircuitElement& part, bool navigation);
  ~CAttributeDlg() override;

  PartAttributeEdit& Edit() { return edit_; }
  // The step buttons: commit, then show the part found (false when the commit failed).
  bool Step(PartStep step);
  void SelectRow(int row);
  int SelectedRow() const;

  void accept() override;
  void done(int result) override;

  // The characteristic curve chosen in the curve list (-1 and "" when the part has none)
  // and the model name the copy holds.
  int CurveIndex() const;
  std::string CurveName() const;
  std::string ModelName() const;
  // The parameter grid (null for a part without a model) and the model statement its
  // values make while they are edited and not yet written ("" otherwise).
  std::string EditedModelStatement() const;
  // A stimulus's commands as its definition text holds them now (OK or not); "" for
  // other parts.
  std::string StimulusCommands() const;

 private:
  void LoadPart();
  void FillList();
  void ShowSelected();
  void FillModelList();
  void ApplyTypedValue(bool correct);
  void ShowSource();
  void UpdateButtons();
  bool CommitOrReport();
  void ExpandValue();
  void ChangeOnAllParts();
  void FillCurveList();
  void PlotCurve(bool open);
  // Browse: the FILE attribute takes a file chosen in the part's data-file dialog.
  void BrowseForFile();
  // The model side: the parameters of the model the part names now (what was edited in
  // the grid before is written first when storePending is set), and their write-back.
  void LoadModel(bool storePending);
  void StoreModelIfEdited(bool store, bool countTouched);
  void ModelNameChanged();
  void ShowSourceLine();
  // The definition text box of subcircuit and stimulus parts: the .SUBCKT block NAME
  // names, or the .DEFINE COMMAND names (reset: a text the user typed is not kept).
  bool HasDefinitionText() const;
  void ShowDefinition(bool reset);
  void DefinitionTyped();
  void StoreDefinitionIfEdited();
  // The list, and the value field when the changed attribute is the selected one.
  void ShowChangedAttribute(const AttributeRecord* changed);

  PartAttributeEdit edit_;
  QLineEdit* name_ = nullptr;
  QCheckBox* showName_ = nullptr;
  QComboBox* value_ = nullptr;
  QCheckBox* showValue_ = nullptr;
  QListWidget* list_ = nullptr;
  QListWidget* models_ = nullptr;
  QLabel* source_ = nullptr;
  QLabel* help_ = nullptr;
  QPushButton *add_ = nullptr, *delete_ = nullptr, *newModel_ = nullptr, *browse_ = nullptr;
  QCheckBox *pinMarkers_ = nullptr, *pinNames_ = nullptr, *pinNumbers_ = nullptr;
  QCheckBox *current_ = nullptr, *power_ = nullptr, *condition_ = nullptr;
  SourceWaveformPages* pages_ = nullptr;
  QComboBox* curves_ = nullptr;
  QPushButton* plot_ = nullptr;
  QPushButton* ledColor_ = nullptr;
  QPushButton *saveSettings_ = nullptr, *defaultSettings_ = nullptr;
  ModelParameterGrid* grid_ = nullptr;
  QPlainTextEdit* definition_ = nullptr;
  std::string definitionFile_;   // the library the shown definition comes from
  bool definitionEdited_ = false;
  std::string skeletonShown_;    // the skeleton the box shows while nothing defines the name
  PartModelParameters model_;
  bool modelEdited_ = false;   // a grid value was typed
  bool modelTouched_ = false;  // the model name was typed or picked
  std::vector<ListedModel> listedModels_;
  int listedModelType_ = -2;
  bool filling_ = false;
  bool stepping_ = false;  // committing for a step: a new model name is not written yet
};

// Runs the dialog on the part; true when OK wrote the part back.
bool RunPartAttributeDialog(QWidget* parent, CCirDoc& document, CircuitElement& part, bool navigation = false);

}  // namespace qv
