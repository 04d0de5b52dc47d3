/*
 * Collects the text that defines a component. A macro is first tried as a circuit file, which is
 * read for its parameter line and node-name grid texts; failing that, a hidden circuit is prepared
 * and its libraries are searched for the macro, subcircuit or model statement. For a subcircuit
 * the start of its definition line is found first, then a window of the file is cut around it, and
 * the selection is counted in the text after its line ends are converted. The hidden circuit lives
 * only for the length of one look-up.
 */
#include "libedit/component_info_text.h"

#include <algorithm>
#include <optional>
#include <fstream>
#include <sstream>

#include "circuit/cct_doc.h"
#include "circuit/circuit_element.h"
#include "circuit/circuit_file.h"
#include "circuit/cir_doc.h"
#include "circuit/electrical_types.h"
#include "libedit/library_import.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "core/text_buffer.h"
#include "core/text_utils.h"
#include "editor/model_name_list.h"
#include "editor/model_statement_text.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/statements/library_lookup.h"
#include "netlist/statements/macro_call.h"

namespace qv {

namespace {

constexpr int kAttributeModel = 3, kAttributeTimingModel = 6;

// Adds a CR only where a line feed lacks one: "a\nb\r\n" becomes "a\r\nb\r\n". Text that already
// has CR LF line ends comes back unchanged.
std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Leading blanks and case are ignored. The character after the command must not be a letter or
// digit, so ".PARAMETERS(" matches and ".PARAMETERSX" does not.
bool StartsWithCommand(std::string_view line, std::string_view command) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  line.remove_prefix(start);
  if (line.size() < command.size() || !EqualNoCase(line.substr(0, command.size()), command)) return false;
  return line.size() == command.size() || !std::isalnum(static_cast<unsigned char>(line[command.size()]));
}

// The start of the ".SUBCKT name" line that defines the subcircuit: the last one at or
// before the reader's position, else the first in the file; the position itself when the
// text holds none.
std::size_t SubcktLineStart(const std::string& text, const std::string& name, std::size_t position) {
  std::size_t best = std::string::npos, first = std::string::npos;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Reading by words drops leading blanks and a trailing CR, so the name compares equal in files
    // with either line end.
    std::istringstream words(text.substr(at, end - at));
    std::string command, word;
    words >> command >> word;
    if (EqualNoCase(command, ".SUBCKT") && EqualNoCase(word, name)) {
      if (first == std::string::npos) first = at;
      // The scan runs to the end of the text: with definitions at 10, 400 and 900 and position
      // 500, the result is 400.
      if (at <= position) best = at;
    }
    at = end + 1;
  }
  if (best != std::string::npos) return best;
  return first != std::string::npos ? first : position;
}

// A macro whose circuit file exists: the file, its parameter line and its pin texts.
bool MacroFileInfo(const ComponentDefinition& d, ComponentInfoText& info) {
  const std::string path = ResolveMacroFileName(d.name, {});
  // False sends the caller on to search the libraries for the macro instead.
  if (path.empty()) return false;
  bool wasOpen = false;
  // Checked before the file is opened, so that the close at the end spares a document that was
  // already in the list.
  for (CDoc* doc = g_documentList.head; doc && !wasOpen; doc = doc->docNext)
    if (auto* circuit = dynamic_cast<CCTDoc*>(doc)) wasOpen = EqualNoCase(circuit->PathName(), path);
  info.text = "File: " + path + "\r\n";
  MessageId error = kMsgOk;
  CCirDoc* document = OpenCircuitFile(path, kLoadSilent | kLoadHidden | kLoadNoRecent1 | kLoadNoRecent2, error);
  // A file that exists but does not open still counts as found: the text is then the path alone,
  // and no library is searched.
  if (!document) return true;
  const CircuitModel& circuit = document->circuit;
  std::string parameters;
  for (std::size_t page = 0; page < circuit.pages.size() && parameters.empty(); ++page) {
    if (circuit.pages[page].type != kPageText) continue;
    if (TextBuffer* text = document->PageText(static_cast<int>(page))) {
      std::size_t at = 0;
      const std::string& t = text->Text();
      // Position t.size() is let through and yields one last empty line, which matches nothing;
      // the next step goes past the end and stops the loop.
      while (at <= t.size() && parameters.empty()) {
        std::size_t end = t.find('\n', at);
        if (end == std::string::npos) end = t.size();
        std::string line = t.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (StartsWithCommand(line, ".PARAMETERS")) parameters = line;
        at = end + 1;
      }
    }
    break;  // the first text page only
  }
  // Grid texts are searched only when the text page gave no parameter line; the first match is
  // taken.
  if (parameters.empty())
    for (const GridTextRecord& g : circuit.gridTexts)
      if (StartsWithCommand(g.text, ".PARAMETERS")) {
        parameters = g.text;
        break;
      }
  if (!parameters.empty()) info.text += "\r\n" + parameters + "\r\n";
  bool first = true;
  for (const GridTextRecord& g : circuit.gridTexts) {
    if (!(g.flags & kGridTextNodeName)) continue;
    if (first) info.text += "\r\nPossible Pins (Grid text):\r\n";
    first = false;
    info.text += "  " + g.text + "\r\n";
  }
  if (!wasOpen) document->OnCloseDocument();
  return true;
}

