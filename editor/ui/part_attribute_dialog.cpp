/*
 * Runs a modal dialog that edits the attributes, display switches, model, definition text and
 * source waveform of one circuit part, and can step on to other parts without closing. Loading a
 * part fills the widgets from the working copy held by edit_; their handlers write back to that
 * copy, and OK or a step button commits it. The model parameters and the definition text are held
 * beside the copy and written to the document by their own store methods. Filling a widget fires
 * the same Qt signals as typing does, so filling_ is set around fills and the handlers return
 * early while it is on.
 */
#include "editor/ui/part_attribute_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "core/message_record.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "editor/attribute_help.h"
#include "editor/characteristic_curves.h"
#include "editor/definition_text.h"
#include "editor/editor_settings.h"
#include "editor/model_name_list.h"
#include "editor/opamp_supplies.h"
#include "editor/ui/attribute_plot_link.h"
#include "editor/ui/part_data_file_prompt.h"
#include "editor/ui/preset_save_dialog.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/attribute_companion_dialogs.h"
#include "editor/ui/model_parameter_grid.h"
#include "editor/ui/source_waveform_pages.h"
#include "platform/qt_text.h"
#include "netlist/reader/compile_state.h"

namespace qv {
namespace {

// Runs a callback when a widget loses the keyboard focus.
class FocusOutFilter : public QObject {
 public:
  // The parent owns the filter, so it needs no delete. The callback runs before the widget handles
  // the event itself, and the base class result lets the event travel on.
  FocusOutFilter(QObject* parent, std::function<void()> left) : QObject(parent), left_(std::move(left)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) left_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> left_;
};

// The attribute a stimulus names its .DEFINE with.
constexpr int kCommandAttribute = 13;

// Takes its argument by value, so the caller's text keeps its blanks.
std::string Trimmed(std::string text) {
  TrimSpace(text);
  return text;
}

QCheckBox* Toggle(QWidget* parent, const char* text, const char* name) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

}  // namespace

// Builds the widgets and connects their signals first, then loads the part. The handlers are
// therefore live during the first load, which is why LoadPart and the fill methods need filling_.
CAttributeDlg::CAttributeDlg(QWidget* parent, CCirDoc& document, CircuitElement& part, bool navigation)
    : QDialog(parent), edit_(document, part) {
  setObjectName("PartAttributes");
  auto* layout = new QVBoxLayout(this);

  auto* fields = new QGridLayout;
  layout->addLayout(fields);
  name_ = new QLineEdit(this);
  name_->setObjectName("AttributeName");
  name_->setMaxLength(99);
  showName_ = Toggle(this, "Show", "ShowName");
  value_ = new QComboBox(this);
  value_->setObjectName("AttributeValue");
  value_->setEditable(true);
  // Enter in an editable combo box would otherwise add the typed text to its choices.
  value_->setInsertPolicy(QComboBox::NoInsert);
  value_->setMinimumWidth(260);
  showValue_ = Toggle(this, "Show", "ShowValue");
  fields->addWidget(new QLabel("Name", this), 0, 0);
  fields->addWidget(name_, 0, 1);
  fields->addWidget(showName_, 0, 2);
  fields->addWidget(new QLabel("Value", this), 1, 0);
  fields->addWidget(value_, 1, 1);
  fields->addWidget(showValue_, 1, 2);
  help_ = new QLabel(this);
  help_->setObjectName("AttributeHelp");
  help_->setWordWrap(true);
  fields->addWidget(help_, 2, 1, 1, 3);
  auto* changeAll = new QPushButton("Change", this);
  changeAll->setObjectName("ChangeAll");
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would press one of
  // them instead of OK. The other buttons here turn it off for the same reason.
  changeAll->setAutoDefault(false);
  auto* expand = new QPushButton("Expand...", this);
  expand->setObjectName("Expand");
  expand->setAutoDefault(false);
  fields->addWidget(changeAll, 1, 3);
  fields->addWidget(expand, 0, 3);
  connect(changeAll, &QPushButton::clicked, this, [this] { ChangeOnAllParts(); });
  connect(expand, &QPushButton::clicked, this, [this] { ExpandValue(); });

  auto* toggles = new QHBoxLayout;
  layout->addLayout(toggles);
  pinMarkers_ = Toggle(this, "Pin Markers", "PinMarkers");
  pinNames_ = Toggle(this, "Pin Names", "PinNames");
  pinNumbers_ = Toggle(this, "Pin Numbers", "PinNumbers");
  current_ = Toggle(this, "Current", "Current");
  power_ = Toggle(this, "Power", "Power");
  condition_ = Toggle(this, "Condition", "Condition");
  for (QCheckBox* box : {pinMarkers_, pinNames_, pinNumbers_, current_, power_, condition_}) toggles->addWidget(box);

  auto* lists = new QHBoxLayout;
  layout->addLayout(lists);
  list_ = new QListWidget(this);
  list_->setObjectName("AttributeList");
  models_ = new QListWidget(this);
  models_->setObjectName("ModelList");
  models_->setMaximumWidth(180);
  lists->addWidget(list_, 3);
  lists->addWidget(models_, 1);

  auto* curveRow = new QHBoxLayout;
  layout->addLayout(curveRow);
  curves_ = new QComboBox(this);
  curves_->setObjectName("CurveList");
  plot_ = new QPushButton("Plot", this);
  plot_->setObjectName("Plot");
  plot_->setAutoDefault(false);
  curveRow->addWidget(curves_, 1);
  curveRow->addWidget(plot_);
  connect(plot_, &QPushButton::clicked, this, [this] { PlotCurve(true); });
  ledColor_ = new QPushButton("LED Color", this);
  ledColor_->setObjectName("LedColor");
  ledColor_->setAutoDefault(false);
  curveRow->addWidget(ledColor_);
  // The colour hook may be unset. When it returns false nothing is refreshed; otherwise the list
  // and the value field are read again, so that the old text in the field is not applied over the
  // new one.
  connect(ledColor_, &QPushButton::clicked, this, [this] {
    if (!AttributePlotLinkOf().ledColor || !AttributePlotLinkOf().ledColor(*this)) return;
    FillList();
    ShowSelected();
  });
  // Refilling the curve list moves the current index too, and filling_ keeps that from plotting.
  // The false tells the plot link that this follows a changed choice and is no press of Plot.
  connect(curves_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    if (!filling_) PlotCurve(false);
  });

