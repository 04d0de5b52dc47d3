#pragma once
// The Shape Editor: the loaded shape libraries' shapes listed by file, the current shape
// drawn and edited in the drawing area, shapes added, renamed, deleted and reverted, and
// on leaving a file or closing the question whether to save its changes.
#include <QAction>
#include <QPointer>
#include <string>
#include <utility>
#include <vector>

#include "circuit/shape_edit.h"
#include "platform/dialog2.h"

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolBar;

namespace qv {

class ShapeArea;
struct ShapeLibraryFile;
struct ShapeRecord;

inline constexpr int kShapeEditorCommand = 17309;

class CShapeEditDlg : public CDialog2 {
 public:
  explicit CShapeEditDlg(QWidget* parent);
  ~CShapeEditDlg() override;

  void OnInitDialog() override;
  void OnCommand(int id) override;
  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }

  ShapeArea* Area() const { return area_; }
  // Test seam.
  ShapeRecord* CurrentShape() const { return current_; }
  int CurrentLibrary() const { return library_; }
  ShapeEditList& Edited() { return edited_; }
  // Shows a shape of the current library (its edited primitives replace the shown ones,
  // which go back into their shape first when changed).
  void ShowShape(ShapeRecord* shape);
  // Adds a shape with the name; null when the name is taken (reported) or no library.
  ShapeRecord* AddNewShape(const std::string& name);
  // Writes the edited primitives back into the current shape when they changed.
  void StoreEdits();
  // Asks about the library's changes (Yes writes it, No reads it again); false on Cancel.
  bool ConfirmChanges(bool allowCancel);
  // Adds a shape file: a new one (to be written when its shapes are saved) or an
  // existing one read from disk; it becomes the shown file.
  void AddShapeFile(std::string path, bool open);
  // Writes the shown library to another file, which it then belongs to.
  bool SaveLibraryAs(const std::string& path);
  // Writes the shown library to another file in an older version (10 or 11).
  bool TranslateLibrary(const std::string& path, int version);

 private:
  void Close();
  void FillShapeList();
  void Rename();
  void DeleteShape();
  void Revert();
  void SetModified(bool on);
  void AskNewShape();
  void RunObjectEditorOn(ShapeEditPrimitive* first);
  void EditText(ShapeEditPrimitive& text);
  // The Text tool: asks for a text and places it with its top-left at the drawing point.
  void PlaceText(GridPoint at);
  void RemoveFile();
  // The shown library and shape, for the next opening and the next visit of the library.
  void RememberShown();
  // Font: the chosen font for every selected text.
  void ChangeTextFont();
  void ShowLibrary(int n);
  void FillFileCombo();
  const ShapeRecord* ChooseIncludedShape();
  // Enables the editing commands by the selection, the clipboard and the undo step.
  void UpdateCommandStates();
  ShapeLibraryFile* Library() const;

  QComboBox* files_ = nullptr;
  QLineEdit* name_ = nullptr;
  QListWidget* shapes_ = nullptr;
  QToolBar* tools_ = nullptr;
  QToolBar* edits_ = nullptr;
  QToolBar* more_ = nullptr;
  QAction* grid_ = nullptr;
  QPointer<QAction> previousTool_;  // the tool before Select, for the Space key
  std::vector<std::pair<int, QAction*>> editActions_;
  QPushButton* revert_ = nullptr;
  ShapeArea* area_ = nullptr;
  ShapeEditList edited_;
  ShapeRecord* current_ = nullptr;
  std::vector<std::uint8_t> revertPrimitives_;
  std::string revertName_;
  int library_ = 0;
  bool modified_ = false;        // the edited primitives differ from the shape's stored ones
  bool libraryChanged_ = false;  // the library changed since it was shown
  bool filling_ = false;
};

// Runs the Shape Editor modally (command 17309).
void OpenShapeEditor(QWidget* parent);

}  // namespace qv
