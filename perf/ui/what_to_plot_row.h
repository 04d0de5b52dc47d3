#pragma once
// The "What To Plot" edit (20556) with its "Get" button (20555) of the derived windows'
// sheets: "Get" puts the call chosen in the performance function sheet into the edit.
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace qv {

QHBoxLayout* WhatToPlotRow(QWidget& parent, QLineEdit* what);

}  // namespace qv
