/*
 * Lets the user arrange a parts report for a circuit, then writes it. RunBillOfMaterialsCommand
 * loads the settings into a local copy, which the main dialog edits directly through a reference.
 * TakeValues carries the controls into the settings and ShowValues carries them back; Apply and
 * Default call the first before they change the settings and the second after, so edits in hand
 * are not lost. LayoutColumns rebuilds the grid from the column order. After OK the settings go
 * into the circuit before the report is written, so a failed write does not lose them.
 */
#include "translate/ui/bom_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>
#include <sstream>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_element.h"
#include "core/clock_text.h"
#include "core/number_eval.h"
#include "core/document_types.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/dialog_controls.h"
#include "platform/file_filters.h"
#include "platform/typed_file_dialog.h"
#include "translate/bom_report.h"
#include "translate/bom_settings.h"

namespace qv {
namespace {

// Ids ending in First are bases to which an index is added: the show boxes of columns 0 to 6 are
// 1469 to 1475 and the user combo boxes 1476 to 1479. New ids must stay clear of these ranges.
constexpr int kFileEdit = 115, kBrowse = 1363, kExpand = 1525, kViewReport = 1540, kOrderEdit = 1539,
              kApplyOrder = 1538, kShowFirst = 1469, kUserComboFirst = 1476, kPartsShow = 1480,
              kFormatFirst = 1501, kDefault = 1348;
constexpr int kWidthEdit = 1541, kDigitsEdit = 1542;
// Shown for a user column without an attribute. The settings hold an empty name for it, and
// UserText turns one into the other.
constexpr const char* kNone = "<None>";

const char* const kShowTexts[7] = {"Type", "Value/Model", "Qty.", "Unit Power", "Total Power", "Unit Cost",
                                   "Total Cost"};

QRadioButton* Radio(QWidget* dialog, int id) { return FindControlAs<QRadioButton>(dialog, id); }

// Dialog 291: kind, alignment, width and digits of one column.
class CBOMFormatDlg : public CDialog2 {
 public:
  // The column is edited in place, by Default even before OK is pressed, so the caller must keep a
  // copy to undo a Cancel. userWidth is the width that Default gives a user column.
  CBOMFormatDlg(BomColumn& column, int index, const std::string& title, int userWidth, QWidget* parent)
      : CDialog2(291, static_cast<PointValue*>(nullptr), parent), column_(column), index_(index),
        userWidth_(userWidth) {
    setWindowTitle(QString::fromStdString("Format: " + title));
    setObjectName("BomFormat");
    auto* layout = new QVBoxLayout(Body());
    auto* kinds = new QGroupBox("Type");
    auto* kindLayout = new QVBoxLayout(kinds);
    kindLayout->addWidget(MakeRadio(kBomKindText, "Text"));
    kindLayout->addWidget(MakeRadio(kBomKindNumber, "Number"));
    auto* aligns = new QGroupBox("Alignment");
    auto* alignLayout = new QVBoxLayout(aligns);
    alignLayout->addWidget(MakeRadio(kBomAlignLeft, "Left"));
    alignLayout->addWidget(MakeRadio(kBomAlignCenter, "Center"));
    alignLayout->addWidget(MakeRadio(kBomAlignRight, "Right"));
    auto* top = new QHBoxLayout;
    top->addWidget(kinds);
    top->addWidget(aligns);
    layout->addLayout(top);
    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel("Width"), 0, 0);
    numbers->addWidget(width_ = new QLineEdit, 0, 1);
    SetControlId(width_, kWidthEdit);
    numbers->addWidget(new QLabel("Digits"), 1, 0);
    numbers->addWidget(digits_ = new QLineEdit, 1, 1);
    SetControlId(digits_, kDigitsEdit);
    layout->addLayout(numbers);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdOk, "OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "Cancel");
    AddCommandButton(this, buttons, kDefault, "Default");
    layout->addLayout(buttons);
    // Text-only columns cannot be numbers and number columns cannot be text.
    const int lock = DefaultBomColumnTypeTable[index];
    Radio(this, kBomKindText)->setEnabled(!(lock & 1));
    Radio(this, kBomKindNumber)->setEnabled(!(lock & 2));
    for (int id : {kBomKindText, kBomKindNumber})
      connect(Radio(this, id), &QRadioButton::toggled, this, [this] { UpdateDigits(); });
  }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    Show();
  }

