// The Find Component dialog: a search text, where to look (Name, Shape, Definition, Memo
// or All, at the beginning with wildcards or anywhere), the hits in two columns (name and
// memo), and the selected hit's shape, type, library file and memo. Make File writes the
// hits to Find.txt in the user folder and opens it. The selected hit is drawn beside the
// list as it looks on a schematic.
#include "app/ui/find_component_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <fstream>

#include "app/component_search.h"
#include "core/document_types.h"
#include "app/ui/component_preview.h"
#include "app/ui/file_commands.h"
#include "app/ui/main_window.h"
#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "core/file_base.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/dialog_controls.h"
#include "platform/qt_text.h"

namespace qv {
namespace {

// The five field buttons take the ids from kFirstField on, 13040 for Name to 13044 for All.
constexpr int kFindButton = 13047, kSearchEdit = 13045, kBeginning = 13048, kFirstField = 13040;
constexpr int kHitList = 13046, kShapeField = 1594, kTypeField = 1595, kFileField = 119, kMemoField = 1596;
constexpr int kMakeFile = 1175;
// Shown as a row of the list that carries no component, so code that reads rows must expect a null
// pointer.
constexpr const char* kNoHits = "No items found.";

// Find fills the list, and each hit's row keeps a pointer to its library definition in the first
// column's user data. The details, the preview, OK and Make File all read that pointer back
// instead of searching by name. The dialog does not own the definitions, so they must stay in
// place while it is open and as long as the caller uses the chosen one.
class CFindComponentDlg : public CDialog2 {
 public:
  CFindComponentDlg(QWidget* parent, const std::string& startText)
      : CDialog2(kFindComponentCommand, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("Find Component");
    auto* layout = new QVBoxLayout(Body());
    auto* top = new QHBoxLayout;
    text_ = new QLineEdit(Utf8(startText));
    SetControlId(text_, kSearchEdit);
    top->addWidget(text_, 1);
    find_ = AddCommandButton(this, top, kFindButton, "Find");
    // Find is the default button rather than OK, so Enter in the search text starts a search.
    find_->setDefault(true);
    layout->addLayout(top);
    beginning_ = new QCheckBox("Beginning of line");
    SetControlId(beginning_, kBeginning);
    beginning_->setChecked(ComponentSearch().beginningOfLine);
    layout->addWidget(beginning_);
    auto* fields = new QGroupBox("Search Fields");
    auto* fieldRow = new QHBoxLayout(fields);
    fieldGroup_ = new QButtonGroup(this);
    // The order must match ComponentSearchField, because a button's index is cast to that type in
    // Remember and the stored field picks the checked button here.
    const char* names[] = {"Name", "Shape", "Definition", "Memo", "All"};
    for (int f = 0; f < 5; ++f) {
      auto* radio = new QRadioButton(names[f]);
      SetControlId(radio, kFirstField + f);
      fieldGroup_->addButton(radio, f);
      fieldRow->addWidget(radio);
    }
    fieldGroup_->button(static_cast<int>(ComponentSearch().field))->setChecked(true);
    layout->addWidget(fields);
    hits_ = new QTreeWidget;
    SetUpReportList(hits_, {"Name", "Memo"});
    SetControlId(hits_, kHitList);
    auto* hitRow = new QHBoxLayout;
    hitRow->addWidget(hits_, 1);
    preview_ = new ComponentPreview;
    hitRow->addWidget(preview_, 0, Qt::AlignBottom);
    layout->addLayout(hitRow, 1);
    auto* form = new QFormLayout;
    const char* labels[] = {"Shape", "Definition", "File", "Memo"};
    // Labels, ids and the texts in ShowSelected go by the same index, so a new field needs its
    // place in all three.
    const int ids[] = {kShapeField, kTypeField, kFileField, kMemoField};
    for (int i = 0; i < 4; ++i) {
      details_[i] = new QLineEdit;
      details_[i]->setReadOnly(true);
      SetControlId(details_[i], ids[i]);
      form->addRow(labels[i], details_[i]);
    }
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    ok_ = AddCommandButton(this, buttons, kIdOk, "OK");
    AddCommandButton(this, buttons, kIdCancel, "&Cancel");
    makeFile_ = AddCommandButton(this, buttons, kMakeFile, "Make File");
    AddCommandButton(this, buttons, kIdHelp, "&Help...");
    layout->addLayout(buttons);
    connect(hits_, &QTreeWidget::currentItemChanged, this, [this] { ShowSelected(); });
    connect(hits_, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
  }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    // OK and Make File stay disabled until a search has found something.
    ok_->setEnabled(false);
    makeFile_->setEnabled(false);
    text_->setFocus();
    text_->selectAll();
  }

  void OnCommand(int id) override {
    if (id == kFindButton) Find();
    else if (id == kMakeFile) MakeFile();
    else if (id == kIdOk) OnOK();
    else if (id == kIdCancel) OnCancel();
  }

