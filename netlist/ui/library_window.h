#pragma once
// The model library window: a binary model library (.LBR) shown one model at a time (its
// type, name, memo and a grid of every named parameter of its type), with Add, Delete,
// Pack, Copy, Merge and Go To, Find Model Name, and the translation into SPICE text. The
// document is the engine's CLBRDoc (window kind 3); the template is registered here.
#include <functional>
#include <string>
#include <vector>

#include "netlist/models/model_library_doc.h"
#include "platform/doc_frames.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;
class QWidget;

namespace qv {

// Control and command ids of the window.
inline constexpr int kLibraryTypeList = 12400;
inline constexpr int kLibraryNameList = 12401;
inline constexpr int kLibraryMemo = 12402;
inline constexpr int kLibraryName = 12403;
inline constexpr int kLibraryAdd = 12406;
inline constexpr int kLibraryDelete = 12407;
inline constexpr int kLibraryMerge = 12408;
inline constexpr int kLibraryCopy = 12409;
inline constexpr int kLibraryPack = 12410;
inline constexpr int kLibraryGoTo = 12411;
inline constexpr int kLibraryFirstCell = 2000;
inline constexpr int kLibraryMaxCells = 110;
inline constexpr int kLibraryToSpiceText = 18500;
inline constexpr int kFindModelCommand = 17213;
inline constexpr int kFindModelNextCommand = 17216;

// What the window asks of the program around it (set by the main window; each may be
// unset in a test, which then answers by itself).
struct LibraryWindowLinks {
  // The library file Merge reads; empty on Cancel.
  std::function<std::string()> chooseLibraryFile;
  // The SPICE text file a translation writes, offered with the proposed name; empty on Cancel.
  std::function<std::string(const std::string& proposed)> chooseSpiceTextFile;
  // Opens a written text in a SPICE text window.
  std::function<void(const std::string& path)> openTextFile;
  // Copy's questions: the model name and the target library (both given as proposals);
  // false on Cancel.
  std::function<bool(std::string& name, std::string& target)> askCopy;
  // Go To's question: the parameter name; false on Cancel.
  std::function<bool(std::string& parameter)> askParameter;
};
LibraryWindowLinks& LibraryLinks();

class CLBRView : public CMDIView {
 public:
  explicit CLBRView(CLBRDoc& document);
  CLBRDoc& Library() const { return library_; }

  void OnInitialUpdate() override;
  bool HandleCommand(int id) override;
  int CommandEnabled(int id) const override;

  // Chooses the type holding the most models, lays the grid out, fills the name list
  // and selects the first model (after a library was read or merged).
  void RefreshModelTypeList();
  void SelectType(int type);
  void SelectModel(int index);
  int CurrentType() const { return type_; }
  LibraryModel* CurrentModel() const;

  // Test seams: the controls (tests drive them as a user does).
  QComboBox* TypeList() const { return types_; }
  QListWidget* NameList() const { return names_; }

  QLineEdit* NameEdit() const { return name_; }
  // The value cell of a parameter when it is shown (null otherwise).
  QLineEdit* CellOf(int parameter) const;
  int Columns() const { return columns_; }
  int FirstParameterShown() const { return firstRow_ * columns_; }

  void Add();
  void Delete();
  void Pack();
  void Merge();
  void CopyModel();
  // Scrolls the grid to the parameter; false when the type has no such name.
  bool GoToParameter(const std::string& name);
  void TranslateToSpiceText();
  // Writes the library as SPICE text to the path (the translation without its dialog).
  bool WriteSpiceText(const std::string& path);
  void FindModelName();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void FillNames();
  void ShowModel();
  void ShowCells();
  // The status text of a cell: the parameter's name and description.
  std::string CellPrompt(int cell) const;
  void ScrollToRow(int row);
  void StoreCell(int cell);
  void StoreName();
  void StoreMemo();
  void Edited();

  CLBRDoc& library_;
  int type_ = 0;
  int index_ = -1;
  int parameterCount_ = 0;
  int columns_ = 1;
  int firstRow_ = 0;
  int rowsShown_ = 1;
  bool filling_ = false;
  QComboBox* types_ = nullptr;
  QListWidget* names_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* memo_ = nullptr;
  QWidget* grid_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  std::vector<QLineEdit*> cells_;
  std::vector<QLabel*> labels_;
};

// Registers the library window's document template (kind 3).
void RegisterLibraryTemplate();
// Opens a library file in its window (an open one is brought forward); null after a
// reported failure.
CLBRDoc* OpenLibraryDocument(const std::string& path);
// A new empty library in a window.
CLBRDoc* OpenNewLibraryView();
// The window of an open library document; null when it has none.
CLBRView* LibraryViewOf(CDoc* document);

}  // namespace qv
