/*
 * Gathers a new component definition over a row of wizard pages and adds it to a library once the
 * user finishes. ShowPage prepares a page from what is known so far, and StorePage writes its
 * answers to part_ on the way forward, so later pages depend on earlier ones: the File page looks
 * for a subcircuit of the stored name, and the Shape page lists shapes for the stored type. The
 * dialog never touches a library. RunAddPartWizard does that after the dialog has closed,
 * completing the pins before it selects the part in the editor.
 */
#include "libedit/ui/add_part_wizard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "circuit/attribute_names.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "editor/ui/part_data_file_prompt.h"
#include "libedit/component_pins.h"
#include "libedit/library_groups.h"
#include "libedit/library_import.h"
#include "libedit/new_part_choices.h"
#include "libedit/ui/component_editor.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/dialog_controls.h"
#include "platform/qt_text.h"

namespace qv {

namespace {

// The file name last given on the File page. It outlives the dialog, so the next run starts with
// it, until a state reset clears it.
std::string g_newPartFilePath;
[[maybe_unused]] const bool g_pathRegistered = RegisterStateReset([] { g_newPartFilePath.clear(); });

constexpr MessageId kMsgMustHaveName = 12617, kMsgNameAlreadyUsed = 13621, kMsgSubcktNotInFile = 12626;

// The values are also the page indexes in pages_ and the indexes of kPageTitles, so this order,
// the titles and the order of the AddPage calls in BuildPages must change together.
enum Page { kPageName, kPageDefinition, kPageFile, kPageShape, kPageMemo, kPagePalette, kPageDisplay, kPageAssign, kPageFinish };
constexpr const char* kPageTitles[] = {"Name", "Definition", "File", "Shape", "Memo", "Palette", "Display",
                                       "Assign Component Name", "Finish"};

// The attribute a type's part shows as its model, its value and its name.
std::string ModelAttributeName(int type) {
  // The type's own order of default attributes decides: the first of the three kinds found there
  // gives the name.
  if (IsValidElectricalType(type))
    for (int id : ElectricalTypeTable[type].defaultAttributes)
      if (id == kAttrModel || id == kAttrName || id == kAttrFile) return GetAttributeKeyName(id);
  // Reached for a type number outside the table and for a type with none of the three among its
  // defaults.
  return "MODEL";
}
// Gives the type's first default attribute when that can serve as a value, else 0. The caller
// takes 0 to mean that the type has no value to display, and disables the box.
int ValueAttributeId(int type) {
  if (!IsValidElectricalType(type)) return 0;
  const int id = ElectricalTypeTable[type].defaultAttributes[0];  // PART is not among them
  return id == kAttrModel || id == kAttrName || id == kAttrFile || id == kAttrPart ? 0 : id;
}

// The wizard's dialog. Its public members are its result, which the caller reads after DoModal
// returns; they count only when finished is true.
class CCompNewSheet : public CDialog2 {
 public:
  CCompNewSheet(QWidget* parent) : CDialog2(12613, static_cast<PointValue*>(nullptr), parent) {
    setWindowTitle("Component Wizard");
    setObjectName("ComponentWizard");
    // Set before BuildPages, which preselects the list row of this type.
    part_.type = kTypeSubckt;
    part_.mask = kMaskShowPart;
    auto* layout = new QVBoxLayout(Body());
    title_ = new QLabel;
    title_->setObjectName("PageTitle");
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    layout->addWidget(title_);
    pages_ = new QStackedWidget;
    layout->addWidget(pages_, 1);
    BuildPages();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    back_ = AddCommandButton(this, buttons, kBack, "< &Back");
    back_->setObjectName("Back");
    next_ = AddCommandButton(this, buttons, kNext, "&Next >");
    next_->setObjectName("Next");
    finish_ = AddCommandButton(this, buttons, kFinish, "Finish");
    finish_->setObjectName("Finish");
    AddCommandButton(this, buttons, kIdCancel, "Cancel")->setObjectName("Cancel");
    layout->addLayout(buttons);
    resize(560, 420);
    // Comes last because ShowPage switches the three buttons and sets the title, which must all
    // exist by then.
    ShowPage(kPageName);
  }

