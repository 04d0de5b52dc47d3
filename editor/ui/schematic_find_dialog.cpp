/*
 * Builds the Find dialog and runs its searches against the view's document. The text, kind, exact
 * flag and history live in the shared SchematicSearch() state, which outlasts the dialog and lets
 * a repeated find work without opening it. Opening the dialog fills the history and, when there is
 * one, searches its newest listed entry at once. The Search button writes the controls into the
 * shared state before searching, while picking a list entry searches directly and leaves that
 * state alone. Hits are handed to the view to show.
 */
#include "editor/ui/schematic_find_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/schematic_search.h"
#include "editor/ui/schematic_view.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

constexpr int kPreviousCombo = 115, kCurrentList = 1247, kExactMatch = 5706, kSearchButton = 1249, kCloseButton = 8;
constexpr int kKindIds[6] = {kSearchPartName,      kSearchNodeName, kSearchAttributeText,
                             kSearchComponentType, kSearchGridText, kSearchAll};
constexpr const char* kKindTexts[6] = {"Part Name", "Node Name", "Attribute Text", "Component Type", "Grid Text", "All"};
constexpr int kMaxSearchText = 255;

// Kept outside the dialog, because each Find builds a new one; CDialog2 receives its address.
PointValue g_findPosition{-1, -1};

// Search texts are held as Latin-1 bytes and the lists convert them back the same way; characters
// outside Latin-1 do not survive.
std::string Latin1(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

CSchematicFindDlg::CSchematicFindDlg(CCirView& view)
    : CDialog2(kSchematicFindDialog, &g_findPosition, &view), view_(view) {
  setWindowTitle("Find");
  setObjectName("SchematicFindDialog");
  auto* grid = new QGridLayout(Body());
  auto* previousBox = new QGroupBox("Previous");
  auto* previousLayout = new QVBoxLayout(previousBox);
  previous = new QComboBox;
  previous->setEditable(true);
  previous->setObjectName("Previous");
  previous->setMinimumWidth(MapDialogUnitsX(this, 120));
  SetControlId(previous, kPreviousCombo);
  previousLayout->addWidget(previous);
  grid->addWidget(previousBox, 0, 0);

  auto* currentBox = new QGroupBox("Current");
  auto* currentLayout = new QVBoxLayout(currentBox);
  current = new QListWidget;
  current->setObjectName("Current");
  current->setSortingEnabled(true);
  SetControlId(current, kCurrentList);
  // Lets eventFilter see the list's key releases, which the itemClicked signal does not cover.
  current->installEventFilter(this);
  currentLayout->addWidget(current);
  grid->addWidget(currentBox, 1, 0);

  exactMatch = new QCheckBox("Exact Match");
  exactMatch->setObjectName("ExactMatch");
  SetControlId(exactMatch, kExactMatch);
  grid->addWidget(exactMatch, 2, 0);

  auto* kindBox = new QGroupBox("Search On");
  auto* kindLayout = new QVBoxLayout(kindBox);
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 6; ++i) {
    kinds[i] = new QRadioButton(kKindTexts[i]);
    kinds[i]->setObjectName(QString("Kind%1").arg(kKindIds[i]));
    SetControlId(kinds[i], kKindIds[i]);
    // The button's id is the kind itself, so idClicked delivers a value that FillCurrent can use
    // directly.
    group->addButton(kinds[i], kKindIds[i]);
    kindLayout->addWidget(kinds[i]);
  }
  grid->addWidget(kindBox, 0, 1, 2, 1);

  auto* buttons = new QVBoxLayout;
  AddCommandButton(this, buttons, kSearchButton, "Search")->setDefault(true);
  AddCommandButton(this, buttons, kCloseButton, "Close");
  AddCommandButton(this, buttons, kIdHelp, "&Help...");
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 2, 3, 1);

  // idClicked comes only from the user's clicks, not from setChecked, so code that calls SetKind
  // has to fill the list itself. A kind already listed is not gathered again.
  connect(group, &QButtonGroup::idClicked, this, [this](int kind) {
    if (kind != listedKind_) FillCurrent(kind);
  });
  connect(previous, &QComboBox::activated, this, [this](int index) { PreviousChosen(index); });
  connect(current, &QListWidget::itemClicked, this, [this] { CurrentChosen(); });
}

int CSchematicFindDlg::CheckedKind() const {
  for (int i = 0; i < 6; ++i)
    if (kinds[i]->isChecked()) return kKindIds[i];
  return kSearchAll;
}

void CSchematicFindDlg::SetKind(int kind) {
  // In an exclusive group Qt ignores unchecking the checked button; checking the new one is what
  // clears the old. A kind that matches no button therefore leaves the choice as it was.
  for (int i = 0; i < 6; ++i) kinds[i]->setChecked(kKindIds[i] == kind);
}

