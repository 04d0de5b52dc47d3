#pragma once
// The text that defines a subcircuit part (its .SUBCKT ... .ENDS block, named by NAME) or a
// digital stimulus (the .DEFINE its COMMAND names), as the attribute dialog shows and edits
// it: looked up in the circuit's own text pages (a subcircuit also in the model libraries),
// and written back over the circuit's own definition where it stands, else appended to the
// circuit's "Text" page. Lines end in CR LF, as the dialog's text box holds them.
#include <string>
#include <vector>

namespace qv {

class CCirDoc;

struct FoundDefinition {
  bool found = false;
  std::string text;  // the whole statement block, lines ending in CR LF
  std::string file;  // the library that holds it; empty for the circuit's own text
};

// The .SUBCKT block of the name: the circuit's own first, then its libraries.
FoundDefinition FindSubcktDefinition(CCirDoc& document, const std::string& name);
// A new block: ".SUBCKT name pin pin ... \r\n.ENDS name" ("Name" when name is empty).
std::string SubcktSkeleton(const std::string& name, const std::vector<std::string>& pins);
// The text with the name after ".SUBCKT " and after the closing ".ENDS" replaced.
std::string RenameSubcktText(const std::string& text, const std::string& name);
// Writes the block as the circuit's definition of the name. False without a text page.
bool StoreSubcktDefinition(CCirDoc& document, const std::string& name, const std::string& text);

// A COMMAND value as the define name it stands for: upper case, no blanks, and '_' in
// front when it does not begin with a letter or '_'.
std::string StimulusDefineName(const std::string& command);
// The ".DEFINE name ..." statement (with its '+' lines) of the circuit's text pages.
FoundDefinition FindDefineStatement(CCirDoc& document, const std::string& name);
// The name a text beginning with ".define" gives (empty when it gives none).
std::string DefineNameOfText(const std::string& text);
// What a ".define name ..." text defines: the rest after the name with its '+'
// continuation lines joined by blanks, as the netlist reader joins them (a first line that
// is no .define statement counts whole).
std::string DefineBodyOfText(const std::string& text);
// The text with the name after ".define" replaced (inserted when it has none); a text
// that is no .define statement becomes ".define name".
std::string RenameDefineText(const std::string& text, const std::string& name);
// Writes the statement as the circuit's define of the name. False without a text page.
bool StoreDefineStatement(CCirDoc& document, const std::string& name, const std::string& text);

}  // namespace qv
