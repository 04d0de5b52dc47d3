#pragma once
// Find Model Name (dialog 18300): finds a model by name (? and * patterns) in the library
// window's current type, in its whole library, or on disk (the open library windows, then
// every *.LBR file of the first library folder, opening the file that holds it).
#include <string>

#include "platform/dialog2.h"

class QLineEdit;
class QRadioButton;

namespace qv {

class CLBRView;

inline constexpr int kFindModelDialog = 18300;
inline constexpr int kSearchCurrentType = 18301;
inline constexpr int kSearchCurrentLibrary = 18302;
inline constexpr int kSearchDisk = 18303;
inline constexpr int kFindModelNameEdit = 18304;

// The choice and the name, kept between uses.
struct FindModelChoice {
  int where = kSearchCurrentType;
  std::string name;
};
FindModelChoice& LastFindModelChoice();

class CFindModelDlg : public CDialog2 {
 public:
  explicit CFindModelDlg(QWidget* parent);
  void OnInitDialog() override;
  void OnOK() override;
  QLineEdit* NameEdit() const { return name_; }
  QRadioButton* Choice(int id) const;

 private:
  QRadioButton* choices_[3] = {};
  QLineEdit* name_ = nullptr;
};

// Runs the search of the choice from the view; false (after "No items found.") when
// nothing matched. The matching model is selected in the window that holds it.
bool FindModelFrom(CLBRView& view, const FindModelChoice& choice);
// The dialog, then the search.
void RunFindModelName(CLBRView& view);

}  // namespace qv