  void OnCommand(int id) override {
    switch (id) {
      // Going back stores nothing. The entries stay in their controls and are read when the user
      // goes forward through the page again.
      case kBack: ShowPage(Step(pages_->currentIndex(), -1)); break;
      case kNext:
        // The next page is worked out after storing, because the type just taken from the
        // Definition page decides whether the File page is skipped.
        if (StorePage()) ShowPage(Step(pages_->currentIndex(), +1));
        break;
      case kFinish:
        // The last page has nothing to store, so here StorePage simply succeeds.
        if (StorePage()) {
          finished = true;
          CloseDialog(kIdOk);
        }
        break;
      case kBrowse: {
        // The filter and the starting folder follow the chosen electrical type.
        std::string name = file_->text().trimmed().toStdString();
        if (PromptPartDataFileName(this, name, part_.type, part_.data1, true)) file_->setText(Utf8(name));
        break;
      }
      case kShowAll: FillShapes(true); break;
      case kIdCancel: OnCancel(); break;
      default: break;
    }
  }
  // The dialog's default action moves one page forward and finishes only on the last page, so it
  // cannot end the wizard early.
  void OnOK() override { OnCommand(pages_->currentIndex() == kPageFinish ? kFinish : kNext); }

  ComponentDefinition part_;
  std::string file;  // the File page's name as entered
  bool copyFile = true;
  // Tells Finish from Cancel; it stays false on each other way out of the dialog.
  bool finished = false;

 private:
  static constexpr int kBack = 0x3023, kNext = 0x3024, kFinish = 0x3025, kBrowse = 12609, kShowAll = 12618;

  // Appends a page and points the caller's layout variable at the new page's layout. The page's
  // index is simply the number of calls made before.
  QWidget* AddPage(QVBoxLayout*& layout) {
    auto* page = new QWidget;
    layout = new QVBoxLayout(page);
    pages_->addWidget(page);
    return page;
  }

  void BuildPages() {
    QVBoxLayout* l = nullptr;
    AddPage(l);
    l->addWidget(new QLabel("Enter the name of the new part."));
    name_ = new QLineEdit;
    name_->setObjectName("PartName");
    SetControlId(name_, 12301);
    l->addWidget(name_);
    l->addStretch(1);

    AddPage(l);
    l->addWidget(new QLabel("Choose the electrical definition of the part."));
    types_ = new QListWidget;
    types_->setObjectName("Definitions");
    SetControlId(types_, 12303);
    std::vector<std::pair<std::string, int>> types;
    // Row 0 and rows without a name are not offered. The row number travels with the name, because
    // sorting by name loses the table order and the row number is the type.
    for (int row = 1; row < kElectricalTypeCount; ++row)
      if (ElectricalTypeTable[row].typeName && *ElectricalTypeTable[row].typeName)
        types.emplace_back(ElectricalTypeTable[row].typeName, row);
    std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return CompareNoCase(a.first, b.first) < 0; });
    for (const auto& [name, row] : types) {
      auto* item = new QListWidgetItem(Utf8(name));
      item->setData(Qt::UserRole, row);
      types_->addItem(item);
      if (row == part_.type) types_->setCurrentItem(item);
    }
    l->addWidget(types_, 1);

    AddPage(l);
    fileLabel_ = new QLabel;
    fileLabel_->setObjectName("FilePrompt");
    l->addWidget(fileLabel_);
    auto* fileRow = new QHBoxLayout;
    // The text is set before textChanged is connected below, so the check box needs its first
    // state set by hand after the connection.
    file_ = new QLineEdit(Utf8(g_newPartFilePath));
    file_->setObjectName("PartFile");
    file_->setMaxLength(260);
    SetControlId(file_, 12612);
    fileRow->addWidget(file_, 1);
    AddCommandButton(this, fileRow, kBrowse, "Browse")->setObjectName("Browse");
    l->addLayout(fileRow);
    copy_ = new QCheckBox(Utf8("Copy the above file to the library directory " + GetDefaultPath(kPathLibrary)));
    copy_->setObjectName("CopyFile");
    copy_->setChecked(true);
    SetControlId(copy_, 13026);
    l->addWidget(copy_);
    l->addStretch(1);
    connect(file_, &QLineEdit::textChanged, this, [this](const QString& t) { copy_->setEnabled(!t.trimmed().isEmpty()); });
    copy_->setEnabled(!file_->text().trimmed().isEmpty());

