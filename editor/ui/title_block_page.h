#pragma once
// The "Title Block" page of a schematic's Properties: the five title block fields, "One
// Title" (one block per page instead of per printed sheet), "Border" and "Title Block",
// "Default" (the program's defaults), "Set Default" (these become the defaults) and the
// list of macros a field may hold. OK writes the page into the circuit; the circuit is
// not touched before.
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace qv {

class CCirDoc;
struct TitleBlockFields;

inline constexpr int kTitleOneTitle = 12801, kTitleFieldFirst = 12802, kTitleBorder = 12807, kTitleBlockCheck = 12808,
                     kTitleHelp = 12809, kTitleDefault = 1348, kTitleSetDefault = 1349;

class TitleBlockPage : public QWidget {
 public:
  TitleBlockPage(CCirDoc& document, QWidget* parent);
  // The page into the circuit (OK).
  void Apply();

 private:
  void Show(const TitleBlockFields& from);
  TitleBlockFields Read() const;
  CCirDoc& document_;
  QLineEdit* fields_[5] = {};
  QCheckBox* oneTitle_ = nullptr;
  QCheckBox* border_ = nullptr;
  QCheckBox* block_ = nullptr;
};

}  // namespace qv
