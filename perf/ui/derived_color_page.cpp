/*
 * Shows a list of coloured elements beside a colour grid and writes a chosen colour straight into
 * the element through its ColorEntry. A list row and its entry share one index, and ShowEntry
 * copies the entry's colour to the chooser when the row changes or the defaults are loaded.
 * OnInitDialog records the colours that OnCancel writes back.
 */
#include "perf/ui/derived_color_page.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "platform/color_chooser.h"
#include "platform/control_ids.h"

namespace qv {
namespace {
ColorDefaultsKeeper g_colorDefaultsKeeper = nullptr;
}

void SetColorDefaultsKeeper(ColorDefaultsKeeper keeper) { g_colorDefaultsKeeper = keeper; }
// Does nothing until a keeper is installed.
void KeepColorDefaults() {
  if (g_colorDefaultsKeeper) g_colorDefaultsKeeper();
}

DerivedColorPage::DerivedColorPage(int templateId, std::string caption, std::vector<ColorEntry> entries, int listId)
    : CPropertyPage2(templateId, std::move(caption)), entries_(std::move(entries)) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  objects_ = new QListWidget(this);
  SetControlId(objects_, listId);
  for (const ColorEntry& e : entries_) objects_->addItem(QString::fromStdString(e.name));
  chooser_ = new ColorChooser(kDerivedFirstColorButton, false, this);
  row->addWidget(objects_, 1);
  row->addWidget(chooser_);
  layout->addLayout(row);
  extras_ = new QWidget(this);
  layout->addWidget(extras_);
  auto* buttons = new QHBoxLayout;
  for (const auto& [id, text] : {std::pair{kCommandLoadDefaults, "Default"}, std::pair{kCommandSaveAsDefaults, "Set Default"}}) {
    auto* button = new QPushButton(text, this);
    // In a dialog an auto-default button would answer the Enter key.
    button->setAutoDefault(false);
    button->setEnabled(false);  // until the page knows its defaults
    SetControlId(button, id);
    // The id is copied into the lambda, which outlives this round of the loop.
    connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
    buttons->addWidget(button);
    if (id == kCommandSaveAsDefaults) setDefault_ = button;
  }
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addStretch();
  connect(objects_, &QListWidget::currentRowChanged, this, [this] { ShowEntry(); });
  chooser_->changed = [this](int colour) {
    const int row = objects_->currentRow();
    // With no row selected currentRow is -1 and the choice is dropped.
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    entries_[static_cast<std::size_t>(row)].set(colour);
    SetModified();
  };
}

void DerivedColorPage::SetDefaults(std::function<std::vector<int>()> defaults,
                                   std::function<void(const std::vector<int>&)> store) {
  defaults_ = std::move(defaults);
  store_ = std::move(store);
  if (QWidget* b = FindControl(this, kCommandLoadDefaults)) b->setEnabled(defaults_ != nullptr);
  setDefault_->setEnabled(store_ != nullptr);
  setDefault_->setVisible(store_ != nullptr);
}

std::vector<int> DerivedColorPage::Colors() const {
  std::vector<int> out;
  for (const ColorEntry& e : entries_) out.push_back(e.get());
  return out;
}

void DerivedColorPage::LoadDefaults() {
  if (!defaults_) return;
  const std::vector<int> colours = defaults_();
  // A shorter list of defaults leaves the remaining entries as they are.
  for (std::size_t i = 0; i < entries_.size() && i < colours.size(); ++i) entries_[i].set(colours[i]);
  // set bypasses the chooser, so the grid is brought up to date here.
  ShowEntry();
  SetModified();
}

void DerivedColorPage::SaveAsDefaults() {
  if (store_) store_(Colors());
}

void DerivedColorPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  opening_.clear();
  // Taken before the user can edit; until then opening_ is empty and OnCancel restores nothing.
  for (const ColorEntry& e : entries_) opening_.push_back(e.get());
  objects_->setCurrentRow(0);
  // Called directly because setCurrentRow sends no signal when row 0 is already current.
  ShowEntry();
}

void DerivedColorPage::ShowEntry() {
  const int row = objects_->currentRow();
  if (row >= 0 && row < static_cast<int>(entries_.size())) chooser_->SetValue(entries_[static_cast<std::size_t>(row)].get());
}

void DerivedColorPage::OnCancel() {
  // entries_ keeps its size after construction, so the indexes of opening_ fit.
  for (std::size_t i = 0; i < opening_.size(); ++i) entries_[i].set(opening_[i]);
}

}  // namespace qv