  void OnCommand(int id) override {
    if (id != kDefault) return;
    // The reset works on a whole BomSettings, so a scratch one carries this column through it at
    // its own index, and the user's other columns are not touched.
    BomSettings defaults;
    defaults.columns[index_] = column_;
    ResetBomSettings(defaults, index_);
    column_ = defaults.columns[index_];
    if (index_ >= kBomUser1 && index_ <= kBomUser4) column_.width = userWidth_;
    Show();
  }

  void OnOK() override {
    bool okWidth = false, okDigits = false;
    const int width = width_->text().trimmed().toInt(&okWidth);
    const int digits = digits_->text().trimmed().toInt(&okDigits);
    // Digits may be blank while its field is disabled, as it is for Text; the column then keeps
    // its old digits. Both numbers are checked before column_ changes, and the early return leaves
    // the dialog open.
    if (!okWidth || (!okDigits && digits_->isEnabled())) {
      ReportMessage("F", "Please enter an integer.");
      (okWidth ? digits_ : width_)->setFocus();
      return;
    }
    column_.width = width;
    if (okDigits) column_.digits = digits;
    // Kind and alignment are stored as the ids of their radio buttons, which is why Show can look
    // a button up by the value. These loops need the ids of a group to be consecutive.
    for (int id = kBomKindText; id <= kBomKindNumber; ++id)
      if (Radio(this, id)->isChecked()) column_.kind = id;
    for (int id = kBomAlignLeft; id <= kBomAlignRight; ++id)
      if (Radio(this, id)->isChecked()) column_.alignment = id;
    CDialog2::OnOK();
  }

 private:
  QRadioButton* MakeRadio(int id, const char* text) {
    auto* radio = new QRadioButton(text);
    SetControlId(radio, id);
    return radio;
  }
  // Checking a button that is already checked sends no signal, so UpdateDigits is also called
  // directly at the end.
  void Show() {
    if (auto* r = Radio(this, column_.kind)) r->setChecked(true);
    if (auto* r = Radio(this, column_.alignment)) r->setChecked(true);
    width_->setText(QString::number(column_.width));
    digits_->setText(QString::number(column_.digits));
    UpdateDigits();
  }
  void UpdateDigits() { digits_->setEnabled(Radio(this, kBomKindNumber)->isChecked()); }

  BomColumn& column_;
  int index_;
  int userWidth_;
  QLineEdit* width_ = nullptr;
  QLineEdit* digits_ = nullptr;
};

