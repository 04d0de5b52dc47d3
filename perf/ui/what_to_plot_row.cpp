/*
 * Lays out the caller's edit beside a button that overwrites its text with a chosen call. The
 * returned layout has no parent yet, so the caller must add it to one.
 */
#include "perf/ui/what_to_plot_row.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

#include "perf/ui/derived_documents.h"
#include "platform/control_ids.h"
#include "plot/ui/goto_performance_dialog.h"

namespace qv {

QHBoxLayout* WhatToPlotRow(QWidget& parent, QLineEdit* what) {
  SetControlId(what, 20556);
  auto* row = new QHBoxLayout;
  row->addWidget(what, 1);
  auto* get = new QPushButton("Get", &parent);
  SetControlId(get, 20555);
  row->addWidget(get);
  get->setEnabled(DerivedWindowDoc::Source() != nullptr);
  QObject::connect(get, &QPushButton::clicked, &parent, [&parent, what] {
    // The source is looked up again at each click, as the enabled state above was fixed when the
    // row was built; an empty choice leaves the text alone.
    if (CG2DDoc* source = DerivedWindowDoc::Source())
      if (std::optional<std::string> call = ChoosePerformanceFunction(*source, &parent))
        what->setText(QString::fromStdString(*call));
  });
  return row;
}

}  // namespace qv
