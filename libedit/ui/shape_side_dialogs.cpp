/*
 * Builds three modal question dialogs and hands their answers back through public members. Each
 * constructor lays its controls out in the dialog body and gives them object names and control
 * ids. The two text dialogs share a helper for their edit box and read it when OK is pressed,
 * while the shape list records its choice as the current row changes, so that dialog needs no OK
 * handler of its own.
 */
#include "libedit/ui/shape_side_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "circuit/shape_library.h"
#include "platform/control_ids.h"
#include "platform/dialog_ok_cancel.h"
#include "platform/qt_text.h"

namespace qv {

namespace {

QLineEdit* AddEditBox(CDialog2& dialog, QVBoxLayout* layout, int id, const char* name) {
  auto* edit = new QLineEdit(dialog.Body());
  edit->setObjectName(name);
  SetControlId(edit, id);
  layout->addWidget(edit);
  edit->setFocus();
  return edit;
}

}  // namespace

CNewShapeNameDlg::CNewShapeNameDlg(QWidget* parent) : CDialog2(kNewShapeNameTemplate, static_cast<PointValue*>(nullptr), parent) {
  setObjectName("NewShapeName");
  setWindowTitle("New Shape Name:");
  auto* layout = new QVBoxLayout(Body());
  edit_ = AddEditBox(*this, layout, kNewShapeNameEdit, "Name");
  edit_->setMaxLength(kNewShapeNameLimit);
  AddOkCancelButtons(*this, layout);
}

void CNewShapeNameDlg::OnOK() {
  name = edit_->text().toStdString();
  CDialog2::OnOK();
}

CPointCountDlg::CPointCountDlg(QWidget* parent) : CDialog2(kPointCountTemplate, static_cast<PointValue*>(nullptr), parent) {
  setObjectName("PointCount");
  setWindowTitle("Point Count:");
  auto* layout = new QVBoxLayout(Body());
  edit_ = AddEditBox(*this, layout, kPointCountEdit, "Count");
  AddOkCancelButtons(*this, layout);
}

void CPointCountDlg::OnOK() {
  bool ok = false;
  const int n = edit_->text().trimmed().toInt(&ok);
  // Text that does not convert gives 0, so " 12 " yields 12 while "12a" yields 0, and the dialog
  // closes either way.
  count = ok ? n : 0;
  CDialog2::OnOK();
}

CChooseRootShapeDlg::CChooseRootShapeDlg(ShapeLibraryFile& library, QWidget* parent)
    : CDialog2(kChooseRootShapeTemplate, static_cast<PointValue*>(nullptr), parent) {
  setObjectName("ChooseRootShape");
  setWindowTitle("Choose Root Shape");
  auto* layout = new QVBoxLayout(Body());
  list_ = new QListWidget(Body());
  list_->setObjectName("Shapes");
  SetControlId(list_, kRootShapeList);
  layout->addWidget(list_);
  // A library of one shape has nothing another shape could include.
  if (library.shapes.size() > 1)
    for (ShapeRecord& shape : library.shapes) {
      auto* item = new QListWidgetItem(Utf8(shape.name), list_);
      // The item carries a pointer into the library's own shapes, so the library must stay alive
      // and its list unchanged while the dialog or its answer is in use.
      item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&shape)));
    }
  list_->sortItems();
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // A null item means no row is current any more; the earlier choice is then kept.
    if (item) chosen = static_cast<const ShapeRecord*>(item->data(Qt::UserRole).value<void*>());
  });
  AddOkCancelButtons(*this, layout);
}

}  // namespace qv
