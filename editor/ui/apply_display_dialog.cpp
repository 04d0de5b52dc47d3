/*
 * Asks which display attributes to copy from the selected object and applies them on OK. The boxes
 * start from the shared choices, which are overwritten only after OK, so the next run opens with
 * the last accepted set and Cancel changes neither the choices nor the document.
 */
#include "editor/ui/apply_display_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "editor/apply_display_attributes.h"
#include "platform/qt_text.h"

namespace qv {

bool RunApplyDisplayDialog(QWidget* parent, CCirDoc& document, CircuitElement& selected) {
  DisplayAttributeChoices& choices = DisplayAttributeChoicesInUse();
  QDialog dialog(parent);
  dialog.setObjectName("ApplyDisplayAttributes");
  dialog.setWindowTitle("Apply Display Attributes");
  auto* layout = new QVBoxLayout(&dialog);
  auto* description = new QLabel(Utf8(ApplyDisplayDescription(selected) + "."), &dialog);
  description->setObjectName("Description");
  layout->addWidget(description);
  auto box = [&](const char* text, const char* name, bool on) {
    auto* check = new QCheckBox(text, &dialog);
    check->setObjectName(name);
    check->setChecked(on);
    layout->addWidget(check);
    return check;
  };
  QCheckBox* location = box("Attribute Show/Hide and Location", "ShowAndLocation", choices.showAndLocation);
  QCheckBox* rotations = box("All Rotations", "AllRotations", choices.allRotations);
  QCheckBox* colour = box("Copy Color/Font", "ColorFont", choices.colorFont);
  QCheckBox* options = box("Display Options", "DisplayOptions", choices.displayOptions);
  // Wires and graphic objects copy their colour only; All Rotations follows Location.
  const bool part = selected.kind == kElementPart;
  // A disabled box keeps its check mark, and the marks are read back whether enabled or not. For a
  // wire the part-only choices therefore come through OK as they were.
  location->setEnabled(part);
  options->setEnabled(part);
  rotations->setEnabled(part && location->isChecked());
  // Capturing locals by reference works because the box is toggled only while exec() runs in this
  // frame.
  QObject::connect(location, &QCheckBox::toggled, &dialog, [&](bool on) { rotations->setEnabled(part && on); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The values are positional, so their order must match the struct's fields.
  choices = DisplayAttributeChoices{location->isChecked(), rotations->isChecked(), colour->isChecked(), options->isChecked()};
  ApplyDisplayAttributes(document, selected, choices);
  return true;
}

}  // namespace qv
