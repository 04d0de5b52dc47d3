#pragma once
// The text that defines a component for the simulator, as the component Info window
// shows it: a macro's circuit file with its parameter line and the grid texts that can
// serve as its pins; the place in the model libraries where a subcircuit, a macro or a
// model statement stands.
#include <cstddef>
#include <string>

#include "circuit/component_library.h"

namespace qv {

struct ComponentInfoText {
  std::string caption = "Info";
  std::string text;  // CR LF lines
  // The line to select (character offsets into text), when one is marked.
  std::ptrdiff_t selectFrom = -1, selectTo = -1;
};

// A file's root group: its path and the number of components in the file.
ComponentInfoText LibraryFileInfo(const ComponentLibraryFile& library);

// The definition's text; extraLibrary (when not empty) is searched as well, after the
// circuit's default libraries.
ComponentInfoText ComponentInfoOf(const ComponentDefinition& definition, const std::string& extraLibrary = {});

// The part of a library file's text around byte position p that the window shows: at most
// 5000 bytes, starting after the first line feed in the part before p (at p when there is
// none), with the line that holds p marked.
ComponentInfoText LibraryTextAround(const std::string& fileText, std::size_t p);

}  // namespace qv
