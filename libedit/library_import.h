#pragma once
// Turning the subcircuits and models of a SPICE library text into components: the names
// the file's own subcircuits call (not imported), the suffix rewrite, the import pass
// (preview and real) with its template choice, and the registration of the file in
// "nom.lib".
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/component_library.h"
#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgMissingImportFileName = 13025;  // "%EMust provide a file name."
inline constexpr const char* kCheckShapeMemo = "Should check for right shape";

// The statements of a SPICE text: continuation lines joined, comment lines and blank
// lines dropped, text after ";" removed.
std::vector<std::string> SplitSpiceStatements(std::string_view text);

// Names of subcircuits that the file's subcircuits call.
std::vector<std::string> CollectCalledSubckts(std::string_view text);

// The text with the suffix after every top-level subcircuit name (its .SUBCKT and .ENDS)
// and after every called name; names that already end with it are kept. Lines for the
// user are appended to `lines`.
std::string AppendSuffixToLibraryText(std::string_view text, std::string_view suffix, std::vector<std::string>& lines);

// Where new components go.
struct ImportTarget {
  ComponentLibraryFile* library = nullptr;
  int groupId = 0;
};

// Chooses a template for the new component among candidates (several, each with another
// shape); the proposal is the first candidate found. Null: skip the component. The
// placeholder NotFoundComponent() stands for "Unknown" (a generic component).
using ImportTemplateChooser = std::function<const ComponentDefinition*(
    const ComponentDefinition& incoming, const std::vector<const ComponentDefinition*>& candidates,
    const ComponentDefinition* proposal)>;

struct ImportPassResult {
  int subckts = 0, models = 0, already = 0, added = 0, skipped = 0;
  bool missingEnd = false;
  bool changed = false;  // the real pass added components
  std::vector<std::string> lines;
};

// One pass over the text. The preview asks the chooser and writes the lines that say what
// will happen; the real pass adds what the preview's lines say (an "Added X using Y" line
// names the template Y; a generic add, a component with the subcircuit's own pins).
ImportPassResult RunImportPass(std::string_view text, std::string_view fileName, const ImportTarget& target,
                               bool preview, const ImportTemplateChooser& chooser,
                               const std::vector<std::string>& previewLines = {});

// The whole file as bytes; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& text);

// Appends `.lib "name"` to the nom.lib file at the path unless it already names the
// library (ignoring case); a missing final line feed is written first. False on a failed
// write.
bool AddLibraryToNomLib(const std::string& nomLibPath, const std::string& name);
// Makes the library file known: copied into the library folder (when asked and not there
// already, never overwriting), then named in the folder's nom.lib.
bool RegisterLibraryFile(const std::string& path, bool copy, const std::string& libraryFolder);

}  // namespace qv
