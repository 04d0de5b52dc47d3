/*
 * Lists the preset slots of one waveform page and stores a setting text under the chosen one. An
 * empty name marks a free slot, and slot 0 is passed over throughout, so usable slots run from 1
 * to kSourcePresetSlots - 1.
 */
#include "editor/ui/preset_save_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/source_waveform_tabs.h"
#include "platform/qt_text.h"

namespace qv {

int FirstFreePresetSlot(int kind, int tab) {
  for (int slot = 1; slot < kSourcePresetSlots; ++slot)
    if (SourcePresetSlot(kind, tab, slot).name.empty()) return slot;
  return -1;
}

void SavePresetSetting(int kind, int tab, int slot, const std::string& name, const std::string& setting) {
  // A slot outside the usable range is ignored without any report.
  if (slot < 1 || slot >= kSourcePresetSlots) return;
  SourcePreset& preset = SourcePresetSlot(kind, tab, slot);
  preset.name = name;
  // Clearing the setting with the name leaves nothing behind in a slot that FirstFreePresetSlot
  // will offer again.
  preset.setting = name.empty() ? std::string() : setting;
}

bool RunPresetSaveDialog(QWidget* parent, int kind, int tab, const std::string& setting) {
  QDialog dialog(parent);
  dialog.setObjectName("SaveSettings");
  dialog.setWindowTitle("Save Settings");
  auto* layout = new QVBoxLayout(&dialog);
  auto* group = new QButtonGroup(&dialog);
  const int free = FirstFreePresetSlot(kind, tab);
  for (int slot = 1; slot < kSourcePresetSlots; ++slot) {
    const std::string& name = SourcePresetSlot(kind, tab, slot).name;
    auto* radio = new QRadioButton(Utf8(name.empty() ? "Undefined" : name), &dialog);
    radio->setObjectName(QString("Slot%1").arg(slot));
    // With every slot named, free is -1 and no button starts checked, so the user must pick the
    // one to overwrite.
    radio->setChecked(slot == free);
    group->addButton(radio, slot);
    layout->addWidget(radio);
  }
  layout->addWidget(new QLabel("Enter Button Name", &dialog));
  auto* name = new QLineEdit(&dialog);
  name->setObjectName("ButtonName");
  layout->addWidget(name);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The button ids are slot numbers and checkedId is -1 without a choice, so OK with nothing
  // checked stores nothing and returns false, like Cancel.
  if (dialog.exec() != QDialog::Accepted || group->checkedId() < 1) return false;
  SavePresetSetting(kind, tab, group->checkedId(), name->text().toStdString(), setting);
  return true;
}

}  // namespace qv