  source_ = new QLabel(this);
  source_->setObjectName("SourceLine");
  layout->addWidget(source_);
  grid_ = new ModelParameterGrid(this, 15);
  layout->addWidget(grid_);
  // The edit is only marked here. StoreModelIfEdited writes it later, when another model is loaded
  // or the part is committed, while the source line already names the circuit's own text.
  grid_->onEdited = [this] {
    modelEdited_ = true;
    ShowSourceLine();
    PlotCurve(false);
  };
  grid_->confirmLevelChange = [](int) {
    return ReportMessage("ES", kMsgLevelChangeLosesModel, kStyleYesNoDefaultNo) == kButtonYes;
  };
  definition_ = new QPlainTextEdit(this);
  definition_->setObjectName("DefinitionText");
  definition_->setLineWrapMode(QPlainTextEdit::NoWrap);
  definition_->setTabStopDistance(3 * definition_->fontMetrics().horizontalAdvance(' '));
  definition_->setMinimumSize(420, 160);
  layout->addWidget(definition_);
  // textChanged also fires when ShowDefinition sets the text. Without the check, a definition
  // merely shown would count as typed and be written to the circuit on OK.
  connect(definition_, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) DefinitionTyped();
  });
  pages_ = new SourceWaveformPages(this);
  layout->addWidget(pages_);
  auto* presetRow = new QHBoxLayout;
  layout->addLayout(presetRow);
  saveSettings_ = new QPushButton("Save Settings", this);
  saveSettings_->setObjectName("SaveSettings");
  defaultSettings_ = new QPushButton("Default Settings", this);
  defaultSettings_->setObjectName("DefaultSettings");
  for (QPushButton* b : {saveSettings_, defaultSettings_}) {
    b->setAutoDefault(false);
    presetRow->addWidget(b);
  }
  presetRow->addStretch();
  // The presets of the shown waveform page: the VALUE saved under a button, or the
  // built-in presets back.
  connect(saveSettings_, &QPushButton::clicked, this, [this] {
    if (RunPresetSaveDialog(this, edit_.IsCurrentSource() ? 1 : 0, pages_->currentIndex(),
                            GetAttributeValue(&edit_.Copy(), kAttrValue)))
      pages_->SetPresetCaptions(edit_.IsCurrentSource());
  });
  connect(defaultSettings_, &QPushButton::clicked, this, [this] {
    ResetSourcePresets(edit_.IsCurrentSource() ? 1 : 0, pages_->currentIndex());
    pages_->SetPresetCaptions(edit_.IsCurrentSource());
  });
  // The None page has no presets to save or reset, so both buttons are off there.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int tab) {
    saveSettings_->setEnabled(tab != kSourceTabNone);
    defaultSettings_->setEnabled(tab != kSourceTabNone);
  });

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("Cancel");
  add_ = new QPushButton("&Add", this);
  add_->setObjectName("Add");
  delete_ = new QPushButton("&Delete", this);
  delete_->setObjectName("Delete");
  newModel_ = new QPushButton("New", this);
  newModel_->setObjectName("New");
  browse_ = new QPushButton("Browse...", this);
  browse_->setObjectName("Browse");
  for (QPushButton* b : {ok, cancel, add_, delete_, newModel_, browse_}) {
    if (b != ok) b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  struct StepButton {
    const char* text;
    const char* name;
    PartStep step;
  };
  // The step buttons are created in either case and only hidden when the caller wants no
  // navigation.
  for (const StepButton& s : {StepButton{"^", "PriorType", PartStep::kPriorType},
                              StepButton{"V", "NextType", PartStep::kNextType},
                              StepButton{"<", "PriorPart", PartStep::kPrior}, StepButton{">", "NextPart", PartStep::kNext}}) {
    auto* b = new QPushButton(s.text, this);
    b->setObjectName(s.name);
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    b->setVisible(navigation);
    // s refers to an element of a list that ends with the loop, so the handler must capture the
    // step by value.
    const PartStep step = s.step;
    connect(b, &QPushButton::clicked, this, [this, step] { Step(step); });
    buttons->addWidget(b);
  }

  connect(ok, &QPushButton::clicked, this, &CAttributeDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CAttributeDlg::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ExpandValue(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int) {
    if (!filling_) ShowSelected();
  });
  // textEdited fires for the user's typing but not for setText, so no filling_ check is needed.
  // Only the list is refreshed: ShowSelected would move the focus to the value field after the
  // first letter.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int row = SelectedRow();
    if (!edit_.CanRename(row)) return;
    edit_.Rename(row, text.toStdString());
    FillList();
  });
  // Uniqueness waits until the field is left, because a half-typed name may match another
  // attribute's name for a moment.
  name_->installEventFilter(new FocusOutFilter(this, [this] {
    edit_.MakeNameUnique(SelectedRow());
    FillList();
  }));
  // While typing, the text goes to the copy uncorrected, so the field is not rewritten under the
  // caret. Choosing an item or leaving the field applies it again with correction.
  connect(value_, &QComboBox::editTextChanged, this, [this] {
    if (filling_) return;
    ApplyTypedValue(false);
    // The model's fields open as soon as it has a name (typed, not yet left).
    if (edit_.IsModelNameRow(SelectedRow()) && edit_.HasModel())
      grid_->setEnabled(!Trimmed(value_->currentText().toStdString()).empty());
  });
  connect(value_, qOverload<int>(&QComboBox::activated), this, [this] { ApplyTypedValue(true); });
  value_->installEventFilter(new FocusOutFilter(this, [this] { ApplyTypedValue(true); }));
  connect(showName_, &QCheckBox::toggled, this, [this](bool on) {
    if (AttributeRecord* a = edit_.Row(SelectedRow()); a && !filling_)
      a->displayFlags = static_cast<std::uint16_t>(on ? a->displayFlags | kAttrShowName : a->displayFlags & ~kAttrShowName);
  });
  connect(showValue_, &QCheckBox::toggled, this, [this](bool on) {
    if (AttributeRecord* a = edit_.Row(SelectedRow()); a && !filling_)
      a->displayFlags =
          static_cast<std::uint16_t>(on ? a->displayFlags | kAttrShowValue : a->displayFlags & ~kAttrShowValue);
  });
  // Ties a check box to a one-byte field of the copy through a member pointer. The copy is fetched
  // when the box is toggled, so the same connection serves the next part after a step.
  auto bindByte = [this](QCheckBox* box, std::uint8_t CircuitElement::*field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      if (!filling_) edit_.Copy().*field = on ? 1 : 0;
    });
  };
  bindByte(pinMarkers_, &CircuitElement::showPinMarkers);
  bindByte(pinNumbers_, &CircuitElement::showPackagePins);
  bindByte(current_, &CircuitElement::showCurrent);
  bindByte(power_, &CircuitElement::showPower);
  bindByte(condition_, &CircuitElement::showCondition);
  // Pin names are one bit among other style flags, not a byte of their own, so this box changes
  // just that bit.
  connect(pinNames_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    std::uint16_t& flags = edit_.Copy().styleFlags;
    flags = static_cast<std::uint16_t>(on ? flags | kPartShowPinText : flags & ~kPartShowPinText);
  });
  connect(add_, &QPushButton::clicked, this, [this] {
    const int row = edit_.AddUserAttribute();
    FillList();
    SelectRow(row);
    // Must follow SelectRow, which ends by giving the focus to the value field. A new attribute
    // needs its name typed first.
    name_->setFocus();
    name_->selectAll();
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    const int row = SelectedRow();
    edit_.Delete(row);
    FillList();
    // The attribute after the deleted one moves up into its row and becomes selected. If the last
    // was deleted, the new last one is: deleting row 7 of 8 leaves 7 rows, and min(7, 6) selects
    // row 6.
    SelectRow(std::min(row, edit_.RowCount() - 1));
  });
  connect(models_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    if (filling_ || text.isEmpty() || !edit_.IsModelNameRow(SelectedRow())) return;
    std::string name = text.toStdString();
    // A listed bin such as NAME.2 is entered as its family NAME, since LoadModel picks the bin
    // from the part's own sizes.
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    // The new name must be in the copy before ModelNameChanged, which loads whatever model the
    // attribute names. ShowSelected then puts it in the value field, from which OK applies it.
    edit_.ApplyValue(SelectedRow(), name);
    ModelNameChanged();
    FillList();
    ShowSelected();
    PlotCurve(false);
  });
  connect(browse_, &QPushButton::clicked, this, [this] { BrowseForFile(); });
  connect(newModel_, &QPushButton::clicked, this, [this] {
    const int row = SelectedRow();
    if (!edit_.IsModelNameRow(row)) return;
    // A name the user typed that names no model yet is the new model's name; otherwise
    // the first free NewModel name is proposed.
    const std::string typed = Trimmed(value_->currentText().toStdString());
    const bool known = std::any_of(listedModels_.begin(), listedModels_.end(),
                                   [&](const ListedModel& m) { return NamesEqualNoCase(m.name, typed); });
    if (!typed.empty() && !known) {
      edit_.ApplyValue(row, typed);
    } else {
      // Numbers are tried upwards from 1 until one is free: with NewModel1 and NewModel3 listed,
      // the part gets NewModel2. The upper-case form serves only the comparison, which ignores
      // case.
      for (int n = 1;; ++n) {
        const std::string upper = "NEWMODEL" + std::to_string(n);
        if (std::any_of(listedModels_.begin(), listedModels_.end(),
                        [&](const ListedModel& m) { return NamesEqualNoCase(m.name, upper); }))
          continue;
        edit_.ApplyValue(row, "NewModel" + std::to_string(n));
        break;
      }
    }
    ModelNameChanged();
    FillList();
    ShowSelected();
  });
  // The page is not shown again here, so the field being typed in is left alone. Only the list and
  // the attribute fields follow the new value.
  pages_->onEdited = [this] {
    edit_.CommitSourcePage(pages_->Fields());
    FillList();
    ShowSelected();
  };
  // The fields of the page being left go to edit_ together with the new tab, and what it returns
  // fills the page being entered.
  pages_->onTabChanged = [this](int tab, const SourcePageFields& leaving) {
    const SourcePageFields page = edit_.EnterSourceTab(tab, leaving);
    pages_->Show(page, edit_.IsCurrentSource());
    FillList();
    ShowSelected();
  };
  // A preset replaces the source's value, so the page must be read again from it, unlike after an
  // edit on the page itself.
  pages_->onPreset = [this](int tab, int slot) {
    edit_.ApplySourcePreset(tab, slot);
    ShowSource();
    FillList();
    ShowSelected();
  };
  // Comes last because it touches the widgets created above and their callbacks.
  LoadPart();
}