    AddPage(l);
    l->addWidget(new QLabel("Choose the shape: the shapes of similar parts are listed (Shape, Component Name, Memo)."));
    shapes_ = new QTreeWidget;
    shapes_->setObjectName("Shapes");
    SetUpReportList(shapes_, {"Shape", "Component Name", "Memo"});
    SetControlId(shapes_, 12302);
    l->addWidget(shapes_, 1);
    auto* showRow = new QHBoxLayout;
    AddCommandButton(this, showRow, kShowAll, "Show All")->setObjectName("Show All");
    showRow->addStretch(1);
    l->addLayout(showRow);

    AddPage(l);
    l->addWidget(new QLabel("Enter a memo describing the part."));
    memo_ = new QLineEdit;
    memo_->setObjectName("Memo");
    SetControlId(memo_, 12327);
    l->addWidget(memo_);
    l->addStretch(1);

    AddPage(l);
    l->addWidget(new QLabel("Choose the component palette that shows the part."));
    palettes_ = new QListWidget;
    palettes_->setObjectName("Palettes");
    SetControlId(palettes_, 12315);
    // The row number is the palette number stored in the mask: row 0 for none, rows 1 to 9 for the
    // palettes. Another row above these would shift them all.
    palettes_->addItem("None");
    for (int i = 1; i <= 9; ++i) palettes_->addItem(Utf8("Palette " + std::to_string(i)));
    palettes_->setCurrentRow(0);
    l->addWidget(palettes_, 1);

    AddPage(l);
    // In the order of display_, which is also the order of the mask bits in StorePage: part,
    // value, model, pin names, pin numbers.
    const int ids[] = {12318, 12319, 12320, 12331, 12332};
    for (int i = 0; i < 5; ++i) {
      display_[i] = new QCheckBox;
      SetControlId(display_[i], ids[i]);
      l->addWidget(display_[i]);
      // Only the first three boxes have an explanation, since their texts depend on the type and
      // are filled in by ShowPage.
      if (i < 3) {
        explain_[i] = new QLabel;
        explain_[i]->setWordWrap(true);
        l->addWidget(explain_[i]);
      }
    }
    // Agrees with the mask the constructor starts with.
    display_[0]->setChecked(true);
    display_[3]->setText("Display Pin Names");
    display_[4]->setText("Display Pin Numbers");
    for (int i = 0; i < 5; ++i) display_[i]->setObjectName(i == 0 ? "ShowPart" : i == 1 ? "ShowValue" : i == 2 ? "ShowModel"
                                                             : i == 3 ? "ShowPinNames" : "ShowPinNumbers");
    l->addStretch(1);

    AddPage(l);
    assignText_ = new QLabel;
    assignText_->setWordWrap(true);
    l->addWidget(assignText_);
    assign_ = new QCheckBox;
    assign_->setObjectName("AssignName");
    l->addWidget(assign_);
    l->addStretch(1);

    AddPage(l);
    auto* done = new QLabel(
        "The pins have been placed on the shape by comparison with similar parts. Double-check that the pins have "
        "been placed correctly.");
    done->setWordWrap(true);
    l->addWidget(done);
    l->addStretch(1);
  }

  // The page before or after the page; File and Assign Component Name only for a part
  // that reads a file.
  int Step(int page, int direction) const {
    // For a type without a file, Next on Definition (1) gives 2, which is skipped for Shape (3),
    // and Back on Finish (8) gives 7, which is skipped for Display (6). The two skipped pages are
    // neither neighbours nor at an end, so the loop stops within the valid pages.
    int n = page + direction;
    while ((n == kPageFile || n == kPageAssign) && !TypeHasModelFile(part_.type)) n += direction;
    // Stepping back from the first page or on from the last one stays there.
    return std::clamp(n, 0, static_cast<int>(kPageFinish));
  }

