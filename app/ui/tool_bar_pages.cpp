/*
 * Implements the property pages that choose which tool bar buttons show, where a window's bar
 * sits, how the main bars' component buttons look and what the component palettes are called. A
 * button page copies its source list into working_ when it opens, its controls change only that
 * copy, and OnOK writes the visible states back. The main page keeps further working copies of
 * glyphs, names and shown bars, and refuses OK while a component button has no usable name.
 * Backups taken on opening let OnCancel undo what was already applied.
 */
#include "app/ui/tool_bar_pages.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/app_state.h"
#include "app/ui/button_icons.h"
#include "app/ui/find_component_dialog.h"
#include "app/ui/main_window.h"
#include "circuit/component_definition.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/string_table.h"
#include "platform/control_ids.h"
#include "platform/prompt_status_bar.h"

namespace qv {

// The magnified component button: 23 x 22 cells, the glyph's 16 x 15 pixels three cells in
// from the left and top; a press inverts a pixel and a drag paints the state it gave.
class GlyphEditor : public QWidget {
 public:
  // Eight pixels a cell and a margin of two on each side make 188 x 180, so the cell size computed
  // in paintEvent and Edit comes to 8.
  explicit GlyphEditor(QWidget* parent) : QWidget(parent) { setFixedSize(23 * 8 + 4, 22 * 8 + 4); }
  // Not owned: it points into the page's working glyphs, and is null while no component button is
  // selected, when only the background is painted and the mouse does nothing.
  ComponentGlyph* glyph = nullptr;
  std::function<void()> edited;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = rect().adjusted(2, 2, -2, -2);
    painter.fillRect(area, palette().color(QPalette::Button));
    if (!glyph) return;
    const double w = area.width() / 23.0, h = area.height() / 22.0;
    const QColor ink = palette().color(QPalette::ButtonText);
    // Bit c of a row is the pixel in column c, with bit 0 leftmost: a row of 5 fills columns 0 and
    // 2, drawn in cells 3 and 5.
    for (int r = 0; r < kComponentGlyphRows; ++r)
      for (int c = 0; c < kComponentGlyphColumns; ++c)
        if ((*glyph)[static_cast<std::size_t>(r)] >> c & 1)
          painter.fillRect(QRectF(area.left() + (c + 3) * w, area.top() + (r + 3) * h, w, h), ink);
    painter.setPen(QColor(Qt::gray));
    painter.drawRect(QRectF(area.left() + 3 * w, area.top() + 3 * h, 16 * w, 15 * h));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Edit(event->position(), true);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // A move event has no button() of its own, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton) Edit(event->position(), false);
  }

 private:
  void Edit(QPointF at, bool press) {
    const QRect area = rect().adjusted(2, 2, -2, -2);
    if (!glyph || !area.contains(at.toPoint())) return;
    const int cellColumn = static_cast<int>((at.x() - area.left()) / (area.width() / 23.0));
    const int cellRow = static_cast<int>((at.y() - area.top()) / (area.height() / 22.0));
    // Many moves fall in one cell, so the pixel painted last is skipped; the stored column and row
    // are without the margin, hence the 3. A press is not skipped, so a second click on a pixel
    // inverts it again.
    if (!press && cellColumn == lastColumn_ + 3 && cellRow == lastRow_ + 3) return;
    const int column = cellColumn - 3, row = cellRow - 3;
    if (column < 0 || column >= kComponentGlyphColumns || row < 0 || row >= kComponentGlyphRows) return;
    std::int32_t& bits = (*glyph)[static_cast<std::size_t>(row)];
    // With bits 4, a press on column 2 leaves 0 and sets dragValue_ to 0, so the drag erases; a
    // press on a clear pixel sets it to 1, and the drag draws.
    if (press) {
      bits ^= 1 << column;
      dragValue_ = bits >> column & 1;
    } else if (dragValue_) {
      bits |= 1 << column;
    } else {
      bits &= ~(1 << column);
    }
    lastColumn_ = column;
    lastRow_ = row;
    update();
    if (edited) edited();
  }
  // -100 matches no cell, so the first move is not taken for a repeat.
  int lastColumn_ = -100, lastRow_ = -100, dragValue_ = 0;
};