void CSchematicFindDlg::FillPrevious() {
  const SchematicSearchState& s = SchematicSearch();
  previous->clear();
  // Empty history texts are skipped, so a row in the combo box may differ from its place in the
  // history. Each row carries its own kind letter for that reason.
  for (int i = 0; i < s.history.count; ++i)
    if (!s.history.texts[static_cast<std::size_t>(i)].empty())
      previous->addItem(QString::fromLatin1(s.history.texts[static_cast<std::size_t>(i)].c_str()),
                        s.history.values[static_cast<std::size_t>(i)]);
  // Clearing and refilling the combo box disturbs its edit field, so the last search text is put
  // back at the end.
  previous->setEditText(QString::fromLatin1(s.text.c_str()));
}

void CSchematicFindDlg::FillCurrent(int kind) {
  current->clear();
  listedKind_ = kind;
  for (const std::string& text : SchematicSearchEntries(view_.Doc(), kind)) {
    auto* item = new QListWidgetItem(QString::fromLatin1(text.c_str()), current);
    // The kind is stored with the entry, so CurrentChosen searches by the kind the list was filled
    // for.
    item->setData(Qt::UserRole, kind);
  }
}

void CSchematicFindDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  SchematicSearchState& s = SchematicSearch();
  // Entries saved without a kind search everything.
  for (int i = 0; i < s.history.count; ++i)
    if (s.history.values[static_cast<std::size_t>(i)] == 0) s.history.values[static_cast<std::size_t>(i)] = 'a';
  FillPrevious();
  exactMatch->setChecked(s.exact);
  // Choosing the first entry sets its kind, fills the list, as listedKind_ starts at -1, and
  // searches. Without history the same setup is done here for all kinds, with no search.
  if (s.history.count > 0 && !s.history.texts[0].empty()) {
    PreviousChosen(0);
  } else {
    SetKind(kSearchAll);
    FillCurrent(kSearchAll);
  }
  previous->setEditText(QString::fromLatin1(s.text.c_str()));
  previous->lineEdit()->selectAll();
  previous->setFocus();
}

void CSchematicFindDlg::PreviousChosen(int index) {
  if (index < 0 || index >= previous->count()) return;
  const int kind = SearchKindOfLetter(static_cast<char>(previous->itemData(index).toInt()));
  SetKind(kind);
  if (kind != listedKind_) FillCurrent(kind);
  view_.ShowSearchHit(
      SearchSchematic(view_.Doc(), Latin1(previous->itemText(index)), kind, false, true, exactMatch->isChecked()));
}

void CSchematicFindDlg::CurrentChosen() {
  QListWidgetItem* item = current->currentItem();
  if (!item) return;
  previous->setEditText(item->text());
  view_.ShowSearchHit(
      SearchSchematic(view_.Doc(), Latin1(item->text()), item->data(Qt::UserRole).toInt(), false, true, true));
  // Focus goes back to the list so that the arrow keys go on working there.
  current->setFocus();
}

bool CSchematicFindDlg::eventFilter(QObject* watched, QEvent* event) {
  // Acting on the release means the list has already handled the press, so currentItem is up to
  // date.
  if (watched == current && event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) CurrentChosen();
  }
  return CDialog2::eventFilter(watched, event);
}

void CSchematicFindDlg::OnCommand(int id) {
  switch (id) {
    case kSearchButton: {
      SchematicSearchState& s = SchematicSearch();
      s.kind = CheckedKind();
      s.exact = exactMatch->isChecked();
      // Cut to 255 characters before it is stored; FillPrevious then shows the cut text in the
      // edit field. An empty text is searched but not added to the history.
      s.text = Latin1(previous->currentText()).substr(0, kMaxSearchText);
      if (!s.text.empty()) s.history.Add(s.text, SearchKindLetter(s.kind));
      FillPrevious();
      view_.ShowSearchHit(SearchSchematic(view_.Doc(), s.text, s.kind, false, false, s.exact));
      // Keeps the dialog in front after the view has shown the hit, ready for the next Search.
      activateWindow();
      break;
    }
    case kCloseButton:
    case kIdCancel: CloseDialog(kIdCancel); break;
    default: break;
  }
}

void FindInSchematic(CCirView& view, bool prompt) {
  SchematicSearchState& s = SchematicSearch();
  // Repeating needs a stored text; with none the dialog opens even though no prompt was asked for.
  if (!prompt && !s.text.empty()) {
    view.ShowSearchHit(SearchSchematic(view.Doc(), s.text, s.kind, false, false, s.exact));
    return;
  }
  CSchematicFindDlg dialog(view);
  dialog.DoModal();
}

}  // namespace qv