  // Shows page n and brings its texts and lists up to date with part_. The texts that depend on
  // the type are set here and not in BuildPages, because the user can go back and choose another
  // type.
  void ShowPage(int n) {
    pages_->setCurrentIndex(n);
    title_->setText(kPageTitles[n]);
    back_->setEnabled(n > kPageName);
    next_->setEnabled(n < kPageFinish);
    finish_->setEnabled(n == kPageFinish);
    (n == kPageFinish ? finish_ : next_)->setDefault(true);
    const int type = part_.type;
    switch (n) {
      case kPageName: name_->setFocus(); break;
      case kPageFile:
        fileLabel_->setText(type == kTypeSubckt ? "Enter the name of the file containing the subckt."
                            : type == kTypeMacro ? "Enter the name of the macro file"
                                                 : "Enter the name of the file containing the model statement.");
        file_->setFocus();
        break;
      // Filled anew on each visit, since the type, name or pins may have changed in between. This
      // also drops the longer list that Show All gave.
      case kPageShape: FillShapes(false); break;
      case kPageDisplay: {
        const std::string model = ModelAttributeName(type);
        const int value = ValueAttributeId(type);
        // A type without a value still needs a word for its disabled box.
        const std::string valueName = value ? GetAttributeKeyName(value) : "VALUE";
        display_[0]->setText("Display PART Attribute.");
        explain_[0]->setText("This option sets the display flag for the PART attribute.");
        display_[1]->setText(Utf8("Display " + valueName + " Attribute."));
        explain_[1]->setText(Utf8("This option sets the display flag for the " + valueName + " attribute."));
        display_[2]->setText(Utf8("Display " + model + " Attribute."));
        explain_[2]->setText(Utf8("This option sets the display flag for the " + model + " attribute.  The " + model +
                                  " attribute is the name of the model statement that characterizes the electrical "
                                  "behavior of the part."));
        const bool enabled[3] = {ElectricalTypeShowsPartAttribute(type), value != 0, ElectricalTypeHasModel(type)};
        for (int i = 0; i < 3; ++i) {
          display_[i]->setEnabled(enabled[i]);
          explain_[i]->setEnabled(enabled[i]);
        }
        break;
      }
      case kPageAssign: {
        const std::string name = ModelAttributeName(type);
        assignText_->setText(Utf8("When enabled, this option places the component name into the " + name +
                                  " attribute when the component is placed in a schematic. This option disables the "
                                  "Attribute dialog box because the electrical characteristics for the part have "
                                  "already been defined."));
        assign_->setText(Utf8("Assign Component Name to " + name + "."));
        break;
      }
      default: break;
    }
  }

