#pragma once
// The main window's side of the model library windows: the library window's questions
// (file dialogs, Copy's and Go To's questions) and the model commands of the menus:
// Windows > Check Model Library Parameters (the report opens in a text window),
// Options > Model Parameter Limits Editor and a circuit window's Refresh Models.
#include <string>

class QWidget;

namespace qv {

class CCTDoc;

class CLBRDoc;

inline constexpr int kCheckLibraryCommand = 17314;
inline constexpr int kSpiceTextToLibraryCommand = 18502;

// Registers the library window's document template and answers its questions.
void InstallLibraryWindows();

// Runs one of the commands above; false when the id is none of them.
bool RunModelLibraryCommand(int id, CCTDoc* activeCircuit, QWidget* parent);

// Refresh Models on a circuit: the dialog, then the copies as one undo step (a schematic's
// drawing step, a SPICE text's editor step). False when nothing was done.
bool RefreshCircuitModels(CCTDoc& circuit, QWidget* parent);
// The library check: writes Sanity.doc and opens it; its path, empty after a failure.
std::string CheckModelLibrariesAndShow();
// File > SPICE Text File to Binary Library: the text's .MODEL statements as a new library
// in its window, written to the path; null after a failure.
CLBRDoc* SpiceTextToLibrary(CCTDoc& text, const std::string& path);

}  // namespace qv