namespace {

// A row of the group list, not a group number; it outlives the sheet and is shared by the pages
// built on CToolBarPage.
int g_rememberedGroup = 0;
const bool g_registered = RegisterStateReset([] { g_rememberedGroup = 0; });

// Indexed by group number, the same number as an entry's source; used where the string table has
// no text for the group.
const char* const kGroupNames[11] = {"File", "Edit", "Component", "Windows", "Options", "Analysis",
                                     "Box",  "Mode", "View",      "Scope",   "Cursor"};

QPushButton* BarButton(const char* text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  SetControlId(button, id);
  // Otherwise Enter pressed in the dialog could trigger this button instead of the default one.
  button->setAutoDefault(false);
  return button;
}

// The default buttons depend on the screen width; a width not yet set counts as 1024.
int ScreenWidthNow() { return App().screenWidth > 0 ? App().screenWidth : 1024; }

}  // namespace

int& RememberedToolBarGroup() {
  (void)g_registered;
  return g_rememberedGroup;
}

// ---- Tool bar page ----

CToolBarPage::CToolBarPage(int templateId, std::string caption, int kind)
    : CPropertyPage2(templateId, std::move(caption)), kind_(kind) {
  auto* row = new QHBoxLayout(this);
  auto* groupBox = new QGroupBox("Tool Bar", this);
  auto* groupLayout = new QVBoxLayout(groupBox);
  groups_ = new QListWidget(groupBox);
  SetControlId(groups_, kToolBarGroupList);
  groupLayout->addWidget(groups_);
  groups_->setMaximumWidth(130);
  row->addWidget(groupBox);
  auto* buttonBox = new QGroupBox("Buttons", this);
  auto* buttonLayout = new QVBoxLayout(buttonBox);
  buttons_ = new QListWidget(buttonBox);
  SetControlId(buttons_, kToolBarButtonList);
  buttons_->setIconSize(QSize(23, 22));
  buttons_->setMaximumWidth(110);
  buttonLayout->addWidget(buttons_);
  row->addWidget(buttonBox);
  // Derived pages add their own controls to this column through Column().
  column_ = new QVBoxLayout;
  row->addLayout(column_);
  showButton_ = new QCheckBox("Show Button", this);
  SetControlId(showButton_, kToolBarShowButton);
  column_->addWidget(showButton_);
  auto* allOn = BarButton("All On", kToolBarAllOn, this);
  auto* byDefault = BarButton("&Default", kToolBarDefault, this);
  auto* allOff = BarButton("All Off", kToolBarAllOff, this);
  auto* buttonRow = new QHBoxLayout;
  for (QPushButton* b : {allOn, byDefault, allOff}) buttonRow->addWidget(b);
  column_->addLayout(buttonRow);
  connect(groups_, &QListWidget::currentRowChanged, this, [this] { FillButtonList(); });
  connect(buttons_, &QListWidget::currentRowChanged, this, [this] { UpdateButtonControls(); });
  // The button under the pointer explains itself; the prompt goes when the pointer leaves.
  buttons_->setMouseTracking(true);
  buttons_->viewport()->setMouseTracking(true);
  connect(buttons_, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) { ShowButtonPrompt(item); });
  // The pointer moves over the list's viewport, a child widget, so its enter and leave events are
  // watched there.
  buttons_->viewport()->installEventFilter(this);
  connect(buttons_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Only a check mark the user changed (the images change too).
    const bool checked = item->checkState() == Qt::Checked;
    if (checked == working_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())].visible) return;
    // OnShowButton works on the current item, so the clicked one becomes current first. That
    // reloads the check box from the old state in working_, which is why the new state is set only
    // afterwards.
    if (item != buttons_->currentItem()) buttons_->setCurrentItem(item);
    showButton_->setChecked(item->checkState() == Qt::Checked);
    OnShowButton();
  });
  // clicked comes from the user alone; the setChecked calls in this class do not set it off.
  connect(showButton_, &QCheckBox::clicked, this, [this] { OnShowButton(); });
  connect(allOn, &QPushButton::clicked, this, [this] { ShowAllButtons(); });
  connect(byDefault, &QPushButton::clicked, this, [this] { LoadDefaults(); });
  connect(allOff, &QPushButton::clicked, this, [this] { HideAllButtons(); });
}

void CToolBarPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  if (source_) backup_ = working_ = *source_;
  // With the signals blocked, selecting a row does not fill the button list, so FillButtonList is
  // called once at the end.
  const QSignalBlocker block(groups_);
  groups_->clear();
  componentGroupItem_ = 0;
  for (int g = 0; g < 11; ++g) {
    bool present = false;
    for (const ButtonEntry& entry : working_) present = present || (entry.command != 0 && entry.source == g);
    if (!present) continue;
    // Groups without buttons are left out, so list rows and group numbers differ: with only groups
    // 0 and 2 present, the Component group is row 1. OnOK of the main page needs this row to
    // return to the group.
    if (g == kGroupComponent) componentGroupItem_ = groups_->count();
    const char* name = FindStringText(11200 + g);
    auto* item = new QListWidgetItem(name ? name : kGroupNames[g], groups_);
    item->setData(Qt::UserRole, g);
  }
  int& remembered = RememberedToolBarGroup();
  // The remembered row may come from a page with more groups; remembered is a reference, so the
  // fall back to the first row is stored too.
  if (remembered >= groups_->count()) remembered = 0;
  groups_->setCurrentRow(groups_->count() > 0 ? remembered : -1);
  FillButtonList();
}

int CToolBarPage::SelectedGroup() const {
  const QListWidgetItem* item = groups_->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Gives an index into working_, not a list row, since the list holds a single group's buttons;
// each item carries its index as user data. The result is -1 with nothing selected.
int CToolBarPage::SelectedEntry() const {
  const QListWidgetItem* item = buttons_->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

QIcon CToolBarPage::ButtonImage(const ButtonEntry& entry) const {
  return entry.row >= 0 ? ToolButtonIcon(ToolButtonTable()[static_cast<std::size_t>(entry.row)]) : QIcon();
}

void CToolBarPage::FillButtonList() {
  // Adding and checking items would otherwise reach the itemChanged handler before their index is
  // set; the controls are brought up to date once below.
  const QSignalBlocker block(buttons_);
  buttons_->clear();
  const int group = SelectedGroup();
  if (group >= 0) {
    for (std::size_t i = 0; i < working_.size(); ++i) {
      const ButtonEntry& entry = working_[i];
      if (entry.command == 0 || entry.source != group) continue;
      auto* item = new QListWidgetItem(ButtonImage(entry), QString(), buttons_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(entry.visible ? Qt::Checked : Qt::Unchecked);
      item->setData(Qt::UserRole, static_cast<int>(i));
      if (entry.row >= 0) item->setToolTip(ToolButtonTable()[static_cast<std::size_t>(entry.row)].name);
    }
    if (buttons_->count() > 0) buttons_->setCurrentRow(0);
  }
  UpdateButtonControls();
}

void CToolBarPage::UpdateButtonControls() {
  const int entry = SelectedEntry();
  showButton_->setEnabled(entry >= 0);
  if (entry < 0) return;
  showButton_->setChecked(working_[static_cast<std::size_t>(entry)].visible);
  // The prompt explains the button the user is choosing, by pointer or keys; a list
  // filled when the page opens or a group changes prompts nothing.
  const bool chosen = buttons_->underMouse() || buttons_->hasFocus();
  // A page whose kind_ is -1, as the main page is built, prompts nothing from here, only through
  // ShowButtonPrompt.
  if (promptBar && promptBar->Shown() && kind_ >= 0 && chosen)
    promptBar->ShowPrompt(working_[static_cast<std::size_t>(entry)].command);
}

// The prompt of the button's command; none for no button.
void CToolBarPage::ShowButtonPrompt(const QListWidgetItem* item) {
  if (!promptBar || !promptBar->Shown()) return;
  promptBar->ShowPrompt(item ? working_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())].command : 0);
}

bool CToolBarPage::eventFilter(QObject* watched, QEvent* event) {
  const bool overButtons = watched == buttons_->viewport();
  // The base class sees the event first and its result is passed on, so the prompts never swallow
  // an event.
  const bool result = CPropertyPage2::eventFilter(watched, event);
  // itemAt takes viewport coordinates and gives null where no item lies, which asks for prompt 0.
  if (overButtons && event->type() == QEvent::Enter)
    ShowButtonPrompt(buttons_->itemAt(buttons_->viewport()->mapFromGlobal(QCursor::pos())));
  else if (overButtons && event->type() == QEvent::Leave)
    ShowButtonPrompt(nullptr);
  return result;
}

void CToolBarPage::OnShowButton() {
  const int entry = SelectedEntry();
  if (entry < 0) return;
  // working_ is the state that counts; the item's check mark follows it with signals blocked, so
  // its handler is not entered again.
  working_[static_cast<std::size_t>(entry)].visible = showButton_->isChecked();
  if (QListWidgetItem* item = buttons_->currentItem()) {
    const QSignalBlocker block(buttons_);
    item->setCheckState(showButton_->isChecked() ? Qt::Checked : Qt::Unchecked);
  }
  SetModified();
}

// Run after a bulk change to working_: it brings the check box and the listed items level with it.
// Items of other groups need nothing, as FillButtonList builds them from working_ when their group
// is chosen.
void CToolBarPage::FollowUp() {
  UpdateButtonControls();
  const QSignalBlocker block(buttons_);
  for (int i = 0; i < buttons_->count(); ++i) {
    QListWidgetItem* item = buttons_->item(i);
    item->setCheckState(working_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())].visible ? Qt::Checked
                                                                                                      : Qt::Unchecked);
  }
  SetModified();
}

