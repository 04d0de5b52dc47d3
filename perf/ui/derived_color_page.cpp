#include "perf/ui/derived_color_page.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/color_chooser.h"
#include "platform/control_ids.h"

namespace qv {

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
  layout->addStretch();
  connect(objects_, &QListWidget::currentRowChanged, this, [this] { ShowEntry(); });
  chooser_->changed = [this](int colour) {
    const int row = objects_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    entries_[static_cast<std::size_t>(row)].set(colour);
    SetModified();
  };
}

void DerivedColorPage::OnInitDialog() {
  CPropertyPage2::OnInitDialog();
  opening_.clear();
  for (const ColorEntry& e : entries_) opening_.push_back(e.get());
  objects_->setCurrentRow(0);
  ShowEntry();
}

void DerivedColorPage::ShowEntry() {
  const int row = objects_->currentRow();
  if (row >= 0 && row < static_cast<int>(entries_.size())) chooser_->SetValue(entries_[static_cast<std::size_t>(row)].get());
}

void DerivedColorPage::OnCancel() {
  for (std::size_t i = 0; i < opening_.size(); ++i) entries_[i].set(opening_[i]);
}

}  // namespace qv