CAttributeDlg::~CAttributeDlg() = default;

int CAttributeDlg::SelectedRow() const { return list_->currentRow(); }

// Qt emits no row change when the row is already current, so the fields are shown explicitly. That
// matters when the same row number now holds another attribute, as after a delete.
void CAttributeDlg::SelectRow(int row) {
  list_->setCurrentRow(row);
  ShowSelected();
}

// Puts the dialog in the state for the part now in edit_, on opening and after each step. State
// left by the part before must be reset here, or it would be taken for an edit of the new one.
void CAttributeDlg::LoadPart() {
  filling_ = true;
  CircuitElement& copy = edit_.Copy();
  setWindowTitle(Utf8(FormatComponentLabel(copy.definition)));
  pinMarkers_->setChecked(copy.showPinMarkers);
  pinNames_->setChecked(copy.styleFlags & kPartShowPinText);
  pinNumbers_->setChecked(copy.showPackagePins);
  current_->setChecked(copy.showCurrent);
  power_->setChecked(copy.showPower);
  condition_->setChecked(copy.showCondition);
  filling_ = false;
  models_->setVisible(edit_.HasModel());
  newModel_->setVisible(edit_.HasModel());
  ledColor_->setVisible(AttributePlotLinkOf().ledColor && FindAttribute(&copy, "COLOR"));
  // Marks the model list as unread, so the next FillModelList reads the names again, even if the
  // new part has the same model type as the last.
  listedModelType_ = -2;
  source_->setVisible(edit_.HasModel() || HasDefinitionText());
  grid_->setVisible(edit_.HasModel());
  definition_->setVisible(edit_.ElectricalType() == kTypeSubckt);
  definitionFile_.clear();
  definitionEdited_ = false;
  model_ = PartModelParameters{};
  // Cleared before LoadModel, which starts by dealing with a pending edit. The false passed to it
  // also keeps anything from being stored.
  modelEdited_ = modelTouched_ = false;
  LoadModel(false);
  pages_->setVisible(edit_.IsSource());
  saveSettings_->setVisible(edit_.IsSource());
  defaultSettings_->setVisible(edit_.IsSource());
  if (edit_.IsSource()) {
    // A source without a waveform yet starts on the Pulse page.
    if (FindAttribute(&copy, kAttrValue) && GetAttributeValue(&copy, kAttrValue).empty())
      {
      SourcePageFields none;
      // A tab of -1 marks these fields as coming from no page, since none is being left.
      none.tab = -1;
      edit_.EnterSourceTab(kSourceTabPulse, none);
    }
    ShowSource();
  }
  // The box still holds the text of the part before. Passing true keeps that text from being
  // carried over and renamed for this part.
  ShowDefinition(true);
  FillList();
  FillCurveList();
  SelectRow(edit_.FirstSelection());
  adjustSize();
}

