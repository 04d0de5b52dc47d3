#include "libedit/ui/translate_shape_dialog.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/control_ids.h"
#include "platform/dialog2.h"
#include "platform/dialog_ok_cancel.h"
#include "platform/qt_text.h"

namespace qv {

namespace {

class CTranslateShapeDlg : public CDialog2 {
 public:
  CTranslateShapeDlg(QWidget* parent, const std::string& path, int version)
      : CDialog2(kTranslateShapeTemplate, static_cast<PointValue*>(nullptr), parent) {
    setObjectName("TranslateShape");
    setWindowTitle("Translate Shape");
    auto* layout = new QVBoxLayout(Body());
    auto* versions = new QGroupBox("Translate QV8 Shape File to:", Body());
    auto* versionRow = new QHBoxLayout(versions);
    qv6_ = new QRadioButton("QV6", versions);
    qv7_ = new QRadioButton("QV7", versions);
    SetControlId(qv6_, kTranslateQv6);
    SetControlId(qv7_, kTranslateQv7);
    (version == kTranslateVersionQv6 ? qv6_ : qv7_)->setChecked(true);
    versionRow->addWidget(qv6_);
    versionRow->addWidget(qv7_);
    layout->addWidget(versions);
    auto* file = new QGroupBox("File", Body());
    auto* fileRow = new QHBoxLayout(file);
    name_ = new QLineEdit(Utf8(path), file);
    name_->setObjectName("FileName");
    SetControlId(name_, kTranslateFileEdit);
    fileRow->addWidget(name_, 1);
    AddCommandButton(this, fileRow, kTranslateBrowse, "Browse...");
    layout->addWidget(file);
    AddOkCancelButtons(*this, layout);
    setMinimumWidth(420);
  }

  void OnCommand(int id) override {
    if (id != kTranslateBrowse) return;
    const QString chosen = QFileDialog::getSaveFileName(this, "Translate Shape", name_->text(), "Shape (*.SHP *.shp)",
                                                        nullptr, QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) name_->setText(chosen);
  }

  std::string Path() const { return name_->text().trimmed().toStdString(); }
  int Version() const { return qv6_->isChecked() ? kTranslateVersionQv6 : kTranslateVersionQv7; }

 private:
  QRadioButton* qv6_ = nullptr;
  QRadioButton* qv7_ = nullptr;
  QLineEdit* name_ = nullptr;
};

}  // namespace

bool RunTranslateShapeDialog(QWidget* parent, std::string& path, int& version) {
  CTranslateShapeDlg dialog(parent, path, version);
  if (dialog.DoModal() != kIdOk || dialog.Path().empty()) return false;
  path = dialog.Path();
  version = dialog.Version();
  return true;
}

}  // namespace qv
