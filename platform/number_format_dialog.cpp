/*
 * Lets the user edit a number format through four kind buttons and a digits field, either placed
 * in a page or in a small dialog with a sample. ShowSpec turns the specifier text into control
 * states and ReadSpec turns the states back into a specifier. The format itself is left alone
 * while the controls change; the dialog writes it on OK, and only if the specifier differs.
 */
#include "platform/number_format_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstring>

#include "core/number_text.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

constexpr std::pair<int, const char*> kKinds[] = {
    {5801, "Scientific"}, {5802, "Engineering"}, {5803, "Decimal"}, {5804, "Default"}};

}  // namespace

// The page and the format are kept as plain pointers and must outlive these controls. The offset
// lets several sets have distinct ids: with 100 the kinds become 5901 to 5904.
void NumberFormatControls::Attach(QWidget* page, NumberFormat* format, int idOffset, const char* title) {
  page_ = page;
  format_ = format;
  offset_ = idOffset;
  auto* layout = page->layout() ? static_cast<QBoxLayout*>(page->layout()) : new QVBoxLayout(page);
  auto* group = new QGroupBox(title, page);
  auto* kinds = new QVBoxLayout(group);
  auto* exclusive = new QButtonGroup(group);
  for (const auto& [id, text] : kKinds) {
    auto* radio = new QRadioButton(text, group);
    SetControlId(radio, id + offset_);
    exclusive->addButton(radio);
    kinds->addWidget(radio);
  }
  layout->addWidget(group);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Digits", page));
  digits_ = new QSpinBox(page);
  digits_->setRange(0, 16);
  SetControlId(digits_, 5806 + offset_);
  SetControlId(digits_->findChild<QLineEdit*>(), 5805 + offset_);
  row->addWidget(digits_);
  layout->addLayout(row);
  ShowSpec();
}

// A specifier without a kind letter means Engineering, the starting value here. "3E" selects
// Scientific with 3 digits; "20G" selects Default, and the spin box limits the 20 to 16.
void NumberFormatControls::ShowSpec() {
  const char* specifier = format_->specifier;
  int id = 5802;
  if (std::strpbrk(specifier, "Ee")) id = 5801;
  else if (std::strpbrk(specifier, "Gg")) id = 5804;
  else if (std::strpbrk(specifier, "Ff")) id = 5803;
  if (auto* radio = FindControlAs<QRadioButton>(page_, id + offset_)) radio->setChecked(true);
  digits_->setValue(std::atoi(specifier));
}

// Engineering has no letter, so the empty start value covers it: 4 digits give "4F" for Decimal
// but "4" for Engineering. The stored format is only compared, not changed.
bool NumberFormatControls::ReadSpec(NumberFormat& out) const {
  const char* letter = "";
  auto checked = [this](int id) {
    auto* radio = FindControlAs<QRadioButton>(page_, id + offset_);
    return radio && radio->isChecked();
  };
  if (checked(5801)) letter = "E";
  else if (checked(5803)) letter = "F";
  else if (checked(5804)) letter = "G";
  out = NumberFormat{};
  out.SetSpec(std::to_string(digits_->value()) + letter);
  return std::strcmp(out.specifier, format_->specifier) != 0;
}

bool NumberFormatControls::HasChanged() const {
  NumberFormat read;
  return ReadSpec(read);
}

CNumberFormatDlg::CNumberFormatDlg(QWidget* parent, NumberFormat& format)
    : CDialog2(454, static_cast<PointValue*>(nullptr), parent), format_(format) {
  setWindowTitle("Format");
  auto* layout = new QVBoxLayout(Body());
  auto* controls = new QWidget(Body());
  layout->addWidget(controls);
  controls_.Attach(controls, &format_);
  auto* sampleGroup = new QGroupBox("Sample", Body());
  sample_ = new QLabel(sampleGroup);
  SetControlId(sample_, 1217);
  (new QVBoxLayout(sampleGroup))->addWidget(sample_);
  layout->addWidget(sampleGroup);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCommandButton(this, buttons, kIdOk, "OK")->setDefault(true);
  AddCommandButton(this, buttons, kIdCancel, "Cancel");
  layout->addLayout(buttons);
  // Connected after Attach, which creates the spin box and sets the first values; by now the
  // sample label exists too, so UpdateSample has something to write to.
  connect(controls_.Digits(), &QSpinBox::valueChanged, this, [this] { UpdateSample(); });
  for (QRadioButton* radio : controls->findChildren<QRadioButton*>())
    connect(radio, &QRadioButton::toggled, this, [this] { UpdateSample(); });
}

void CNumberFormatDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  UpdateSample();
}

// Reads into a scratch format, so the sample follows the controls before anything is accepted.
std::string CNumberFormatDlg::SampleText() const {
  NumberFormat scratch;
  controls_.ReadSpec(scratch);
  char text[50];
  FormatNumber(text, sizeof text, 123456.123456789, scratch.digits, scratch.kind, 1);
  return text;
}

void CNumberFormatDlg::UpdateSample() { sample_->setText(QString::fromStdString(SampleText())); }

// The caller learns from changed whether the format was rewritten; nothing else in the dialog sets
// it.
void CNumberFormatDlg::OnOK() {
  NumberFormat read;
  changed = controls_.ReadSpec(read);
  if (changed) format_.SetSpec(read.specifier);
  CloseDialog(kIdOk);
}

}  // namespace qv