void CAttributeDlg::FillCurveList() {
  // Clearing and adding items change the current index, and filling_ keeps those changes from
  // calling the plot link.
  filling_ = true;
  curves_->clear();
  for (const std::string& name : CharacteristicCurveNames(edit_.Copy().ElectricalType())) curves_->addItem(Utf8(name));
  curves_->setEnabled(curves_->count() > 0);
  plot_->setEnabled(curves_->count() > 0);
  if (curves_->count()) curves_->setCurrentIndex(0);
  filling_ = false;
}

int CAttributeDlg::CurveIndex() const { return curves_->currentIndex(); }
std::string CAttributeDlg::CurveName() const { return curves_->currentText().toStdString(); }
std::string CAttributeDlg::ModelName() const {
  return edit_.HasModel() ? GetAttributeValue(&const_cast<PartAttributeEdit&>(edit_).Copy(), edit_.ModelAttribute())
                          : std::string();
}

// open is true for the Plot button and false when an edit or a new choice may have changed a
// curve. Nothing happens for a part without curves, whose index is -1, or when no plot hook is
// set.
void CAttributeDlg::PlotCurve(bool open) {
  if (CurveIndex() < 0 || !AttributePlotLinkOf().plot) return;
  AttributePlotLinkOf().plot(*this, open);
}

// OK, Cancel and closing the window all end in done, so the closing hook is called here once for
// all of them, while the dialog still exists.
void CAttributeDlg::done(int result) {
  if (AttributePlotLinkOf().closing) AttributePlotLinkOf().closing(*this);
  QDialog::done(result);
}

