/*
 * Shows the SPICE dialects as radio buttons and carries the chosen one between them and the
 * preferences; a button's group id is the very value stored.
 */
#include "app/ui/spice_dialect_page.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/preferences.h"
#include "editor/circuit_properties.h"
#include "platform/control_ids.h"

namespace qv {

SpiceDialectDefaultsPage::SpiceDialectDefaultsPage() : CPropertyPage2(17227, "Spice Type") {
  auto* column = new QVBoxLayout(this);
  choices_ = new QButtonGroup(this);
  for (const SpiceTypeChoice& choice : kSpiceTypeChoices) {
    auto* radio = new QRadioButton(choice.label, this);
    SetControlId(radio, choice.id);
    choices_->addButton(radio, choice.id);
    column->addWidget(radio);
  }
  column->addStretch();
  connect(choices_, &QButtonGroup::idClicked, this, [this] { SetModified(); });
}

void SpiceDialectDefaultsPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  if (QAbstractButton* chosen = choices_->button(Preferences().spiceType)) chosen->setChecked(true);
}

void SpiceDialectDefaultsPage::OnOK() {
  // checkedId() is -1 while no button is checked, as when the stored value matched no choice, and
  // the preference then stays as it was.
  if (choices_->checkedId() > 0) Preferences().spiceType = choices_->checkedId();
}

}  // namespace qv
