#pragma once
// The modeless Info window: the text that defines a component for the simulator (see
// component_info_text.h). One exists at a time; it follows the component editor's
// selection while it stays open.
#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace qv {

struct ComponentDefinition;
struct ComponentInfoText;

class CComponentInfoDlg : public QDialog {
 public:
  explicit CComponentInfoDlg(QWidget* parent);
  ~CComponentInfoDlg() override;
  void Show(const ComponentInfoText& info);
  void done(int result) override;
  QPlainTextEdit* Text() const { return text_; }

 private:
  QPlainTextEdit* text_ = nullptr;
};

// The open window, else null.
CComponentInfoDlg* ComponentInfoWindow();
// Creates the window unless it exists; shows it.
CComponentInfoDlg* OpenComponentInfoWindow(QWidget* parent);
// Fills the window with the component's text; extraLibrary is searched as well.
void ShowComponentInfo(CComponentInfoDlg& window, const ComponentDefinition& definition,
                       const std::string& extraLibrary = {});

}  // namespace qv