void CAttributeDlg::ShowSource() {
  if (edit_.IsSource()) pages_->Show(edit_.SourcePage(), edit_.IsCurrentSource());
}

// Rewrites the rows in place instead of clearing the list, which keeps the selection and the
// scroll position while the user types. It leaves filling_ off on return, so a caller in the
// middle of its own fill must not call it.
void CAttributeDlg::FillList() {
  filling_ = true;
  const int selected = list_->currentRow();
  // Remembers the row at the top of the view, to scroll back to it after the update.
  const int top = list_->count() ? list_->row(list_->itemAt(1, 1)) : 0;
  const int rows = edit_.RowCount();
  while (list_->count() > rows) delete list_->takeItem(list_->count() - 1);
  for (int i = 0; i < rows; ++i) {
    const QString text = Utf8(edit_.RowText(i));
    if (i < list_->count()) {
      if (list_->item(i)->text() != text) list_->item(i)->setText(text);
    } else {
      list_->addItem(text);
    }
  }
  if (top > 0 && top < rows) list_->scrollToItem(list_->item(top), QAbstractItemView::PositionAtTop);
  // Keeps the selection inside a list that may have shrunk: row 5 becomes 2 when 3 rows are left,
  // and -1 for no selection stays -1.
  list_->setCurrentRow(std::min(selected, rows - 1));
  filling_ = false;
}

// Matches the model list, the New button and the grid to the selected row. They are usable only
// while the model name row is selected.
void CAttributeDlg::FillModelList() {
  const bool modelRow = edit_.IsModelNameRow(SelectedRow());
  models_->setEnabled(modelRow);
  newModel_->setEnabled(modelRow && edit_.HasModel());
  if (!edit_.HasModel()) return;
  // The names are read from the document only when the model type changes. The widget and
  // listedModels_ are filled in the same order, so an index into one fits the other.
  if (listedModelType_ != edit_.ModelType()) {
    listedModelType_ = edit_.ModelType();
    listedModels_ = ListModelNames(edit_.Document(), edit_.ModelType());
    filling_ = true;
    models_->clear();
    for (const ListedModel& m : listedModels_) models_->addItem(Utf8(m.name));
    filling_ = false;
  }
  const std::string current = GetAttributeValue(&edit_.Copy(), edit_.ModelAttribute());
  filling_ = true;
  // Clears the highlight first, so a name that is not in the list leaves nothing selected.
  models_->setCurrentRow(-1);
  for (int i = 0; i < models_->count(); ++i)
    if (NamesEqualNoCase(listedModels_[static_cast<std::size_t>(i)].name, current)) models_->setCurrentRow(i);
  filling_ = false;
  // The grid edits the model the name stands for, once the part has one.
  grid_->setEnabled(modelRow && !current.empty());
  ShowSourceLine();
}

void CAttributeDlg::ShowSourceLine() {
  // Where the shown model comes from: a library file, or this circuit's own text (as
  // soon as a value is edited, since the edit is written there).
  const std::string own = edit_.Document().PathName();
  const bool definition = HasDefinitionText();
  const std::string& library = definition ? definitionFile_ : model_.sourceFile;
  const bool edited = definition ? definitionEdited_ : modelEdited_;
  // The library is named only for an unedited text that came from a file other than this circuit.
  // An empty file name counts as the circuit's own text.
  if (!edited && !library.empty() && !NamesEqualNoCase(library, own))
    source_->setText(Utf8("Source:Global library located at " + library));
  else
    source_->setText(Utf8("Source:Local text area of " + own));
}

// Replaces the shown model by the one the copy now names. The model held so far must be stored
// first, as model_ is overwritten below; with storePending false its edits are dropped.
void CAttributeDlg::LoadModel(bool storePending) {
  StoreModelIfEdited(storePending, false);
  std::string name = edit_.HasModel() ? GetAttributeValue(&edit_.Copy(), edit_.ModelAttribute()) : std::string();
  // A MOSFET naming a binned family (NAME.1, NAME.2 ...) shows the bin its L and W pick.
  if (const std::string bin = edit_.HasModel() ? BinnedModelName(edit_.Document(), edit_.ModelType(), Trimmed(name),
                                                                 GetAttributeValue(&edit_.Copy(), kAttrValue))
                                               : std::string();
      !bin.empty())
    name = bin;
  model_ = edit_.HasModel() ? LoadPartModelParameters(edit_.Document(), edit_.ModelType(), name) : PartModelParameters{};
  // A model some library defines is no new model of the circuit's.
  if (model_.defined) modelTouched_ = false;
  // The grid gets model_ itself, not a copy. StoreModelIfEdited writes that same object, so it
  // must stay in place while the grid shows it.
  grid_->Show(edit_.HasModel() ? &model_ : nullptr);
  ShowSourceLine();
}

void CAttributeDlg::ModelNameChanged() {
  // Set before the load, because LoadModel clears it again when the name turns out to be a defined
  // model. It stays set only for a name that defines nothing yet.
  modelTouched_ = true;
  LoadModel(true);
}

