// The Style page of the Preferences sheet: the named text styles, each a row of the
// colour/font page with its name beside; Add, Delete and Default change the list, Cancel
// puts back the list the page found.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/text_styles.h"
#include "core/font_records.h"
#include "app/ui/color_font_page.h"
#include "app/ui/preferences_sheet.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

inline constexpr int kStyleNameEdit = 1664, kStyleAdd = 1665, kStyleDelete = 1666;

// Edits the live style list and keeps a copy for Cancel. The rows handed to the base page point at
// the fonts inside the list's elements, so whenever styles are added, removed or replaced while
// the page goes on being used, the rows must be rebuilt before they are used again.
class CPrefStylePage : public CColorFontPage {
 public:
  CPrefStylePage() : CColorFontPage(311, "Style") {
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* row = new QGridLayout;
    row->addWidget(new QLabel("Name:", this), 0, 0);
    name_ = new QLineEdit(this);
    SetControlId(name_, kStyleNameEdit);
    row->addWidget(name_, 0, 1, 1, 3);
    auto* add = new QPushButton("&Add", this);
    auto* remove = new QPushButton("&Delete", this);
    auto* byDefault = new QPushButton("Default", this);
    SetControlId(add, kStyleAdd);
    SetControlId(remove, kStyleDelete);
    SetControlId(byDefault, kCommandLoadDefaults);
    row->addWidget(add, 1, 1);
    row->addWidget(remove, 1, 2);
    row->addWidget(byDefault, 1, 3);
    column->insertLayout(1, row);
    connect(name_, &QLineEdit::textEdited, this, [this] { NameEdited(); });
    // Enter or leaving the field reports the name once more; NameEdited ignores a text equal to
    // the stored one, so this adds no second change.
    connect(name_, &QLineEdit::editingFinished, this, [this] { NameEdited(); });
    connect(add, &QPushButton::clicked, this, [this] { AddStyle(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteStyle(); });
    connect(byDefault, &QPushButton::clicked, this, [this] { LoadDefaults(); });
  }

  void OnInitDialog() override {
    // Copied before the page can change anything; Cancel assigns the whole list back, which undoes
    // additions, deletions, renames and font changes together.
    found_ = TextStyleList();
    RebuildRows(StyleRows(), 0);
    CColorFontPage::OnInitDialog();
    EnableControls();
  }
  void OnCancel() override { TextStyleList() = found_; }
  void LoadDefaults() override {
    RestoreDefaultTextStyles();
    Rebuild(0);
    SetModified();
  }

 protected:
  void RowSelected(int row) override {
    // Stays in force to the end of the method, so nothing done to the field here can come back
    // through NameEdited as a user's edit.
    const QSignalBlocker block(name_);
    const std::vector<TextStyle>& styles = TextStyleList();
    // With no valid row, such as -1 for an empty selection, the field is cleared.
    name_->setText(row >= 0 && row < static_cast<int>(styles.size())
                       ? QString::fromStdString(styles[static_cast<std::size_t>(row)].name)
                       : QString());
    name_->setEnabled(row >= 0);
  }

 private:
  // The references must be to the list's own elements, not copies, because each row keeps the
  // address of its style's font.
  static std::vector<ColorFontRow> StyleRows() {
    std::vector<ColorFontRow> rows;
    for (TextStyle& style : TextStyleList()) rows.push_back(ColorFontRow{style.name, &style.font});
    return rows;
  }
  // Gives the page fresh font pointers, refills the style combo and updates the enabled state;
  // needed after every change to the list's length.
  void Rebuild(int select) {
    RebuildRows(StyleRows(), select);
    FillStyleCombo();
    EnableControls();
  }
  void EnableControls() {
    const bool any = !TextStyleList().empty();
    name_->setEnabled(any && SelectedRow() >= 0);
    FontBox()->setEnabled(any);
  }
  void NameEdited() {
    const int row = SelectedRow();
    std::vector<TextStyle>& styles = TextStyleList();
    if (row < 0 || row >= static_cast<int>(styles.size())) return;
    const std::string text = name_->text().toStdString();
    if (text == styles[static_cast<std::size_t>(row)].name) return;
    styles[static_cast<std::size_t>(row)].name = text;
    // A rename moves no element, so the row's font pointer stays good and changing the item's text
    // is enough.
    if (QListWidgetItem* item = ObjectList()->item(row)) item->setText(name_->text());
    SetModified();
  }
  void AddStyle() {
    // Rows are stored while their font pointers still refer to the present elements; growing the
    // vector may move them.
    StoreRows();
    TextStyle style;
    style.name = "New Style";
    SetDefaultFont(style.font);
    const int index = AddTextStyle(style);
    Rebuild(index);
    SetModified();
  }
  void DeleteStyle() {
    const int row = SelectedRow();
    std::vector<TextStyle>& styles = TextStyleList();
    if (row < 0 || row >= static_cast<int>(styles.size())) return;
    // Comes before the erase for the same reason as in AddStyle: erasing shifts the later styles
    // under the rows' pointers.
    StoreRows();
    styles.erase(styles.begin() + row);
    // Selects the style above the deleted one: deleting row 2 selects row 1, and deleting row 0
    // selects the new first row. If the list is now empty, EnableControls disables the name and
    // the font box.
    Rebuild(row > 0 ? row - 1 : 0);
    SetModified();
  }

  QLineEdit* name_ = nullptr;
  std::vector<TextStyle> found_;
};

}  // namespace

CPropertyPage2* NewPrefStylePage() { return new CPrefStylePage; }

}  // namespace qv
