/*
 * Converts the Touchstone text held by a text window's circuit document and opens what was
 * written. The document's text and a file-name prompt go to RunTouchstoneCommand. The path it
 * returns decides the rest: an empty one ends the command with false, any other is opened as a
 * SPICE text document.
 */
#include "app/ui/touchstone_command.h"

#include <string>

#include "app/ui/file_commands.h"
#include "circuit/cct_doc.h"
#include "circuit/circuit_element.h"
#include "core/document_types.h"
#include "core/text_buffer.h"
#include "editor/ui/part_data_file_prompt.h"
#include "editor/ui/spice_text_view.h"
#include "translate/ui/touchstone_dialog.h"

namespace qv {
namespace {

constexpr int kNPortKind = 136;  // the N-port's electrical type picks the Touchstone filter

}  // namespace

bool RunTouchstoneConversion(CTxtView& view, QWidget* parent) {
  auto* circuit = dynamic_cast<CCTDoc*>(view.Document());
  if (!circuit) return false;
  // The window's text, edits included, is what gets converted.
  const int page = circuit->FindTextPage();
  const TextBuffer* buffer = page >= 0 ? circuit->PageText(page) : nullptr;
  const std::string* text = buffer ? &buffer->Text() : nullptr;
  const std::string written =
      RunTouchstoneCommand(circuit->PathName(), text, parent, [parent](const std::string& current, int ports) {
        std::string chosen = current;
        return PromptPartDataFileName(parent, chosen, kNPortKind, ports, false) ? chosen : std::string();
      });
  if (written.empty()) return false;
  // The result stays true even if the cast gives null, because the file has been written by then.
  if (auto* opened = dynamic_cast<CCTDoc*>(OpenDocumentInWindow(written, kDocumentSpiceText)))
    opened->spiceDialect = kSpiceFormatNone;
  return true;
}

}  // namespace qv