  // Rows of the Shape page: the shapes of similar parts, or every shape.
  void FillShapes(bool all) {
    // Lists either the examples that ShapeExamplesFor finds for the part or the shapes of all
    // shape libraries. The full list also serves when there are no examples, so the page is not
    // left empty for want of a similar part.
    shapes_->clear();
    int preselected = -1;
    const std::vector<const ComponentDefinition*> examples = all ? std::vector<const ComponentDefinition*>{}
                                                                 : ShapeExamplesFor(part_, &preselected);
    if (!examples.empty()) {
      for (const ComponentDefinition* d : examples) {
        auto* item = new QTreeWidgetItem(shapes_, QStringList{Utf8(d->shape->name), Utf8(d->name), Utf8(d->memo)});
        // The item carries the address of the shape record, which StorePage reads back as a
        // pointer to const. The const is cast away only to fit the pointer into a QVariant.
        item->setData(0, Qt::UserRole, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(d->shape))));
      }
      FitReportColumns(shapes_);
      if (preselected >= 0) ListViewSelectItem(shapes_, preselected);
      return;
    }
    // Rows from the libraries have no component behind them, so just the shape's name is shown.
    // The part's present shape, if it has one, is selected.
    for (ShapeLibraryFile& library : ShapeLibraries().g_shapeLibraries)
      for (ShapeRecord& shape : library.shapes) {
        auto* item = new QTreeWidgetItem(shapes_, QStringList{Utf8(shape.name)});
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(&shape)));
        if (&shape == part_.shape) ListViewSelectItem(shapes_, shapes_->indexOfTopLevelItem(item));
      }
    FitReportColumns(shapes_);
  }

  // Takes what the shown page asks; false (with the message shown) keeps the page.
  bool StorePage() {
    switch (pages_->currentIndex()) {
      case kPageName: {
        const std::string name = name_->text().trimmed().toStdString();
        // The empty name is tested first, so the library lookup runs only for a real name.
        const MessageId refused = name.empty() ? kMsgMustHaveName
                                  : FindComponentByName(name, nullptr, false) ? kMsgNameAlreadyUsed
                                                                              : kMsgOk;
        if (refused != kMsgOk) {
          ReportMessage("PE", this, refused);
          name_->setFocus();
          return false;
        }
        part_.name = name;
        return true;
      }
      case kPageDefinition:
        // A shape belongs to the type it was chosen for, so passing this page drops it, even when
        // the same type is kept. The Shape page then sets it again.
        SetComponentShape(part_, nullptr);
        if (QListWidgetItem* item = types_->currentItem()) part_.type = item->data(Qt::UserRole).toInt();
        return true;
      case kPageFile: return StoreFile();
      case kPageShape: {
        const QTreeWidgetItem* item = shapes_->currentItem();
        // With no row selected the part goes on without a shape.
        SetComponentShape(part_, item ? static_cast<const ShapeRecord*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr);
        // An example replaces the whole pin list together with the label offsets, since the two
        // describe one layout. Without an example, the pins read on the File page stay.
        if (const ComponentDefinition* example = PinPlacementExample(part_)) {
          part_.pins = example->pins;
          std::copy(std::begin(example->labelOffset), std::end(example->labelOffset), std::begin(part_.labelOffset));
        }
        return true;
      }
      case kPageMemo: part_.memo = memo_->text().toStdString(); return true;
      case kPagePalette: {
        // No current row counts as None.
        const int row = std::max(0, palettes_->currentRow());
        // The palette number sits in the lowest bits of the mask, so it can be put in unshifted
        // once the old one is cleared: row 3 sets those bits to 3 and leaves the display flags
        // alone.
        part_.mask = static_cast<std::uint16_t>((part_.mask & ~kMaskPaletteBits) | row);
        return true;
      }
      case kPageDisplay: {
        // Disabled boxes are read like the others, so a flag may be set that does not apply to the
        // type. The editor's UpdateControls clears the part and model flags in that case.
        const std::uint16_t bits[] = {kMaskShowPart, kMaskShowValue, kMaskShowModel, kMaskShowPinNames, kMaskShowPinNumbers};
        for (int i = 0; i < 5; ++i)
          part_.mask = static_cast<std::uint16_t>(display_[i]->isChecked() ? part_.mask | bits[i] : part_.mask & ~bits[i]);
        return true;
      }
      case kPageAssign:
        part_.mask = static_cast<std::uint16_t>(assign_->isChecked() ? part_.mask | kMaskCopyNameToModel
                                                                     : part_.mask & ~kMaskCopyNameToModel);
        return true;
      default: return true;
    }
  }

  // The File page: a subcircuit takes its pins from the file's .SUBCKT header of its name;
  // a model or macro file must exist. An empty name goes on without a file.
  bool StoreFile() {
    std::string name = file_->text().trimmed().toStdString();
    // Remembered before the checks, so even a refused name is offered again in the next run.
    g_newPartFilePath = name;
    file = name;
    copyFile = copy_->isChecked();
    // Passing the page again starts from nothing, so pins from a file named earlier do not linger
    // when the name is changed or emptied.
    part_.data1 = part_.data2 = 0;
    part_.pins.clear();
    if (name.empty()) return true;
    const MessageId found = ResolveFilePath(name, kPathLibrary);
    if (found != kMsgOk) {
      ReportMessage("PEt", this, found, name.c_str());
      file_->setFocus();
      return false;
    }
    // For other types it is enough that the file was found; its contents are not read here.
    if (part_.type != kTypeSubckt) {
      file = name;
      return true;
    }
    std::string text;
    // A file that cannot be read ends up with an empty header, and so gives the same message as a
    // file without the subcircuit.
    const std::string header = ReadWholeFile(name, text) ? FindSubcktStatement(text, part_.name) : std::string();
    if (header.empty()) {
      ReportMessage("PE", this, kMsgSubcktNotInFile, part_.name.c_str(), file.c_str());
      file_->setFocus();
      return false;
    }
    // The name the user chose is kept aside and put back, so that whatever the header parser does
    // to the name has no effect.
    const std::string partName = part_.name;
    ParseMacroHeaderPins(part_, header);
    part_.name = partName;
    file = name;
    return true;
  }

  QLabel* title_;
  QStackedWidget* pages_;
  QLineEdit* name_;
  QListWidget* types_;
  QLabel* fileLabel_;
  QLineEdit* file_;
  QCheckBox* copy_;
  QTreeWidget* shapes_;
  QLineEdit* memo_;
  QListWidget* palettes_;
  QCheckBox* display_[5];
  QLabel* explain_[3];
  QLabel* assignText_;
  QCheckBox* assign_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* finish_;
};

}  // namespace