// Changes the caller's BomSettings while it is open, so undoing a Cancel is left to the caller.
// Columns have fixed numbers, and s_.order gives the number of the column that stands at a
// position.
class CBillOfMaterialsDlg : public CDialog2 {
 public:
  CBillOfMaterialsDlg(CCirDoc& circuit, BomSettings& settings, QWidget* parent)
      : CDialog2(276, static_cast<PointValue*>(nullptr), parent), circuit_(circuit), s_(settings) {
    setWindowTitle("Bill Of Materials");
    setObjectName("BillOfMaterials");
    fileName = circuit.PathName();
    ForceExtension(fileName, "bom");
    for (const CircuitElement* part : ListBomParts(circuit)) parts_.push_back(part);
    auto* layout = new QVBoxLayout(Body());
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("File"));
    file_ = new QLineEdit;
    SetControlId(file_, kFileEdit);
    fileRow->addWidget(file_, 1);
    AddCommandButton(this, fileRow, kBrowse, "Browse...");
    layout->addLayout(fileRow);
    auto* switches = new QHBoxLayout;
    switches->addWidget(MakeCheck(kExpand, "Expand Macros/SUBCKTs"));
    switches->addWidget(MakeCheck(kViewReport, "View Report"));
    switches->addStretch(1);
    switches->addWidget(new QLabel("Column Order"));
    order_ = new QLineEdit;
    SetControlId(order_, kOrderEdit);
    switches->addWidget(order_);
    AddCommandButton(this, switches, kApplyOrder, "Apply");
    layout->addLayout(switches);
    columns_ = new QGridLayout;
    for (int c = 0; c < kBomColumnCount; ++c) {
      if (c < 7) columnWidgets_[c] = MakeCheck(kShowFirst + c, kShowTexts[c]);
      else if (c < kBomParts) {
        auto* combo = new QComboBox;
        combo->setEditable(true);
        SetControlId(combo, kUserComboFirst + c - kBomUser1);
        columnWidgets_[c] = combo;
      } else {
        columnWidgets_[c] = MakeCheck(kPartsShow, "Parts");
      }
      // The Parts column gets no sort button, so its entry in sortRadios_ stays null and
      // LayoutColumns has to test for that.
      if (c < kBomParts) {
        auto* radio = new QRadioButton("Sort");
        SetControlId(radio, kBomSortBase + c);
        sortRadios_[c] = radio;
      }
      auto* format = new QPushButton("Format");
      formatButtons_[c] = format;
      const int position = c;
      SetControlId(format, kFormatFirst + c);
      connect(format, &QPushButton::clicked, this, [this, position] { OnFormat(position); });
    }
    layout->addLayout(columns_);
    // Placing the widgets in the grid also gives them their parent. The sort buttons then share
    // one, which makes Qt keep a single one of them checked.
    LayoutColumns();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddCommandButton(this, buttons, kIdOk, "OK")->setDefault(true);
    AddCommandButton(this, buttons, kIdCancel, "Cancel");
    AddCommandButton(this, buttons, kDefault, "Default");
    AddCommandButton(this, buttons, kIdHelp, "&Help...");
    layout->addLayout(buttons);
    // The column controls join the dialog in LayoutColumns; connect them through their pointers.
    for (int c : {0, 1, 2, 3, 4, 5, 6, static_cast<int>(kBomParts)})
      connect(static_cast<QCheckBox*>(columnWidgets_[c]), &QCheckBox::clicked, this, [this] {
        TakeValues();
        UpdateOrderText();
      });
    for (int c = kBomUser1; c <= kBomUser4; ++c)
      connect(static_cast<QComboBox*>(columnWidgets_[c]), &QComboBox::currentTextChanged, this, [this] {
        TakeValues();
        UpdateOrderText();
      });
  }

  void OnInitDialog() override {
    CDialog2::OnInitDialog();
    showing_ = true;  // filling the combo boxes must not read the still empty controls
    // Every attribute name a part carries beyond its type's own ones can fill a user column.
    std::set<std::string> names;
    // The set merges names that several parts share and sorts them. An attribute with key 0 skips
    // the test for the type's own ones, and one without a name is dropped.
    for (const CircuitElement* part : parts_)
      for (const AttributeRecord& attribute : part->attributes) {
        if (attribute.keyId == kAttrPart || (attribute.displayFlags & 0x100)) continue;
        if (attribute.keyId && IsDefaultAttributeOfType(part->ElectricalType(), attribute.keyId)) continue;
        if (const char* name = GetAttributeKeyName(attribute)) names.insert(name);
      }
    for (int u = 0; u < 4; ++u) {
      // Must be the first entry, as ShowValues selects index 0 for an empty name.
      Combo(u)->addItem(kNone);
      for (const std::string& name : names) Combo(u)->addItem(QString::fromStdString(name));
    }
    // Filled before ShowValues clears showing_, since from then on TakeValues copies this field
    // into fileName.
    file_->setText(QString::fromStdString(fileName));
    ShowValues();
    UpdateOrderText();
    LayoutColumns();
  }

  void OnCommand(int id) override {
    if (id == kBrowse) {
      const std::string chosen =
          PromptTypedFileNameFrom(this, file_->text().toStdString(), FilterTextOf(kBomFilter), kDocumentSpiceText);
      if (!chosen.empty()) file_->setText(QString::fromStdString(chosen));
    } else if (id == kApplyOrder) {
      OnApplyOrder();
    } else if (id == kDefault) {
      OnDefault();
    }
  }

  // The file name, the two switches and the sort buttons are not connected to TakeValues, so their
  // last state is fetched here.
  void OnOK() override {
    TakeValues();
    CDialog2::OnOK();
  }

  std::string fileName;

 private:
  QCheckBox* MakeCheck(int id, const char* text) {
    auto* box = new QCheckBox(text);
    SetControlId(box, id);
    return box;
  }
  QCheckBox* Check(int id) { return FindControlAs<QCheckBox>(this, id); }
  QComboBox* Combo(int user) { return FindControlAs<QComboBox>(this, kUserComboFirst + user); }

  std::string UserText(int user) {
    std::string text = Combo(user)->currentText().toStdString();
    return text == kNone ? std::string() : text;
  }

  // The order field is not read here; it takes effect through Apply. While showing_ is set the
  // call does nothing, or half-filled controls would overwrite the settings.
  void TakeValues() {
    if (showing_) return;
    fileName = file_->text().toStdString();
    s_.expand = Check(kExpand)->isChecked();
    s_.viewReport = Check(kViewReport)->isChecked();
    for (int c = 0; c < 7; ++c) s_.columns[c].show = Check(kShowFirst + c)->isChecked();
    s_.columns[kBomParts].show = Check(kPartsShow)->isChecked();
    for (int u = 0; u < 4; ++u) {
      // A user column has no show box: having a name is what shows it.
      s_.userNames[u] = UserText(u);
      s_.columns[kBomUser1 + u].show = s_.userNames[u].empty() ? 0 : 1;
    }
    for (int c = 0; c < kBomParts; ++c)
      if (sortRadios_[c]->isChecked()) s_.sortColumn = kBomSortBase + c;
  }

  void ShowValues() {
    showing_ = true;
    Check(kExpand)->setChecked(s_.expand);
    Check(kViewReport)->setChecked(s_.viewReport);
    for (int c = 0; c < 7; ++c) Check(kShowFirst + c)->setChecked(s_.columns[c].show);
    Check(kPartsShow)->setChecked(s_.columns[kBomParts].show);
    for (int u = 0; u < 4; ++u) {
      QComboBox* combo = Combo(u);
      const std::string& name = s_.userNames[u];
      int found = -1;
      for (int i = 0; i < combo->count() && !name.empty(); ++i)
        if (combo->itemText(i).startsWith(QString::fromStdString(name))) { found = i; break; }
      // A name that matches no entry appears as typed text, which the editable combo box allows.
      if (found >= 0) combo->setCurrentIndex(found);
      else if (!name.empty()) combo->setEditText(QString::fromStdString(name));
      else combo->setCurrentIndex(0);
    }
    if (QRadioButton* radio = Radio(this, s_.sortColumn)) radio->setChecked(true);
    showing_ = false;
  }

  // For user columns the name decides and not the show flag, because OnApplyOrder empties names
  // and leaves the flag for the next TakeValues to bring into line.
  bool Shown(int c) const {
    if (c >= kBomUser1 && c <= kBomUser4) return !s_.userNames[c - kBomUser1].empty();
    return s_.columns[c].show != 0;
  }

  // Lists positions counted from 1, not column numbers: if the columns at positions 0, 1 and 3 are
  // shown, the text is 1,2,4. The last position, Parts, is not listed.
  void UpdateOrderText() {
    std::string text;
    for (int position = 0; position < kBomParts; ++position)
      if (Shown(s_.order[position])) text += (text.empty() ? "" : ",") + std::to_string(position + 1);
    order_->setText(QString::fromStdString(text));
  }

  // Each report column is a column of controls, left to right in report order.
  void LayoutColumns() {
    // The widgets are taken out first, since a column may move to a cell that another still holds.
    // removeWidget deletes nothing, and it has no effect on a widget not yet in the grid, as in
    // the constructor's call.
    for (int c = 0; c < kBomColumnCount; ++c) {
      columns_->removeWidget(columnWidgets_[c]);
      if (sortRadios_[c]) columns_->removeWidget(sortRadios_[c]);
      columns_->removeWidget(formatButtons_[c]);
    }
    for (int position = 0; position < kBomColumnCount; ++position) {
      // s_.order must name each column once; the widgets of one left out would stay outside the
      // grid.
      const int c = s_.order[position];
      if (!positionLabels_[position]) {
        positionLabels_[position] =
            new QLabel(position < kBomParts ? QString::number(position + 1) : QString("Fixed"));
        columns_->addWidget(positionLabels_[position], 0, position);
      }
      columns_->addWidget(columnWidgets_[c], 1, position);
      if (c < kBomParts) columns_->addWidget(sortRadios_[c], 2, position);
      columns_->addWidget(formatButtons_[c], 3, position);
    }
  }

  void OnApplyOrder() {
    std::vector<int> positions;
    std::string words = order_->text().toStdString();
    for (char& ch : words)
      if (ch == ',') ch = ' ';
    std::istringstream in(words);
    bool bad = false;
    // A word is bad if something follows its digits, if it lies outside 1 to 11 or if it repeats
    // an earlier one. An empty field is accepted and hides the movable columns.
    for (std::string word; in >> word;) {
      char* end = nullptr;
      const long position = std::strtol(word.c_str(), &end, 10) - 1;
      if (*end || position < 0 || position > 10 ||
          std::find(positions.begin(), positions.end(), position) != positions.end()) {
        bad = true;
        break;
      }
      positions.push_back(static_cast<int>(position));
    }
    // Brings in edits made elsewhere in the dialog, which ShowValues would otherwise overwrite
    // below. After a bad entry the order text is put back from s_ at the end.
    TakeValues();
    if (bad) {
      QApplication::beep();
    } else {
      // For "3,1" positions is {2, 0}: the columns that stood third and first now come first and
      // second, and the others follow in their old order, hidden. Parts keeps the last place, as
      // the loops stop before it.
      int order[kBomColumnCount];
      int next = 0;
      for (int position : positions) order[next++] = s_.order[position];
      for (int position = 0; position < kBomParts; ++position)
        if (std::find(positions.begin(), positions.end(), position) == positions.end()) order[next++] = s_.order[position];
      for (int position = 0; position < kBomParts; ++position) {
        s_.order[position] = order[position];
        const int c = order[position];
        const bool shown = position < static_cast<int>(positions.size());
        if (c >= kBomUser1 && c <= kBomUser4) {
          // A user column is hidden by dropping its name. The <None> text serves while ShowValues
          // sets the combo box and is cleared afterwards, so it does not stay in the settings.
          if (!shown) s_.userNames[c - kBomUser1] = kNone;
        } else {
          s_.columns[c].show = shown;
        }
      }
      ShowValues();
      for (int u = 0; u < 4; ++u)
        if (s_.userNames[u] == kNone) s_.userNames[u].clear();
      LayoutColumns();
    }
    UpdateOrderText();
  }

  // Takes the longer of the heading and the longest value, up to 30: a name of 6 characters with
  // values of 9 and 41 gives 30, and with 9 alone gives 9. An unset name gives 0.
  int MeasureUserColumn(const std::string& name) const {
    if (name.empty() || name == kNone) return 0;
    int width = static_cast<int>(name.size());
    for (const CircuitElement* part : parts_)
      width = std::max(width, static_cast<int>(GetAttributeValue(part, std::string_view(name)).size()));
    return std::min(width, 30);
  }

  void OnDefault() {
    TakeValues();
    // Copied before the reset, so that the widths are measured for the names the user had chosen.
    const std::string names[4] = {s_.userNames[0], s_.userNames[1], s_.userNames[2], s_.userNames[3]};
    ResetBomSettings(s_, -1);
    for (int u = 0; u < 4; ++u) s_.columns[kBomUser1 + u].width = MeasureUserColumn(names[u]);
    // A single part with a cost other than 0 leaves the cost columns as the reset set them; with
    // none, unit and total cost are both hidden. Power is handled the same way.
    bool cost = false, power = false;
    for (const CircuitElement* part : parts_) {
      cost = cost || EvaluateNumberTextOrZero(GetAttributeValue(part, kBomAttrCost).c_str()) != 0;
      power = power || EvaluateNumberTextOrZero(GetAttributeValue(part, kBomAttrPower).c_str()) != 0;
    }
    if (!cost) s_.columns[kBomUnitCost].show = s_.columns[kBomTotalCost].show = 0;
    if (!power) s_.columns[kBomUnitPower].show = s_.columns[kBomTotalPower].show = 0;
    ShowValues();
    UpdateOrderText();
    LayoutColumns();
  }

  void OnFormat(int position) {
    TakeValues();
    const int c = s_.order[position];
    // The format dialog writes straight into s_.columns[c], so this copy is what lets Cancel undo
    // it, a press of Default included.
    const BomColumn kept = s_.columns[c];
    std::string title = GetBomColumnTitle(s_, c);
    if (c >= kBomUser1 && c <= kBomUser4) title = Combo(c - kBomUser1)->currentText().toStdString();
    if (c == kBomParts) title = "Parts";
    const int userWidth = c >= kBomUser1 && c <= kBomUser4 ? MeasureUserColumn(title) : 0;
    CBOMFormatDlg format(s_.columns[c], c, title, userWidth, this);
    if (format.DoModal() != kIdOk) s_.columns[c] = kept;
  }

  CCirDoc& circuit_;
  BomSettings& s_;
  // Plain pointers to the circuit's parts, gathered when the dialog is built; the dialog does not
  // own them.
  std::vector<const CircuitElement*> parts_;
  QLineEdit* file_ = nullptr;
  QLineEdit* order_ = nullptr;
  QGridLayout* columns_ = nullptr;
  QWidget* columnWidgets_[kBomColumnCount] = {};
  QRadioButton* sortRadios_[kBomColumnCount] = {};
  QPushButton* formatButtons_[kBomColumnCount] = {};
  QLabel* positionLabels_[kBomColumnCount] = {};
  bool showing_ = false;  // controls are being filled: their signals change nothing
};

}  // namespace

