/*
 * Two modal dialogs that return their answer by value: an edited text, or the rows left selected.
 * Both use the same button row and read their widgets after exec() returns, while the dialog still
 * exists on the stack.
 */
#include "editor/ui/attribute_companion_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt_text.h"

namespace qv {
namespace {

// The returned row has no owner until the caller adds it to the dialog's layout.
QHBoxLayout* OkCancel(QDialog& dialog) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton("&OK", &dialog);
  ok->setObjectName("OK");
  auto* cancel = new QPushButton("&Cancel", &dialog);
  cancel->setObjectName("Cancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

std::optional<std::string> RunExpandAttributeDialog(QWidget* parent, const std::string& title, const std::string& text) {
  QDialog dialog(parent);
  dialog.setObjectName("ExpandAttribute");
  dialog.setWindowTitle(Utf8(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QPlainTextEdit(Utf8(text), &dialog);
  edit->setObjectName("ExpandedText");
  layout->addWidget(edit);
  layout->addLayout(OkCancel(dialog));
  dialog.resize(480, 260);
  edit->setFocus();
  // An accepted empty text comes back as an empty string, distinct from Cancel's nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return edit->toPlainText().toStdString();
}

std::vector<int> RunSelectListDialog(QWidget* parent, const std::string& title, const std::vector<std::string>& texts) {
  QDialog dialog(parent);
  dialog.setObjectName("SelectList");
  dialog.setWindowTitle(Utf8(title.substr(0, 99)));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("Entries");
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const std::string& t : texts) list->addItem(Utf8(t));
  list->selectAll();
  layout->addWidget(list);
  auto* all = new QPushButton("Select All", &dialog);
  all->setObjectName("SelectAll");
  // Otherwise this button, made before OK, could take the Enter key.
  all->setAutoDefault(false);
  QObject::connect(all, &QPushButton::clicked, list, &QListWidget::selectAll);
  layout->addWidget(all);
  layout->addLayout(OkCancel(dialog));
  std::vector<int> chosen;
  if (dialog.exec() != QDialog::Accepted) return chosen;
  // The list is unsorted, so row i is texts[i] and the result ascends: three entries with the
  // middle one deselected give 0 and 2. OK with nothing selected gives the same empty result as
  // Cancel.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) chosen.push_back(i);
  return chosen;
}

}  // namespace qv