// The component's name serves as a model name only if its mask says so and its type has a model or
// timing model among its default attributes. The validity test comes first because the type
// indexes the table.
bool TypeTakesModelName(const ComponentDefinition& d) {
  if (!(d.mask & kMaskCopyNameToModel) || !IsValidElectricalType(d.type)) return false;
  const auto& attributes = ElectricalTypeTable[d.type].defaultAttributes;
  return std::any_of(std::begin(attributes), std::end(attributes),
                     [](int a) { return a == kAttributeModel || a == kAttributeTimingModel; });
}

}  // namespace

ComponentInfoText LibraryFileInfo(const ComponentLibraryFile& library) {
  ComponentInfoText info;
  info.text = "File: " + library.stamp.path + " \r\nComponent count:" + std::to_string(library.definitions.size());
  return info;
}

ComponentInfoText LibraryTextAround(const std::string& fileText, std::size_t p) {
  ComponentInfoText info;
  p = std::min(p, fileText.size());
  const std::size_t length = std::min<std::size_t>(fileText.size(), 5000);
  // In a 20000-byte file with p = 9000, h is 2500: the window runs from 6500 to 11500, and its
  // start then moves forward past the first line feed before p.
  const std::size_t h = std::min(length / 2, p);
  std::size_t start = p - h;
  const std::size_t lineFeed = fileText.find('\n', start);
  start = lineFeed != std::string::npos && lineFeed < p ? lineFeed + 1 : p;
  // Measured from the start before it was moved, so the window stays within 5000 bytes; near the
  // end of the file it is cut shorter.
  const std::size_t end = std::min(fileText.size(), p - h + length);
  const std::string shown = fileText.substr(start, end > start ? end - start : 0);
  // The marked line in the converted text: from p's line start to its end.
  const std::string before = ToCrLf(fileText.substr(start, p - start));
  info.text = ToCrLf(shown);
  // The offset is the length of the converted prefix, not p - start, because each CR added before
  // the line shifts it by one.
  info.selectFrom = static_cast<std::ptrdiff_t>(before.size());
  // A last line without a line end is marked up to the end of the text.
  const std::size_t lineEnd = info.text.find("\r\n", before.size());
  info.selectTo = static_cast<std::ptrdiff_t>(lineEnd == std::string::npos ? info.text.size() : lineEnd);
  return info;
}

ComponentInfoText ComponentInfoOf(const ComponentDefinition& d, const std::string& extraLibrary) {
  ComponentInfoText info;
  const bool macro = d.type == kTypeMacro;
  if (macro && MacroFileInfo(d, info)) return info;
  const bool model = !macro && d.type != kTypeSubckt && TypeTakesModelName(d);
  // Other types have no defining text here and get an empty one with the default caption.
  if (!macro && d.type != kTypeSubckt && !model) return info;
  // A hidden circuit with the default library list does the look-up.
  auto* document = new CCirDoc;
  CompileDocument& compile = CompileDataOf(*document).compile;
  // If preparation fails, the look-up is skipped but the release and delete below still run; a
  // return added inside this block would leak the document.
  if (PrepareCircuitForLookup(compile) == kMsgOk) {
    if (!extraLibrary.empty()) AddLibraryFile(compile, extraLibrary);
    std::string name = d.name;
    MakeUpper(name);
    if (model) {
      const int modelType = ElectricalTypeTable[d.type].modelType;
      std::string file;
      // There is no break, so among equal names the last one listed supplies the path.
      for (const ListedModel& listed : ListModelNames(*document, modelType))
        if (EqualNoCase(listed.name, name)) file = listed.libraryPath;
      const std::string statement = ModelStatementOf(*document, modelType, name);
      if (!statement.empty()) {
        info.text = ToCrLf("File:" + file + "\n\n" + statement);
        info.caption = "Info: " + file;
      }
    } else if (macro) {
      if (std::optional<std::string> rest = FindLibraryMacro(compile, name))
        info.text = ToCrLf(".MACRO " + name + " " + *rest);
    } else if (std::optional<SubcktPlace> place = FindLibrarySubckt(compile, name)) {
      std::string text;
      // Text that comes with the place is used directly; otherwise the whole file is read, since
      // the offset counts from its start.
      if (place->text)
        text = *place->text;
      else
        ReadWholeFile(place->file, text);
      ComponentInfoText shown = LibraryTextAround(text, SubcktLineStart(text, name, place->offset));
      shown.caption = "Info: " + place->file;
      info = std::move(shown);
    }
  }
  // Releasing the compile data takes the document itself, so it must come before the delete.
  ReleaseCompileData(*document);
  delete document;
  ClearCurrentCircuit();
  return info;
}

}  // namespace qv