// The result stays as constructed after Cancel, after OK without a file name and after a failed
// write. The settings are a local copy, so a Cancel stores nothing in the circuit.
BomCommandResult RunBillOfMaterialsCommand(CCirDoc& circuit, QWidget* parent) {
  BomCommandResult result;
  BomSettings settings = LoadBomSettings(circuit);
  const BomSettings kept = settings;
  CBillOfMaterialsDlg dialog(circuit, settings, parent);
  const bool ok = dialog.DoModal() == kIdOk;
  if (ok) settings.inUse = 1;
  if (!ok || dialog.fileName.empty()) {
    // Nothing but the report switch (and, after OK, the in-use mark) survives.
    BomSettings restored = kept;
    restored.viewReport = settings.viewReport;
    restored.inUse = settings.inUse;
    settings = restored;
  }
  // OK with an empty file name comes through here too: it stores the old settings with the new
  // report switch and the in-use mark, and marks the circuit as changed.
  if (ok) {
    StoreBomSettings(circuit, settings);
    circuit.SetDirty(1);
  }
  if (!ok || dialog.fileName.empty()) return result;
  BomHeader header;
  // Drops the directory: in work/amp.cir the last separator is at index 4, so the name starts at
  // 5. A path without a separator is taken whole.
  header.fileName = circuit.PathName().substr(circuit.PathName().find_last_of("/\\") == std::string::npos
                                                  ? 0
                                                  : circuit.PathName().find_last_of("/\\") + 1);
  char stamp[101] = "";
  FormatDateTimeStamp(stamp, false, sizeof stamp);
  header.stamp = stamp;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool written = false;
  const MessageId error = WriteBomReportFile(circuit, settings, header, dialog.fileName, &written);
  // Qt stacks override cursors, so the one set above needs this one restore. It comes before the
  // error branch so that the message does not appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (error) {
    // A failed expansion compile was reported by the compiler.
    if (error != kMsgAlreadyReported)
      ReportMessage("PE", static_cast<void*>(parent), static_cast<int>(error), dialog.fileName.c_str());
    return result;
  }
  // The absence of an error is not taken as proof of a file: the path is handed back only if the
  // writer set written.
  if (written) {
    result.reportPath = dialog.fileName;
    result.viewReport = settings.viewReport != 0;
  }
  return result;
}

}  // namespace qv
