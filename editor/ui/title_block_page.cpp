/*
 * Shows a circuit's title block settings for editing and writes them back on request.
 * TitleBlockFields is the carrier between page, circuit and defaults: Show puts one into the
 * controls and Read collects one from them. The constructor fills the page from the circuit, and
 * Apply is the step that changes the circuit. The defaults go through the hooks of
 * TitleBlockDefaults(), each tested before its call because it may not be installed.
 */
#include "editor/ui/title_block_page.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "circuit/cir_doc.h"
#include "editor/title_block_defaults.h"
#include "platform/control_ids.h"

namespace qv {
namespace {

QCheckBox* Check(const char* text, int id, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  SetControlId(box, id);
  return box;
}

}  // namespace

TitleBlockPage::TitleBlockPage(CCirDoc& document, QWidget* parent) : QWidget(parent), document_(document) {
  setObjectName("TitleBlockPage");
  auto* layout = new QGridLayout(this);
  for (int i = 0; i < 5; ++i) {
    fields_[i] = new QLineEdit(this);
    // The ids run on from the first: 12802 to 12806 for the five fields, just below kTitleBorder
    // at 12807.
    SetControlId(fields_[i], kTitleFieldFirst + i);
    layout->addWidget(new QLabel(QString("Field %1").arg(i + 1), this), i, 0);
    layout->addWidget(fields_[i], i, 1);
  }
  auto* checks = new QHBoxLayout;
  oneTitle_ = Check("One Title", kTitleOneTitle, this);
  border_ = Check("Border", kTitleBorder, this);
  block_ = Check("Title Block", kTitleBlockCheck, this);
  for (QCheckBox* box : {oneTitle_, border_, block_}) checks->addWidget(box);
  checks->addStretch();
  auto* byDefault = new QPushButton("Default", this);
  SetControlId(byDefault, kTitleDefault);
  auto* setDefault = new QPushButton("Set Default", this);
  SetControlId(setDefault, kTitleSetDefault);
  for (QPushButton* b : {byDefault, setDefault}) {
    // Push buttons in a dialog are auto-default, so without this Enter in a field could press one
    // of these instead of the dialog's own default button.
    b->setAutoDefault(false);
    checks->addWidget(b);
  }
  layout->addLayout(checks, 5, 0, 1, 2);
  // The macros, one a line, their meanings in a column after the longest macro.
  auto* help = new QPlainTextEdit(this);
  SetControlId(help, kTitleHelp);
  help->setReadOnly(true);
  help->setMinimumHeight(120);
  // The stop is measured in the help's own font, with 14 pixels of gap; a macro wider than that
  // would push its meaning to the next stop.
  help->setTabStopDistance(QFontMetrics(help->font()).horizontalAdvance("$PAGENAME") + 14);
  if (TitleBlockDefaults().macroHelp) help->setPlainText(QString::fromStdString(TitleBlockDefaults().macroHelp()));
  layout->addWidget(help, 6, 0, 1, 2);
  layout->setRowStretch(6, 1);

  // The circuit changes only on OK: Default shows the defaults in the page.
  connect(byDefault, &QPushButton::clicked, this, [this] {
    if (!TitleBlockDefaults().read) return;
    TitleBlockFields defaults;
    TitleBlockDefaults().read(defaults);
    Show(defaults);
  });
  connect(setDefault, &QPushButton::clicked, this, [this] {
    // Takes what the page shows now, including edits that are not yet in the circuit.
    if (TitleBlockDefaults().write) TitleBlockDefaults().write(Read());
  });
  TitleBlockFields shown;
  for (int i = 0; i < 5; ++i) shown.fields[i] = document_.titleBlockFields[i];
  shown.oneTitle = document_.titleBlockOneTitle;
  shown.border = document_.titleBlockBorder;
  shown.titleBlock = document_.titleBlock;
  Show(shown);
}

void TitleBlockPage::Show(const TitleBlockFields& from) {
  for (int i = 0; i < 5; ++i) fields_[i]->setText(QString::fromStdString(from.fields[i]));
  oneTitle_->setChecked(from.oneTitle != 0);
  border_->setChecked(from.border != 0);
  block_->setChecked(from.titleBlock != 0);
}

// The flags come back as 0 or 1, whatever non-zero value Show was given.
TitleBlockFields TitleBlockPage::Read() const {
  TitleBlockFields read;
  for (int i = 0; i < 5; ++i) read.fields[i] = fields_[i]->text().toStdString();
  read.oneTitle = oneTitle_->isChecked() ? 1 : 0;
  read.border = border_->isChecked() ? 1 : 0;
  read.titleBlock = block_->isChecked() ? 1 : 0;
  return read;
}

// The page holds the circuit by reference, so the circuit must still exist when this runs.
void TitleBlockPage::Apply() {
  const TitleBlockFields read = Read();
  for (int i = 0; i < 5; ++i) document_.titleBlockFields[i] = read.fields[i];
  document_.titleBlockOneTitle = read.oneTitle;
  document_.titleBlockBorder = read.border;
  document_.titleBlock = read.titleBlock;
}

}  // namespace qv