// Writes the held model to the circuit if its values were edited. With countTouched it also writes
// one that was only named and is defined nowhere, so NewModel1 gets a statement on OK even when no
// value was changed. The edit mark is cleared whether or not anything was stored.
void CAttributeDlg::StoreModelIfEdited(bool store, bool countTouched) {
  if (store && model_.type >= 0 && !model_.name.empty() && (modelEdited_ || (countTouched && modelTouched_ && !model_.defined)))
    SavePartModelToCircuit(edit_.Document(), model_);
  modelEdited_ = false;
}

std::string CAttributeDlg::StimulusCommands() const {
  if (const_cast<PartAttributeEdit&>(edit_).ElectricalType() != kTypeStim) return {};
  return DefineBodyOfText(definition_->toPlainText().toStdString());
}

// An empty result means that no edit is pending and the model stands as the document has it.
std::string CAttributeDlg::EditedModelStatement() const {
  return modelEdited_ ? PartModelStatement(model_) : std::string();
}

// Fills the name, value and display boxes from the selected row, or empties them when there is
// none. It ends by selecting the value text, so typing replaces it.
void CAttributeDlg::ShowSelected() {
  const int row = SelectedRow();
  AttributeRecord* a = edit_.Row(row);
  filling_ = true;
  value_->clear();
  if (a) {
    for (const std::string& choice : edit_.ValueChoices(row)) value_->addItem(Utf8(choice));
    const char* key = GetAttributeKeyName(*a);
    name_->setText(Utf8(key ? key : ""));
    name_->setReadOnly(!edit_.CanRename(row));
    // Must come after the choices are added, because the first item added to an empty combo box
    // becomes its text.
    value_->setEditText(Utf8(a->value));
    showName_->setChecked(a->displayFlags & kAttrShowName);
    showValue_->setChecked(a->displayFlags & kAttrShowValue);
    const std::string help = ParameterHelpText(edit_.Document(), key ? key : "");
    help_->setText(Utf8(help));
    help_->setVisible(!help.empty());
  } else {
    help_->hide();
    name_->clear();
    value_->setEditText({});
  }
  // Turned off before FillModelList, which sets and clears the same flag itself.
  filling_ = false;
  // A stimulus shows its definition text only while its command row is selected; for a subcircuit,
  // LoadPart shows the box whichever row is selected.
  if (edit_.ElectricalType() == kTypeStim) definition_->setVisible(a && a->keyId == kCommandAttribute);
  FillModelList();
  UpdateButtons();
  value_->setFocus();
  if (value_->lineEdit()) value_->lineEdit()->selectAll();
}

void CAttributeDlg::UpdateButtons() {
  const int row = SelectedRow();
  delete_->setEnabled(edit_.CanDelete(row));
  const AttributeRecord* a = edit_.Row(row);
  browse_->setEnabled(a && a->keyId == kAttrFile);
}

void CAttributeDlg::BrowseForFile() {
  const int row = SelectedRow();
  const AttributeRecord* a = edit_.Row(row);
  if (!a || a->keyId != kAttrFile) return;
  std::string path = value_->currentText().trimmed().toStdString();
  const CircuitElement& part = edit_.Copy();
  if (!PromptPartDataFileName(this, path, part.ElectricalType(), part.PinCount() / 2, true)) return;
  // The field is set with filling_ on, so the path is applied once, corrected, by the call below,
  // and not first as raw typed text.
  filling_ = true;
  value_->setEditText(Utf8(path));
  filling_ = false;
  ApplyTypedValue(true);
  FillList();
  ShowSelected();
  PlotCurve(false);
}

// Moves the value field's text into the copy and refreshes what depends on it. correct is false
// for each keystroke and true when the text is final: the field is left, an item is chosen, or the
// part is committed. Only a final text may load another model by its name.
void CAttributeDlg::ApplyTypedValue(bool correct) {
  const int row = SelectedRow();
  AttributeRecord* a = edit_.Row(row);
  if (!a) return;
  std::string text = value_->currentText().toStdString();
  if (correct) {
    text = edit_.CorrectValue(row, text);
    if (value_->currentText().toStdString() != text) {
      filling_ = true;
      value_->setEditText(Utf8(text));
      filling_ = false;
    }
  }
  // Compared before ApplyValue, which writes the same record that a points to; afterwards the two
  // would look equal.
  const bool changed = text != a->value;
  edit_.ApplyValue(row, text);
  // A model name left with another text stands for another model.
  if (correct && edit_.IsModelNameRow(row) && !NamesEqualNoCase(Trimmed(text), model_.name)) {
    // The test above compares with the loaded model, not with changed. The keystrokes have already
    // put the new name in the copy, so changed is usually false by the time the field is left.
    ModelNameChanged();
    FillList();
    FillModelList();
    PlotCurve(false);
    return;
  }
  if (!changed) return;
  if (a->keyId == kAttrValue) ShowSource();
  // New sizes of a binned MOSFET may pick another bin of its family.
  if (a->keyId == kAttrValue && edit_.HasModel()) {
    const std::string family = Trimmed(GetAttributeValue(&edit_.Copy(), edit_.ModelAttribute()));
    const std::string bin = BinnedModelName(edit_.Document(), edit_.ModelType(), family, text);
    // If new sizes pick NM.2 while NM.1 is loaded, NM.2 is loaded and edits to NM.1 are stored
    // first. With no matching bin the family name itself is expected, so a plain model is not
    // loaded again for each change.
    if (!NamesEqualNoCase(bin.empty() ? family : bin, Trimmed(model_.name))) LoadModel(true);
  }
  if ((a->keyId == kAttrName && edit_.ElectricalType() == kTypeSubckt) ||
      (a->keyId == kCommandAttribute && edit_.ElectricalType() == kTypeStim))
    ShowDefinition(false);
  FillList();
  if (correct) FillModelList();
  if (correct && edit_.IsModelNameRow(row)) PlotCurve(false);
}