void CToolBarPage::HideAllButtons() {
  // Reaches the entries of every group, not just the one listed.
  for (ButtonEntry& entry : working_) entry.visible = false;
  FollowUp();
}

void CToolBarPage::ShowAllButtons() {
  for (ButtonEntry& entry : working_) entry.visible = true;
  FollowUp();
}

void CToolBarPage::LoadDefaults() {
  int position = 1;
  const std::vector<ButtonEntry> defaults = DefaultWindowButtons(kind_, ScreenWidthNow(), position);
  // Entries are matched by command and take only the visible state; those without a match, and
  // those with command 0, keep theirs.
  for (ButtonEntry& entry : working_)
    for (const ButtonEntry& shown : defaults)
      if (shown.command == entry.command && entry.command != 0) entry.visible = shown.visible;
  FollowUp();
}

void CToolBarPage::OnOK() {
  // With no group selected currentRow() is -1, which is remembered as the first row.
  RememberedToolBarGroup() = std::max(groups_->currentRow(), 0);
  if (!source_) return;
  // Only the visible state is written back, and the shorter list sets the end should the source
  // have changed its length meanwhile.
  for (std::size_t i = 0; i < source_->size() && i < working_.size(); ++i) (*source_)[i].visible = working_[i].visible;
}

void CToolBarPage::OnCancel() {
  CPropertyPage2::OnCancel();
  // Until changes are applied the source has not been touched; afterwards the whole list returns
  // to its state on opening.
  if (applied && source_) *source_ = backup_;
}

// ---- A kind's window bar ----

CWindowToolBarPage::CWindowToolBarPage() : CToolBarPage(10187, "Tool Bar", -1) {
  auto* box = new QGroupBox("Position", this);
  auto* grid = new QGridLayout(box);
  // The index is the stored position: 0 left, 1 top, 2 right, 3 bottom.
  const char* const names[4] = {"Left", "Top", "Right", "Bottom"};
  const int ids[4] = {kToolBarLeft, kToolBarTop, kToolBarRight, kToolBarBottom};
  for (int i = 0; i < 4; ++i) {
    sides_[static_cast<std::size_t>(i)] = new QRadioButton(names[i], box);
    SetControlId(sides_[static_cast<std::size_t>(i)], ids[i]);
    grid->addWidget(sides_[static_cast<std::size_t>(i)], i / 2, i % 2);
    connect(sides_[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this] { SetModified(); });
  }
  Column()->addWidget(box);
  Column()->addStretch();
}

