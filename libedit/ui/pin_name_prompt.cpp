/*
 * Builds and runs one modal prompt whose fields depend on the form value in the request, then
 * writes the answers back into that same request. The form selects the labels, the set of kind
 * radio buttons and whether a Delete button is offered. Button handlers only record a result code
 * and close the dialog; the request is updated after the event loop ends, and only for OK.
 */
#include "libedit/ui/pin_name_prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt_text.h"

namespace qv {

namespace {

// Pairs the character stored in the request with its radio button text, which also serves as the
// button's object name.
struct KindChoice {
  char kind;
  const char* label;
};

}  // namespace

// The request is both input and output: it fills the widgets, and on Cancel or Delete it comes
// back unchanged. After OK the caller must read the form again, since it can change.
int RunPinNamePrompt(QWidget* parent, PinPromptRequest& request) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Pin Name");
  dialog.setObjectName("PinName");
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  const bool path = request.form == kPromptDelayPath;
  auto* name = new QLineEdit(Utf8(request.name));
  name->setObjectName("Name");
  auto* second = new QLineEdit(Utf8(request.second));
  second->setObjectName("Second");
  form->addRow(path ? "Input" : "Name", name);
  QLabel* secondLabel = nullptr;
  if (path || request.form == kPromptNewDelayPin) {
    secondLabel = new QLabel("Output");
    form->addRow(secondLabel, second);
    const bool show = path;
    secondLabel->setVisible(show);
    second->setVisible(show);
  }
  layout->addLayout(form);
  std::vector<KindChoice> kinds;
  if (request.form == kPromptMacroPin) kinds = {{'a', "Analog"}, {'d', "Digital"}};
  if (request.form == kPromptLogicPin) kinds = {{'i', "Input"}, {'o', "Output"}};
  if (request.form == kPromptDelayControlPin) kinds = {{'e', "Enable"}, {'r', "Reference"}};
  if (request.form == kPromptNewDelayPin) kinds = {{'p', "Path"}, {'e', "Enable"}, {'r', "Reference"}};
  auto* group = new QButtonGroup(&dialog);
  auto* radios = new QHBoxLayout;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    auto* radio = new QRadioButton(kinds[i].label);
    radio->setObjectName(kinds[i].label);
    radio->setChecked(kinds[i].kind == request.kind);
    // The button id is the index into kinds, which the toggle handler and the final read-back both
    // depend on.
    group->addButton(radio, static_cast<int>(i));
    radios->addWidget(radio);
  }
  // A kind that matches no choice falls back to the first: a macro pin with kind 'x' starts as
  // Analog.
  if (!kinds.empty() && !group->checkedButton()) group->button(0)->setChecked(true);
  layout->addLayout(radios);
  QCheckBox* hidden = nullptr;
  if (request.form == kPromptMacroPin) {
    hidden = new QCheckBox("Hidden pin");
    hidden->setObjectName("Hidden pin");
    hidden->setChecked(request.hidden);
    layout->addWidget(hidden);
    auto* nodeRow = new QFormLayout;
    // For a macro pin the second text holds the node, not an output name.
    nodeRow->addRow("Connect pin to node", second);
    layout->addLayout(nodeRow);
  }
  if (request.form == kPromptNewDelayPin) {
    // "Path" asks for the input and the output name.
    QObject::connect(group, &QButtonGroup::idToggled, &dialog, [&, secondLabel, second](int, bool) {
      // Id 0 is Path, so that entry must stay first in the list for new delay pins.
      const bool isPath = group->checkedId() == 0;
      secondLabel->setVisible(isPath);
      second->setVisible(isPath);
    });
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton("OK");
  ok->setObjectName("OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("Cancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  // Closing the dialog by Escape or the window frame sets no result, so it counts as Cancel.
  int result = kPromptCancel;
  if (request.form != kPromptNewDelayPin) {
    auto* remove = new QPushButton("&Delete");
    remove->setObjectName("Delete");
    buttons->addWidget(remove);
    QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
      result = kPromptDelete;
      dialog.accept();
    });
  }
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    result = kPromptOk;
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  name->setFocus();
  dialog.exec();
  if (result != kPromptOk) return result;
  request.name = name->text().toStdString();
  request.second = second->text().toStdString();
  if (hidden) request.hidden = hidden->isChecked();
  if (!kinds.empty() && group->checkedId() >= 0) request.kind = kinds[static_cast<std::size_t>(group->checkedId())].kind;
  // Choosing Path turns the request into a delay path: id 0 gives 'p' and the form changes, while
  // id 1 gives 'e' and the form stays.
  if (request.form == kPromptNewDelayPin && request.kind == 'p') request.form = kPromptDelayPath;
  return kPromptOk;
}

}  // namespace qv
