#pragma once
// Opening and saving documents in the main window: the typed file dialogs (a filter per
// document type, the extension a saved file must have, the last folder per path kind),
// File > New, File > Open with its preview, Save and Save As, opening by document type
// with a window, saving every modified document, and auto-save, which writes each
// modified document to a separate file beside the user's and never over it.
#include <QFileDialog>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class CDoc;
class CCTDoc;
class CIODoc;

// Typed dialog modes.
inline constexpr int kDialogOpen = 1;
inline constexpr int kDialogSave = 2;

// The extensions a name saved as the type must have ("CIR", "MAC" for circuits, "LBR" for
// libraries); empty for a type that takes any name.
std::vector<std::string> DemandedExtensions(int typeKey);
// The message that refuses a saved name of the type (empty when the name is accepted):
// "File name must have an 'CIR' or 'MAC' extension." for circuits, else the one demanded.
std::string WrongExtensionMessage(const std::string& name, int typeKey);
// The name with the type's first extension when it has none.
std::string WithDefaultExtension(const std::string& name, int typeKey);

// A file dialog of the program: it opens where the last one was closed.
class CTypedFileDialog : public QFileDialog {
 public:
  // typeKey -2: every type the program opens (File > Open); else a document type.
  CTypedFileDialog(QWidget* parent, int mode, int typeKey, bool multiple);
  // A refusal of a name the caller adds (returns false to keep the dialog open).
  std::function<bool(const std::string& path)> validator;
  // File > Open: called with each file the user moves to (the preview).
  std::function<void(const std::string& path)> onCurrentFile;
  std::vector<std::string> chosen;

 protected:
  void accept() override;
  // Keeps the dialog's rectangle for the next file dialog.
  void done(int result) override;

 public:
  // The file list moves to the first entry that begins with the typed name (or less of it).
  void ShowTypedName(const QString& text);

 private:
  int mode_;
  int typeKey_;
};

// The folder a dialog of the path kind starts in, by the Paths dialog's choice: the
// kind's defined path, the last folder a dialog of the kind ended in, or the folder of the
// top window's file.
std::string InitialDirectoryFor(int pathKind);
// The save dialog of a type: the chosen path, empty on Cancel.
std::string PromptTypedFileName(QWidget* parent, const std::string& initialPath, int typeKey);

// Opens a file by its document type in a window of its kind (an open document's window is
// brought forward instead); null after a reported failure. The still empty untitled first
// schematic makes way for the first circuit opened.
CDoc* OpenDocumentInWindow(const std::string& path, int type);
// Files dropped on the main window, in order, each opened by its type: a circuit or
// library only while no analysis is active, SPICE text (any other extension) always;
// folders and names of no type are passed over.
void OpenDroppedFiles(const std::vector<std::string>& paths);
// A new untitled document of the kind (1 schematic, 2 SPICE text) in a maximised window.
CDoc* NewDocumentOfKind(int kind);

// File > New (the New dialog), File > Open, Save, Save As on the top document.
void OnFileNew(QWidget* parent);
void OnFileOpen(QWidget* parent);
// Saves the document: a never-saved one through Save As. False when it was not saved.
bool SaveDocumentWithDialog(CIODoc& document, QWidget* parent, bool saveAs);

// Saves every modified file-backed document that has a window (never-saved ones are
// skipped: they have no name yet).
void SaveAllModifiedDocuments();
// The file auto-save writes for a document: "<name>.autosave" beside it, or in the user
// folder for a never-saved one.
std::string AutoSavePath(const CIODoc& document);
// Writes every modified document to its auto-save file; the document stays modified.
void AutoSaveModifiedDocuments();
// Removes a document's auto-save file (after a real save or a clean close).
void RemoveAutoSaveFile(const CIODoc& document);

// Writes a circuit document's file: SPICE text and schematic each in their format.
bool WriteDocumentFile(CIODoc& document, const std::string& path);

}  // namespace qv