void CAttributeDlg::ExpandValue() {
  const int row = SelectedRow();
  AttributeRecord* a = edit_.Row(row);
  if (!a) return;
  const char* key = GetAttributeKeyName(*a);
  const std::optional<std::string> text = RunExpandAttributeDialog(this, key ? key : "", value_->currentText().toStdString());
  if (!text) return;
  filling_ = true;
  value_->setEditText(Utf8(edit_.ExpandedValue(*text)));
  filling_ = false;
  // Expanded text takes the same path as typed text, so correction, model loading and definition
  // changes apply to it too.
  ApplyTypedValue(true);
  ShowSource();
  FillList();
  value_->setFocus();
}

void CAttributeDlg::ChangeOnAllParts() {
  const int row = SelectedRow();
  AttributeRecord* a = edit_.Row(row);
  if (!a) return;
  // Applied first, so the title and the other parts get the corrected value and not one still
  // being typed.
  ApplyTypedValue(true);
  std::vector<std::string> texts;
  const std::vector<CircuitElement*> parts = edit_.PartsToChange(row, &texts);
  if (parts.empty()) return;
  const char* key = GetAttributeKeyName(*a);
  const std::string title = "Change " + std::string(key ? key : "") + " Attribute To " + a->value + " for selected part names";
  std::vector<CircuitElement*> chosen;
  for (int i : RunSelectListDialog(this, title, texts)) chosen.push_back(parts[static_cast<std::size_t>(i)]);
  edit_.ChangeOnParts(row, chosen);
}

// Collects edits still sitting in the widgets, commits the copy and only then writes the model and
// definition. If the commit is refused it reports why and returns false, and neither is written by
// the steps after it.
bool CAttributeDlg::CommitOrReport() {
  // A grid field that still has the focus may hold a value model_ does not have yet, so it is
  // stored before the model is written.
  grid_->StoreFocusedField();
  ApplyTypedValue(true);
  // When the value field has the focus, its text is the user's latest word and stands. Otherwise
  // the waveform page's fields are written over the value.
  if (edit_.IsSource() && pages_->isVisible() && !value_->hasFocus()) edit_.CommitSourcePage(pages_->Fields());
  std::string name;
  const MessageId failed = edit_.Commit(&name);
  if (!failed) {
    // On OK a newly named model is written even without an edit; on a step only edited ones are.
    StoreModelIfEdited(true, !stepping_);
    StoreDefinitionIfEdited();
    const TextMeasure measure = [](const FontSpec& f, std::string_view t) { return QtSchematicCanvas::Measure(f, t); };
    if (SupplyEditedOpamp(edit_.Document(), edit_.Placed(), GetAttributeValue(&edit_.Placed(), kAttrModel), measure) == OpampSupplies::kAdded &&
        EditorPrefs().opampPowerWarning && *EditorPrefs().opampPowerWarning)
      ReportMessage("EC", kMsgOpampSuppliesAdded, EditorPrefs().opampPowerWarning);
    return true;
  }
  ReportMessage("E", failed, name.c_str());
  // The model name row, where the user mends it.
  for (int i = 0; i < edit_.RowCount(); ++i)
    if (edit_.IsModelNameRow(i)) SelectRow(i);
  return false;
}

void CAttributeDlg::accept() {
  // A refused commit leaves the dialog open, with the model name row selected if there is one.
  if (!CommitOrReport()) return;
  QDialog::accept();
}

bool CAttributeDlg::HasDefinitionText() const {
  const int type = const_cast<PartAttributeEdit&>(edit_).ElectricalType();
  return type == kTypeSubckt || type == kTypeStim;
}