// Takes the place for the new part from the editor's selection: the group of the selected part, or
// the selected group itself. A file's root is refused when it is selected, since it has no parent.
bool RunAddPartWizard(QWidget* parent, CComponentEditorDlg& editor) {
  ComponentLibraryFile* library = editor.CurrentLibrary();
  ComponentDefinition* current = editor.CurrentDefinition();
  ComponentGroup* group = editor.CurrentGroup();
  // Parts live in groups of a writable file.
  if (!library || !library->stamp.writable || (!current && (!group || !group->parent))) return false;
  CCompNewSheet sheet(parent);
  sheet.DoModal();
  if (!sheet.finished) return false;
  // The recorded steps belong to the part selected until now, and the selection is about to
  // change.
  editor.ClearUndo();
  ComponentDefinition* added = AddNewPart(*library, current, current ? current->groupId : group->id);
  // AddNewPart has set the group, but copying the wizard's part over the whole record overwrites
  // it. It is therefore saved first and restored after the copy.
  const std::int16_t groupId = added->groupId;
  *added = sheet.part_;
  added->groupId = groupId;
  // A part without pins takes those of the first other part with its shape.
  const auto& libraries = ComponentLibraries().g_componentLibraries;
  // Only the first library is searched. A part that already has pins, from its file or from an
  // example, is left as it is.
  if (added->pins.empty() && !libraries.empty() && added->shape) {
    for (const ComponentDefinition& d : libraries.front().definitions) {
      // The new part may itself be in this list, and its own empty pins are of no use.
      if (&d == added || d.shape != added->shape) continue;
      // A pin count of 0 or more limits what is taken over: with a count of 2, a donor with 4 pins
      // gives its first 2. A negative count, also used for an unknown type, takes them all.
      const int fixed = IsValidElectricalType(added->type) ? ElectricalTypeTable[added->type].pinCount : -1;
      added->pins = d.pins;
      if (fixed >= 0 && static_cast<int>(added->pins.size()) > fixed) added->pins.resize(static_cast<std::size_t>(fixed));
      std::copy(std::begin(d.labelOffset), std::end(d.labelOffset), std::begin(added->labelOffset));
      break;
    }
  }
  // Runs after the pins are borrowed, so that it completes what is there and does not fill a list
  // that would then be replaced.
  FitDefinitionPinCount(*added, true);
  // Must follow the fitting above, because it records the final number of pins.
  if (added->type == kTypeStim) added->data2 = static_cast<std::int16_t>(added->pins.size());
  editor.SetModified();
  editor.SelectDefinition(added);
  // The type is tested as well as the name: a file entered for one type stays in the dialog when
  // the user goes back and picks a type that uses none.
  if (TypeHasModelFile(added->type) && !sheet.file.empty())
    RegisterLibraryFile(sheet.file, sheet.copyFile, GetDefaultPath(kPathLibrary));
  return true;
}

}  // namespace qv