// Has to run before OnInitDialog, which copies the source set here. Both pointers lead into the
// kind's defaults, so OK changes those directly; a kind without a default bar leaves the page as
// it was.
void CWindowToolBarPage::SetDefaultsKind(int kind, std::string /*caption: the page's own, "Tool Bar"*/) {
  WindowBarDefault* bar = DefaultWindowBar(kind);
  if (!bar) return;
  kind_ = kind;
  SetSource(&bar->entries);
  position_ = &bar->position;
}

void CWindowToolBarPage::OnInitDialog() {
  positionOnOpen_ = position_ ? *position_ : 1;
  // Any value other than 0, 2 or 3 selects Top, so a stored 7 shows as 1.
  const int side = positionOnOpen_ == 0 ? 0 : positionOnOpen_ == 2 ? 2 : positionOnOpen_ == 3 ? 3 : 1;
  sides_[static_cast<std::size_t>(side)]->setChecked(true);
  CToolBarPage::OnInitDialog();
}

void CWindowToolBarPage::OnOK() {
  CToolBarPage::OnOK();
  if (!position_) return;
  *position_ = sides_[1]->isChecked() ? 1 : sides_[0]->isChecked() ? 0 : sides_[2]->isChecked() ? 2 : 3;
}

void CWindowToolBarPage::OnCancel() {
  CToolBarPage::OnCancel();
  // Done whether or not anything was applied; if nothing was, this writes the same value again.
  if (position_) *position_ = positionOnOpen_;
}

// ---- The main bars ----

CMainToolBarPage::CMainToolBarPage() : CToolBarPage(10189, "Main Tool Bar", -1) {
  SetSource(&MainButtonList());
  showBar_ = new QCheckBox("Show Tool Bar", this);
  SetControlId(showBar_, kToolBarShowBar);
  // Index 1 puts the box right below "Show Button", above the row of bulk buttons.
  Column()->insertWidget(1, showBar_);
  glyphs_ = new GlyphEditor(this);
  SetControlId(glyphs_, kToolBarGlyphEditor);
  Column()->addWidget(glyphs_);
  name_ = new QLineEdit(this);
  name_->setMaxLength(99);
  SetControlId(name_, kToolBarComponentName);
  Column()->addWidget(name_);
  // "Browse..." picks the button's component from the libraries by the Find Component
  // dialog, starting from the name typed.
  browse_ = new QPushButton("Browse...", this);
  browse_->setAutoDefault(false);
  SetControlId(browse_, kToolBarBrowse);
  Column()->addWidget(browse_);
  Column()->addStretch();
  connect(browse_, &QPushButton::clicked, this, [this] {
    if (!SelectedIsComponent()) return;
    const std::string start = name_->text().toStdString();
    const ComponentDefinition* chosen = FindComponentDialog(this, false, start.c_str());
    if (!chosen) return;
    name_->setText(QString::fromStdString(chosen->name));
    // setText does not emit editingFinished, so it is sent by hand to let the one handler below
    // store the name.
    emit name_->editingFinished();
  });
  connect(showBar_, &QCheckBox::clicked, this, [this](bool on) {
    const int group = SelectedGroup();
    // Only the first kMainToolBarCount groups have a main bar, and the group number is the bar's
    // index.
    if (group < 0 || group >= kMainToolBarCount) return;
    workingWanted_[static_cast<std::size_t>(group)] = on;
    SetModified();
  });
  connect(name_, &QLineEdit::editingFinished, this, [this] {
    if (!SelectedIsComponent()) return;
    // A component button's command, counted from kFirstComponentButton, is its index in the names
    // and glyphs.
    const int index = working_[static_cast<std::size_t>(SelectedEntry())].command - kFirstComponentButton;
    std::string& name = workingNames_[static_cast<std::size_t>(index)];
    // The signal also comes when the field loses focus without an edit, which must not mark the
    // page modified.
    if (name == name_->text().toStdString()) return;
    name = name_->text().toStdString();
    SetModified();
  });
  // The editor has already changed the pixel in workingGlyphs_ through its pointer, so only the
  // list images have to follow.
  glyphs_->edited = [this] {
    RepaintButtonImages();
    SetModified();
  };
}

