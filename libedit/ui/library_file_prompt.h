#pragma once
// The file prompt of the shape and package editors' file tool bars: a library file asked
// in the program's file dialog with the editor's filter. Without a current file it starts
// in the library folder (by the Paths dialog's choice); with one, at that file. The folder
// of the chosen file becomes the library folder the next prompt starts in.
#include <string>

class QWidget;

namespace qv {

// The chosen file, empty on Cancel.
std::string PromptLibraryFileName(QWidget* parent, bool open, const std::string& current, int filterId,
                                  const std::string& title);

}  // namespace qv
