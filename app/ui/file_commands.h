#pragma once
// Opening and saving documents in the main window: the typed file dialogs (a filter per
// document type, the extension a saved file must have, the last folder per path kind),
// File > New, File > Open with its preview, Save and Save As, opening by document type
// with a window, saving every modified document, and auto-save, which writes each
// modified document to a separate file beside the user's and never over it.
#include <functional>
#include <string>
#include <vector>

#include "platform/typed_file_dialog.h"

namespace qv {

class CDoc;
class CCTDoc;
class CIODoc;

// Lets the file dialogs start in the folder of the top window's file ("Use Current Path").
void InstallFilePromptHooks(bool install);

// Opens a file by its document type in a window of its kind (an open document's window is
// brought forward instead); null after a reported failure. The still empty untitled first
// schematic makes way for the first circuit opened.
CDoc* OpenDocumentInWindow(const std::string& path, int type);
// As OpenDocumentInWindow for a file a command has just written (a report, an export): a
// SPICE text window already open on it reads the new text first instead of showing the
// old one.
CDoc* OpenWrittenFileInWindow(const std::string& path, int type);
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