  void OnOK() override {
    // Null when no row is current or the row is the no-hits one, so a double click on that row
    // closes the dialog without a choice.
    chosen = Selected();
    Remember();
    CloseDialog(kIdOk);
  }
  void OnCancel() override {
    // The search field and the check are kept after Cancel too; only chosen stays null.
    Remember();
    CloseDialog(kIdCancel);
  }

  const ComponentDefinition* chosen = nullptr;
  std::string FinalText() const { return text_->text().toStdString(); }

 private:
  const ComponentDefinition* Selected() const {
    const QTreeWidgetItem* item = hits_->currentItem();
    // A row without user data gives a null pointer here, the same result as no current row.
    return item ? static_cast<const ComponentDefinition*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
  }

  void Remember() {
    ComponentSearch().field = static_cast<ComponentSearchField>(fieldGroup_->checkedId());
    ComponentSearch().beginningOfLine = beginning_->isChecked();
  }

  void Find() {
    // Comes first because the search below takes its field from the stored settings, which must
    // match the buttons.
    Remember();
    hits_->clear();
    const auto found = FindComponents(text_->text().toStdString(), ComponentSearch().field, beginning_->isChecked());
    for (const ComponentDefinition* d : found) {
      auto* item = new QTreeWidgetItem(hits_, QStringList{Utf8(d->name), Utf8(d->memo)});
      // The variant holds a plain void pointer, so const is cast away to store it; the readers
      // cast it back to a const definition.
      item->setData(0, Qt::UserRole, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(d))));
    }
    if (found.empty()) new QTreeWidgetItem(hits_, QStringList{kNoHits});
    FitReportColumns(hits_);
    ok_->setEnabled(!found.empty());
    makeFile_->setEnabled(!found.empty());
    // Row 0 exists in either case, as the first hit or as the no-hits row.
    ListViewSelectItem(hits_, 0);
    // Called directly as well as by the list's signal, so the details are right even if the
    // selection reports no change.
    ShowSelected();
    hits_->setFocus();
  }

  // With no component the four fields are emptied and the preview is given null. The type is an
  // index into ElectricalTypeTable, so it is tested before the table is read, and an invalid one
  // shows as empty text.
  void ShowSelected() {
    const ComponentDefinition* d = Selected();
    const std::string texts[4] = {
        d ? d->shapeName : "",
        d && IsValidElectricalType(d->type) ? ElectricalTypeTable[d->type].typeName : "",
        d ? LibraryPathOfComponent(d) : "", d ? d->memo : ""};
    for (int i = 0; i < 4; ++i) details_[i]->setText(Utf8(texts[i]));
    preview_->SetComponent(d);
  }

  // One line per hit: the name, a blank and the memo.
  void MakeFile() {
    // The stream creates a file but no folder, so the user folder has to exist first.
    EnsureUserDirectory();
    const std::string path = UserFilePath("Find.txt");
    // An earlier list is overwritten. Binary mode keeps each line end a single "\n" on Windows
    // too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
      ReportMessage("E", kMsgAccessDenied, path.c_str());
      return;
    }
    for (int row = 0; row < hits_->topLevelItemCount(); ++row) {
      const auto* d = static_cast<const ComponentDefinition*>(hits_->topLevelItem(row)->data(0, Qt::UserRole).value<void*>());
      if (d) out << d->name << " " << d->memo << "\n";
    }
    // Closed before the file is opened in a window, so that the buffered lines are on disk when it
    // is read.
    out.close();
    std::string name = path;
    OpenDocumentInWindow(name, GetFileDocumentType(name, kTypeForOpen, -1));
  }

  QLineEdit* text_;
  QPushButton* find_;
  QCheckBox* beginning_;
  QButtonGroup* fieldGroup_;
  QTreeWidget* hits_;
  ComponentPreview* preview_;
  QLineEdit* details_[4];
  QPushButton* ok_;
  QPushButton* makeFile_;
};

}  // namespace

// Returns the hit chosen with OK, else null. A null startText begins with the text kept from the
// last call made for placing; an empty one is used as it is. Only a call for placing changes the
// kept text and the current component.
const ComponentDefinition* FindComponentDialog(QWidget* parent, bool forPlacing, const char* startText) {
  CFindComponentDlg dialog(parent, startText ? startText : ComponentSearch().text);
  dialog.DoModal();
  if (forPlacing) {
    // Kept after Cancel too, so the next search for placing starts with what was typed.
    ComponentSearch().text = dialog.FinalText();
    if (dialog.chosen) ComponentSearch().currentComponent = dialog.chosen->name;
    // A component without a shape is still returned and becomes the current one, but it is not set
    // up for placing.
    if (dialog.chosen && dialog.chosen->shape) ChooseComponentToPlace(dialog.chosen);
  }
  return dialog.chosen;
}

}  // namespace qv
