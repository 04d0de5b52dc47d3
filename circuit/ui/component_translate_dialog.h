#pragma once
// The "Translate Component" dialog (312; "Translate Shape", 24101, for shape libraries):
// the older version a component library is written in (QV6 or QV7) and the file name.
// The last choice is offered first the next time. Browse... asks for the name in the
// program's save prompt, titled "Save Component" or "Save Shape" by the file filter.
#include <cstdint>
#include <string>

#include "platform/dialog2.h"

class QLineEdit;
class QRadioButton;

namespace qv {

struct ComponentLibraryFile;

inline constexpr int kTranslateComponentDialog = 312;
inline constexpr int kTranslateShapeDialog = 24101;
inline constexpr int kTranslateToQv6 = 1557;
inline constexpr int kTranslateToQv7 = 1558;

class CCompSaveDlg : public CDialog2 {
 public:
  CCompSaveDlg(QWidget* parent, int templateId, const std::string& fileName, int filterId);
  void OnOK() override;
  void OnCommand(int id) override;

  std::string fileName;
  int filterId;
  // The component library version of the choice: 15 for QV6, 0x70000 for QV7.
  std::int32_t ChosenVersion() const;
  bool OlderChosen() const;  // QV6

  QRadioButton* Choice(int id) const { return id == kTranslateToQv6 ? qv6_ : id == kTranslateToQv7 ? qv7_ : nullptr; }
  // Test seam.
  QLineEdit* NameEdit() const { return name_; }

 private:
  QRadioButton* qv6_ = nullptr;
  QRadioButton* qv7_ = nullptr;
  QLineEdit* name_ = nullptr;
};

// The choice kept between openings (QV6 at first).
int& LastComponentTranslateChoice();

// The component editor's Translate command: the dialog, then the library written under
// the chosen name in the chosen version (the library keeps its own path). False on Cancel
// or after a reported failure.
bool RunTranslateComponentLibrary(ComponentLibraryFile& library, QWidget* parent);

}  // namespace qv