bool CMainToolBarPage::SelectedIsComponent() const {
  const int entry = SelectedEntry();
  return entry >= 0 && working_[static_cast<std::size_t>(entry)].source == kGroupComponent;
}

QIcon CMainToolBarPage::ButtonImage(const ButtonEntry& entry) const {
  const int index = entry.command - kFirstComponentButton;
  if (entry.source != kGroupComponent || index < 0 || index >= kComponentButtonCount) return CToolBarPage::ButtonImage(entry);
  return ComponentGlyphIcon(workingGlyphs_[static_cast<std::size_t>(index)], palette().color(QPalette::ButtonText));
}

void CMainToolBarPage::RepaintButtonImages() {
  // A new icon emits itemChanged, which is meant for the user's check marks.
  const QSignalBlocker block(Buttons());
  for (int i = 0; i < Buttons()->count(); ++i) {
    QListWidgetItem* item = Buttons()->item(i);
    item->setIcon(ButtonImage(working_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())]));
  }
}

void CMainToolBarPage::OnInitDialog() {
  if (MainWindow* window = MainWindow::Instance()) {
    const std::vector<QToolBar*>& bars = window->MainToolBars();
    for (std::size_t b = 0; b < bars.size() && b < workingWanted_.size(); ++b) {
      // isHidden() tells of the bar itself, whereas isVisible() would also be false while its
      // window is not shown.
      const bool shown = !bars[b]->isHidden();
      bars[b]->setProperty("wanted", shown);
      workingWanted_[b] = backupWanted_[b] = shown;
    }
  }
  // These copies come before the base call, which fills the button list and so already reads the
  // glyphs and names.
  backupGlyphs_ = workingGlyphs_ = ComponentButtons().glyphs;
  backupNames_ = workingNames_ = ComponentButtons().names;
  CToolBarPage::OnInitDialog();
}

void CMainToolBarPage::UpdateButtonControls() {
  CToolBarPage::UpdateButtonControls();
  const bool component = SelectedIsComponent();
  glyphs_->setVisible(component);
  name_->setVisible(component);
  browse_->setVisible(component);
  if (component) {
    const int index = working_[static_cast<std::size_t>(SelectedEntry())].command - kFirstComponentButton;
    // The editor works directly on this array element, so there is nothing to copy back when
    // another button is selected.
    glyphs_->glyph = &workingGlyphs_[static_cast<std::size_t>(index)];
    glyphs_->update();
    name_->setText(QString::fromStdString(workingNames_[static_cast<std::size_t>(index)]));
  } else {
    glyphs_->glyph = nullptr;
  }
  const int group = SelectedGroup();
  showBar_->setEnabled(group >= 0 && group < kMainToolBarCount);
  if (group >= 0 && group < kMainToolBarCount) showBar_->setChecked(workingWanted_[static_cast<std::size_t>(group)]);
}

void CMainToolBarPage::ShowAllButtons() {
  for (ButtonEntry& entry : working_) {
    const int index = entry.command - kFirstComponentButton;
    // A component button without a name stays hidden, since OnOK would refuse it if shown.
    const bool unnamed = entry.source == kGroupComponent && index >= 0 && index < kComponentButtonCount &&
                         workingNames_[static_cast<std::size_t>(index)].empty();
    entry.visible = !unnamed;
  }
  workingWanted_.fill(true);
  FollowUp();
}

