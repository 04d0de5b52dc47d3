#pragma once
// The Shape Editor's small questions: the name of a new shape, the point count of a new
// polygon, and the shape an included-shape primitive draws.
#include <string>

#include "platform/dialog2.h"

class QLineEdit;
class QListWidget;

namespace qv {

struct ShapeLibraryFile;
struct ShapeRecord;

inline constexpr int kNewShapeNameTemplate = 17311, kNewShapeNameEdit = 107;
inline constexpr int kPointCountTemplate = 12910, kPointCountEdit = 108;
inline constexpr int kChooseRootShapeTemplate = 17310, kRootShapeList = 106;
inline constexpr int kNewShapeNameLimit = 300;

class CNewShapeNameDlg : public CDialog2 {
 public:
  explicit CNewShapeNameDlg(QWidget* parent);
  void OnOK() override;
  std::string name;  // after OK, at most kNewShapeNameLimit characters

 private:
  QLineEdit* edit_ = nullptr;
};

class CPointCountDlg : public CDialog2 {
 public:
  explicit CPointCountDlg(QWidget* parent);
  void OnOK() override;
  int count = 0;  // after OK; 0 for text that is not a number

 private:
  QLineEdit* edit_ = nullptr;
};

// Lists the library's shapes when it has more than one; OK gives the last one chosen.
class CChooseRootShapeDlg : public CDialog2 {
 public:
  CChooseRootShapeDlg(ShapeLibraryFile& library, QWidget* parent);
  const ShapeRecord* chosen = nullptr;

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace qv
