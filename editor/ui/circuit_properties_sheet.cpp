/*
 * Builds the tabbed Properties dialog of a circuit document, whose controls mostly write into the
 * live document as they are used. The constructor takes a snapshot before making a control, then
 * adds the tabs, some of them supplied by the application. OK stores what is still pending (grid
 * field, title block, hosted pages), while Cancel has the hosted pages undo their work and then
 * restores the snapshot. The grid field and title block exist only for schematics, so the methods
 * test those pointers before use.
 */
#include "editor/ui/circuit_properties_sheet.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/state_registry.h"
#include "editor/ui/circuit_sheet_page_makers.h"
#include "editor/ui/title_block_page.h"
#include "platform/property_sheet.h"
#include "platform/color_table.h"

namespace qv {
namespace {

// The class list's selection, remembered while the program runs.
int g_lastClass = 0;
// The callback puts the remembered row back to the first class. The constructor names this
// constant only so that it counts as used.
const bool g_registered = RegisterStateReset([] { g_lastClass = 0; });

// The palette shows colour table entries 0 to 15, in two rows of eight.
constexpr int kPaletteColours = 16;
constexpr int kSchematicWindowKind = 1, kTextWindowKind = 2;

}  // namespace

// schematic_ is null when the document is no CCirDoc; grids_ and titleBlock_ then stay null as
// well.
CircuitPropertiesSheet::CircuitPropertiesSheet(QWidget* parent, CCTDoc& document)
    : QDialog(parent), document_(document), schematic_(dynamic_cast<CCirDoc*>(&document)) {
  (void)g_registered;
  setObjectName("CircuitProperties");
  setWindowTitle("Properties");
  // This must come before any control is connected: reject() can only restore what was recorded
  // before the first change.
  opened_ = TakePropertiesSnapshot(document);
  classes_ = schematic_ ? SchematicColorClasses(*schematic_) : TextColorClasses(document);
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("PropertyPages");
  layout->addWidget(tabs);

  // Colour and font classes: the application's page with the font controls when it is
  // installed, else the colours alone.
  if (CircuitSheetPages().colourFont) {
    // Only a CTxtDoc has displaySettings to hand over; for any other document the page gets null.
    auto* text = dynamic_cast<CTxtDoc*>(&document);
    Host(tabs, CircuitSheetPages().colourFont(classes_, g_lastClass, text ? &text->displaySettings : nullptr));
  }
  else
    tabs->addTab(OwnColourPage(tabs), "Color/Font");

  // SPICE dialect.
  auto* spice = new QWidget(tabs);
  auto* spiceLayout = new QVBoxLayout(spice);
  auto* group = new QButtonGroup(spice);
  // Each button's group id is the dialect id itself, so the click handler can store it without a
  // lookup. A dialect that matches no choice leaves every button unchecked.
  for (const SpiceTypeChoice& choice : kSpiceTypeChoices) {
    auto* radio = new QRadioButton(choice.label, spice);
    radio->setObjectName(choice.label);
    radio->setChecked(document.spiceDialect == choice.id);
    group->addButton(radio, choice.id);
    spiceLayout->addWidget(radio);
  }
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { document_.spiceDialect = id; });
  tabs->addTab(spice, "Spice Type");

  // The bold grid interval of a schematic.
  if (schematic_) {
    auto* view = new QWidget(tabs);
    auto* viewLayout = new QGridLayout(view);
    grids_ = new QLineEdit(QString::number(schematic_->gridUser), view);
    grids_->setObjectName("UserGrids");
    // The validator only limits typing; ClampUserGrid in ApplyGrid decides the value that is
    // stored.
    grids_->setValidator(new QIntValidator(-9999, 9999, grids_));
    auto* byDefault = new QPushButton("Default", view);
    byDefault->setObjectName("Default");
    auto* setDefault = new QPushButton("Set Default", view);
    setDefault->setObjectName("SetDefault");
    // Push buttons in a dialog are auto-default and would take over the Enter key from OK while
    // they have the focus.
    for (QPushButton* b : {byDefault, setDefault}) b->setAutoDefault(false);
    viewLayout->addWidget(new QLabel("User Grids", view), 0, 0);
    viewLayout->addWidget(grids_, 0, 1);
    viewLayout->addWidget(byDefault, 1, 0);
    viewLayout->addWidget(setDefault, 1, 1);
    viewLayout->setRowStretch(2, 1);
    connect(grids_, &QLineEdit::editingFinished, this, [this] { ApplyGrid(); });
    connect(byDefault, &QPushButton::clicked, this, [this] {
      grids_->setText(QString::number(DefaultUserGrid()));
      ApplyGrid();
    });
    connect(setDefault, &QPushButton::clicked, this, [this] {
      // The field is applied first, so the default receives the clamped number and not the raw
      // text.
      ApplyGrid();
      DefaultUserGrid() = schematic_->gridUser;
    });
    tabs->addTab(view, "View");
    titleBlock_ = new TitleBlockPage(*schematic_, tabs);
    tabs->addTab(titleBlock_, "Title Block");
  }
  // A maker that is not installed and a maker that returns null both leave the tab out.
  if (CircuitSheetPages().toolBar)
    if (CPropertyPage2* bar = CircuitSheetPages().toolBar(schematic_ ? kSchematicWindowKind : kTextWindowKind))
      Host(tabs, bar);
  // The application's pages build their controls when first shown, as in any sheet.
  const auto initShown = [this, tabs](int index) {
    // The sheet's own tabs are not in hosted_, so nothing happens for them. The test of shown
    // keeps a page from being loaded again, over the user's edits, when its tab is revisited.
    for (CPropertyPage2* page : hosted_)
      if (page == tabs->widget(index) && !page->shown) page->OnInitDialog();
  };
  connect(tabs, &QTabWidget::currentChanged, this, initShown);
  // The first tab became current while the tabs were being added, before the signal was connected,
  // so it is set up by hand.
  initShown(tabs->currentIndex());

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  buttons->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  cancel->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this, &CircuitPropertiesSheet::accept);
  connect(cancel, &QPushButton::clicked, this, &CircuitPropertiesSheet::reject);
  // The remembered row may come from a document with a longer class list; row 0 is taken then.
  // Selecting the row also colours the sample through currentRowChanged.
  if (objects_) objects_->setCurrentRow(g_lastClass < objects_->count() ? g_lastClass : 0);
}