void CMainToolBarPage::LoadDefaults() {
  // The default glyphs and names, taken without touching the buttons in use.
  const ComponentButtonState inUse = ComponentButtons();
  // The reset acts on the shared state, so that state is saved before it and put back once the
  // defaults are copied.
  ResetComponentButtonsToDefault();
  workingGlyphs_ = ComponentButtons().glyphs;
  workingNames_ = ComponentButtons().names;
  ComponentButtons() = inUse;
  const int screenMask = ButtonScreenMask(ScreenWidthNow());
  for (ButtonEntry& entry : working_) {
    // An entry without a table row has no default and keeps its visible state.
    if (entry.row < 0) continue;
    const ToolButtonRow& row = ToolButtonTable()[static_cast<std::size_t>(entry.row)];
    const int index = entry.command - kFirstComponentButton;
    // workingNames_ already holds the default names here, so the test is on those and not on the
    // names being replaced.
    const bool unnamed = row.group == kGroupComponent && index >= 0 && index < kComponentButtonCount &&
                         workingNames_[static_cast<std::size_t>(index)].empty();
    entry.visible = !unnamed && IsButtonShownByDefault(row, screenMask);
  }
  workingWanted_.fill(true);
  // FollowUp refreshes only the check marks; the replaced glyphs need their images redrawn as
  // well.
  RepaintButtonImages();
  FollowUp();
}

void CMainToolBarPage::OnOK() {
  // Every shown component button, and every one renamed here, must name a loaded component.
  for (std::size_t i = 0; i < working_.size(); ++i) {
    const ButtonEntry& entry = working_[i];
    const int index = entry.command - kFirstComponentButton;
    if (entry.source != kGroupComponent || index < 0 || index >= kComponentButtonCount) continue;
    const std::string& name = workingNames_[static_cast<std::size_t>(index)];
    // Hidden buttons are checked only when their name was changed here: a name kept from
    // the settings may name a component of a library that is not loaded now.
    if (!entry.visible && (name.empty() || name == backupNames_[static_cast<std::size_t>(index)])) continue;
    if (!name.empty() && MenuCommandOfComponent(name) != 0) continue;
    // On a bad name this page comes to the front, okVeto is set on the sheet, and the return below
    // leaves before any setting is written.
    if (CPropertySheet2* sheet = Sheet()) {
      for (int p = 0; p < sheet->PageCount(); ++p)
        if (sheet->Page(p) == this) sheet->SetActivePage(p);
      sheet->okVeto = 1;
    }
    ReportMessage("PE", this, 11212);
    // Selecting the group fills the button list with its entries, so the loop can find the item
    // that carries index i.
    Groups()->setCurrentRow(componentGroupItem_);
    for (int item = 0; item < Buttons()->count(); ++item)
      if (Buttons()->item(item)->data(Qt::UserRole).toInt() == static_cast<int>(i)) Buttons()->setCurrentRow(item);
    // If the row was already current no signal is sent, so the controls are refreshed explicitly.
    UpdateButtonControls();
    return;
  }
  CToolBarPage::OnOK();
  // Names, glyphs and the bars' "wanted" marks are all stored before the window refreshes, so it
  // rebuilds from the new state.
  ComponentButtons().names = workingNames_;
  ComponentButtons().glyphs = workingGlyphs_;
  if (MainWindow* window = MainWindow::Instance()) {
    const std::vector<QToolBar*>& bars = window->MainToolBars();
    for (std::size_t b = 0; b < bars.size() && b < workingWanted_.size(); ++b)
      bars[b]->setProperty("wanted", workingWanted_[b]);
    window->RefreshComponentBars();
    window->ApplyMainToolBars();
  }
}

void CMainToolBarPage::OnCancel() {
  CToolBarPage::OnCancel();
  if (!applied) return;
  // Mirrors the end of OnOK with the backups: shared state first, then the bars.
  ComponentButtons().names = backupNames_;
  ComponentButtons().glyphs = backupGlyphs_;
  if (MainWindow* window = MainWindow::Instance()) {
    const std::vector<QToolBar*>& bars = window->MainToolBars();
    for (std::size_t b = 0; b < bars.size() && b < backupWanted_.size(); ++b)
      bars[b]->setProperty("wanted", backupWanted_[b]);
    window->RefreshComponentBars();
    window->ApplyMainToolBars();
  }
}

