#pragma once
// The Object Editor: the edited shape's primitives in a list, the chosen one's corners,
// points, pin lines or place as rows of X and Y numbers, a tool bar that adds primitives
// with a starting geometry, Delete, and the fill style of the chosen primitive.
#include <array>
#include <functional>

#include "circuit/shape_edit.h"
#include "platform/dialog2.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollBar;
class QToolButton;

namespace qv {

struct ShapeLibraryFile;
struct ShapeRecord;

inline constexpr int kObjectEditorTemplate = 17315;
inline constexpr int kObjectList = 12211, kObjectScrollBar = 12219, kObjectFirstX = 12224, kObjectFirstLabel = 12242;
inline constexpr int kObjectDelete = 25, kObjectClose = 23;
inline constexpr int kObjectRows = 8;
inline constexpr int kLineKindMenuFirst = 19800;

class CObjectEditorDlg : public CDialog2 {
 public:
  // `redraw` repaints the drawing area; `library` and `current` are the shapes an included
  // shape may refer to and the shape being edited.
  CObjectEditorDlg(ShapeEditList& list, ShapeEditPrimitive* first, ShapeLibraryFile* library,
                   const ShapeRecord* current, std::function<void()> redraw, QWidget* parent);
  ~CObjectEditorDlg() override;

  void OnInitDialog() override;
  void OnOK() override;  // Enter takes the typed value
  void OnCancel() override { Close(); }
  void OnCommand(int id) override;

  bool Changed() const { return changed_; }
  ShapeEditPrimitive* Edited() const { return edited_; }
  // Gives the pin line of a visible row the kind (as the kind menu does).
  void ChooseLineKind(int row, int kind);

 private:
  void Select(ShapeEditPrimitive* node);
  void FillFields();
  void ApplyPending();
  void Commit();
  void AddObject(int command);
  void DeleteObject();
  void SetFill(int command);
  void Scroll(int first);
  void Close();
  void AddListItem(ShapeEditPrimitive& node);

  ShapeEditList& list_;
  ShapeLibraryFile* library_;
  const ShapeRecord* current_;
  std::function<void()> redraw_;
  ShapeEditPrimitive* edited_ = nullptr;
  QListWidget* objects_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  std::array<QLabel*, kObjectRows> labels_{};
  std::array<QToolButton*, kObjectRows> kinds_{};
  std::array<QLineEdit*, 2 * kObjectRows> fields_{};
  QMenu* kindMenu_ = nullptr;
  int first_ = 0;      // first visible row
  int pending_ = -1;   // field index whose typed value is not applied yet
  int kindRow_ = 0;    // row of the last clicked kind picture
  int savedFill_ = 0;
  bool coordinatesChanged_ = false;
  bool changed_ = false;
  bool filling_ = false;
};

// Runs the Object Editor on the list with `first` chosen; true when anything changed.
bool RunObjectEditor(ShapeEditList& list, ShapeEditPrimitive* first, ShapeLibraryFile* library,
                     const ShapeRecord* current, std::function<void()> redraw, QWidget* parent);

}  // namespace qv