// List rows and classes_ share one order, so a row number serves directly as an index into
// classes_.
QWidget* CircuitPropertiesSheet::OwnColourPage(QTabWidget* tabs) {
  auto* colours = new QWidget(tabs);
  auto* colourLayout = new QHBoxLayout(colours);
  objects_ = new QListWidget(colours);
  objects_->setObjectName("Objects");
  for (const ColorClass& c : classes_) objects_->addItem(c.name);
  colourLayout->addWidget(objects_);
  auto* right = new QVBoxLayout;
  colourLayout->addLayout(right);
  auto* palette = new QGridLayout;
  right->addLayout(palette);
  for (int i = 0; i < kPaletteColours; ++i) {
    auto* button = new QPushButton(colours);
    button->setObjectName(QString("Colour%1").arg(i));
    button->setFixedSize(22, 22);
    button->setAutoDefault(false);
    button->setStyleSheet(QString("background-color: %1").arg(ColorTable::Get().Color(i).name()));
    connect(button, &QPushButton::clicked, this, [this, i] { SetSelectedColour(i); });
    // Button 11, for example, lands in row 1, column 3.
    palette->addWidget(button, i / 8, i % 8);
  }
  sample_ = new QLabel("AaBbYyZz123", colours);
  sample_->setObjectName("Sample");
  sample_->setMinimumHeight(40);
  sample_->setAlignment(Qt::AlignCenter);
  right->addWidget(sample_);
  right->addStretch();
  connect(objects_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is -1 when nothing is current; the remembered one is kept then.
    if (row >= 0) g_lastClass = row;
    ShowClass();
  });

  return colours;
}

// The tab widget becomes the page's parent and owns it; hosted_ only borrows the pointer for the
// later set-up, OK and Cancel calls.
void CircuitPropertiesSheet::Host(QTabWidget* tabs, CPropertyPage2* page) {
  hosted_.push_back(page);
  tabs->addTab(page, QString::fromStdString(page->Caption()));
}

// Reads the colour from the class each time, so a new selection and a newly picked colour share
// this path.
void CircuitPropertiesSheet::ShowClass() {
  if (!objects_) return;
  const int row = objects_->currentRow();
  if (row < 0 || row >= static_cast<int>(classes_.size())) return;
  const QColor colour = ColorTable::Get().Color(classes_[static_cast<std::size_t>(row)].Colour());
  sample_->setStyleSheet(QString("color: %1; border: 1px solid gray").arg(colour.name()));
}

// Does nothing when the application's colour page is in use, as there is no class list of the
// sheet's own then.
void CircuitPropertiesSheet::SetSelectedColour(int index) {
  if (!objects_) return;
  const int row = objects_->currentRow();
  if (row < 0 || row >= static_cast<int>(classes_.size())) return;
  classes_[static_cast<std::size_t>(row)].SetColour(index);
  ShowClass();
}

// An empty field reads as 0 and is clamped like any other number. The result is written back so
// that the field shows what was stored.
void CircuitPropertiesSheet::ApplyGrid() {
  if (!schematic_ || !grids_) return;
  const int value = ClampUserGrid(grids_->text().toInt());
  grids_->setText(QString::number(value));
  schematic_->gridUser = value;
}

void CircuitPropertiesSheet::accept() {
  ApplyGrid();
  if (titleBlock_) titleBlock_->Apply();
  // A page that was never shown has not loaded its controls, so its OnOK would store values the
  // user never saw.
  for (CPropertyPage2* page : hosted_)
    if (page->shown) page->OnOK();
  document_.edited = true;
  document_.modified = true;
  QDialog::accept();
}

void CircuitPropertiesSheet::reject() {
  for (CPropertyPage2* page : hosted_)
    if (page->shown) page->OnCancel();
  // The snapshot is restored after the pages' own OnCancel, so it has the last word on what it
  // covers.
  RestorePropertiesSnapshot(document_, opened_);
  QDialog::reject();
}

bool RunCircuitPropertiesSheet(QWidget* parent, CCTDoc& document) {
  CircuitPropertiesSheet sheet(parent, document);
  return sheet.exec() == QDialog::Accepted;
}

}  // namespace qv