// ---- Component palettes ----

CComponentPalettesPage::CComponentPalettesPage() : CPropertyPage2(10188, "Component Palettes") {
  auto* grid = new QGridLayout(this);
  for (int j = 0; j < kComponentPaletteCount; ++j) {
    auto* box = new QGroupBox(QString("Palette %1").arg(j + 1), this);
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel("Name", box));
    names_[static_cast<std::size_t>(j)] = new QLineEdit(box);
    names_[static_cast<std::size_t>(j)]->setMaxLength(99);
    SetControlId(names_[static_cast<std::size_t>(j)], kPaletteNameFirst + j);
    row->addWidget(names_[static_cast<std::size_t>(j)]);
    shows_[static_cast<std::size_t>(j)] = new QCheckBox("Show", box);
    SetControlId(shows_[static_cast<std::size_t>(j)], kPaletteShowFirst + j);
    row->addWidget(shows_[static_cast<std::size_t>(j)]);
    // Fills the grid downwards, five to a column: j = 6, "Palette 7", lands in row 1, column 1.
    grid->addWidget(box, j % 5, j / 5);
    // textEdited comes only from typing, so the setText in OnInitDialog does not mark the page
    // modified.
    connect(names_[static_cast<std::size_t>(j)], &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(shows_[static_cast<std::size_t>(j)], &QCheckBox::clicked, this, [this] { SetModified(); });
  }
}

void CComponentPalettesPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  const std::vector<const ComponentDefinition*> order = ComponentsInMenuOrder();
  MainWindow* window = MainWindow::Instance();
  for (int j = 0; j < kComponentPaletteCount; ++j) {
    const std::size_t p = static_cast<std::size_t>(j);
    savedNames_[p] = ComponentButtons().paletteNames[p];
    names_[p]->setText(QString::fromStdString(savedNames_[p]));
    QToolBar* bar = window && p < window->ComponentPalettes().size() ? window->ComponentPalettes()[p] : nullptr;
    // The bar's "wanted" mark is kept for OnCancel, while the check box shows whether the bar is
    // hidden now; the two can differ.
    savedWanted_[p] = bar && bar->property("wanted").toBool();
    bool hasComponents = false;
    // The palette bits hold a number counted from 1, so a component with 3 there belongs to j = 2.
    // A palette that no component names cannot be switched by the user.
    for (const ComponentDefinition* d : order) hasComponents = hasComponents || (d->mask & kMaskPaletteBits) == j + 1;
    shows_[p]->setEnabled(hasComponents);
    shows_[p]->setChecked(bar && !bar->isHidden());
  }
}

void CComponentPalettesPage::OnOK() {
  MainWindow* window = MainWindow::Instance();
  for (int j = 0; j < kComponentPaletteCount; ++j) {
    const std::size_t p = static_cast<std::size_t>(j);
    const std::string text = names_[p]->text().left(99).toStdString();
    // An emptied field keeps the palette's earlier name.
    if (!text.empty()) ComponentButtons().paletteNames[p] = text;
    if (window && p < window->ComponentPalettes().size())
      window->ComponentPalettes()[p]->setProperty("wanted", shows_[p]->isChecked());
  }
  if (window) window->RefreshComponentPalettes();
  CPropertyPage2::OnOK();
}

void CComponentPalettesPage::OnCancel() {
  MainWindow* window = MainWindow::Instance();
  for (int j = 0; j < kComponentPaletteCount; ++j) {
    const std::size_t p = static_cast<std::size_t>(j);
    // Restores without asking whether anything was applied; if nothing was, the names are simply
    // written again.
    ComponentButtons().paletteNames[p] = savedNames_[p];
    if (window && p < window->ComponentPalettes().size())
      window->ComponentPalettes()[p]->setProperty("wanted", savedWanted_[p]);
  }
  if (window) window->RefreshComponentPalettes();
  CPropertyPage2::OnCancel();
}

}  // namespace qv