// Fills the definition box for the part's current name. A definition found in the document comes
// first, then the text already in the box under the new name, then a fresh skeleton. With reset,
// the text in the box is ignored.
void CAttributeDlg::ShowDefinition(bool reset) {
  if (!HasDefinitionText()) return;
  CircuitElement& copy = edit_.Copy();
  const std::string current = definition_->toPlainText().toStdString();
  // A text the user typed, or a definition shown before, is kept under the new name; a
  // skeleton made here is made again (a name with blanks would leave words of it behind).
  const bool keepTyped = !reset && (definitionEdited_ || (current.find_first_not_of(" \t\r\n") != std::string::npos &&
                                                          current != skeletonShown_));
  FoundDefinition found;
  std::string text;
  bool isSkeleton = false, heldCommands = false;
  if (edit_.ElectricalType() == kTypeSubckt) {
    const std::string name = Trimmed(GetAttributeValue(&copy, kAttrName));
    found = FindSubcktDefinition(edit_.Document(), name);
    if (found.found) {
      text = found.text;
    } else if (keepTyped) {
      text = RenameSubcktText(current, name);
    } else {
      std::vector<std::string> pins;
      // Without a component definition the skeleton is made with no pins.
      if (copy.definition) {
        PinNamer namer(*copy.definition);
        for (int i = 0; i < copy.definition->PinCount(); ++i) pins.push_back(namer.Name(i));
      }
      text = SubcktSkeleton(name, pins);
      isSkeleton = true;
    }
  } else {
    // The COMMAND value is the define's name in the form the circuit's text spells it.
    const std::string command = GetAttributeValue(&copy, kCommandAttribute);
    const std::string name = StimulusDefineName(command);
    // command was copied before this, so the original text is still at hand when the record gets
    // the define's name. The code below needs it to see whether the attribute held commands
    // instead of a name.
    if (AttributeRecord* record = FindAttribute(&copy, kCommandAttribute); record && record->value != name) {
      record->value = name;
      FillList();
    }
    found = FindDefineStatement(edit_.Document(), name);
    // A COMMAND that holds the commands themselves (a circuit written so) becomes a
    // define of them, which OK writes: the commands are not lost to the name.
    heldCommands = !found.found && !keepTyped && !command.empty() && !EqualNoCase(command, name);
    text = found.found ? found.text : keepTyped ? RenameDefineText(current, name)
                                    : ".define " + name + (heldCommands ? " " + command : std::string());
  }
  definitionFile_ = found.file;
  // A found definition is never marked edited. Text carried over to a new name stays marked only
  // if the user had typed in it, so a definition merely shown under the old name is not written
  // under the new one.
  definitionEdited_ = !found.found && ((keepTyped && definitionEdited_) || heldCommands);
  // The box holds lines ending in a bare line feed; the text pages are written with CR LF.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  filling_ = true;
  definition_->setPlainText(Utf8(text));
  filling_ = false;
  // Read back from the box because the editor may hold the text in a slightly different form, and
  // the next call compares it with the box's contents.
  skeletonShown_ = isSkeleton ? definition_->toPlainText().toStdString() : std::string();
  ShowSourceLine();
}

// Keeps the attributes in line with the typed text: a stimulus takes its command name from it, and
// a subcircuit loses its file name.
void CAttributeDlg::DefinitionTyped() {
  definitionEdited_ = true;
  CircuitElement& copy = edit_.Copy();
  if (edit_.ElectricalType() == kTypeStim) {
    // Naming another define in the text names it in COMMAND too.
    const std::string name = DefineNameOfText(definition_->toPlainText().toStdString());
    // An empty name, as while the name is being retyped, leaves the attribute as it was.
    if (AttributeRecord* command = FindAttribute(&copy, kCommandAttribute); command && !name.empty() && command->value != name) {
      command->value = name;
      ShowChangedAttribute(command);
    }
  } else if (AttributeRecord* file = FindAttribute(&copy, kAttrFile); file && !file->value.empty()) {
    // The typed text is the circuit's own: it no longer comes from a file.
    file->value.clear();
    ShowChangedAttribute(file);
  }
  ShowSourceLine();
}

void CAttributeDlg::ShowChangedAttribute(const AttributeRecord* changed) {
  FillList();
  // The value field of the selected row is what OK applies: it must not bring the old
  // value back.
  if (edit_.Row(SelectedRow()) != changed) return;
  filling_ = true;
  value_->setEditText(Utf8(changed->value));
  filling_ = false;
}

// Runs after the commit and takes the name from the placed part, which by then has the committed
// attributes. The text is the box's current content.
void CAttributeDlg::StoreDefinitionIfEdited() {
  if (!HasDefinitionText() || !definitionEdited_) return;
  const std::string text = definition_->toPlainText().toStdString();
  if (edit_.ElectricalType() == kTypeSubckt)
    StoreSubcktDefinition(edit_.Document(), Trimmed(GetAttributeValue(&edit_.Placed(), kAttrName)), text);
  else
    StoreDefineStatement(edit_.Document(), StimulusDefineName(GetAttributeValue(&edit_.Placed(), kCommandAttribute)), text);
  definitionEdited_ = false;
}

// Commits this part and loads the next one into the same dialog. If the commit is refused, the
// dialog stays on the part the user must correct.
bool CAttributeDlg::Step(PartStep step) {
  // Read by CommitOrReport, so a model that was only named is not written in passing. It is reset
  // before the result is checked, so a later OK counts such models again.
  stepping_ = true;
  const bool committed = CommitOrReport();
  stepping_ = false;
  if (!committed) return false;
  CircuitElement* next = PartAttributeEdit::FindNextPart(edit_.Document().circuit, edit_.Placed(), step);
  edit_.Load(*next);
  LoadPart();
  return true;
}

bool RunPartAttributeDialog(QWidget* parent, CCirDoc& document, CircuitElement& part, bool navigation) {
  // While the dialog is open the statements it reads (the circuit's models, its curve's
  // test circuit) keep the letter case the user wrote, so a model written back keeps its
  // texts; a model given as AKO of another is read for its own parameters, not refused
  // for a base the dialog did not read.
  struct KeepStatementCase {
    // The old setting is saved before the constructor body changes it, and the destructor restores
    // it on any way out. Declared before the dialog, the guard is destroyed after it, so the
    // setting holds until the dialog is gone.
    bool kept = Compile().g_keepStatementCase;
    KeepStatementCase() { Compile().g_keepStatementCase = true; }
    ~KeepStatementCase() { Compile().g_keepStatementCase = kept; }
  } keepCase;
  CAttributeDlg dialog(parent, document, part, navigation);
  // True only after OK. Parts committed by the step buttons stay changed even if the dialog is
  // then cancelled.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace qv
