/*
 * Converts a macro call between one VALUE text and separate FILE and "Param:" attributes. Both
 * directions fetch the parameter header through the hook table and match call values to declared
 * parameters by position. Without a header hook the header is empty, so only the macro name is
 * carried over.
 */
#include "circuit/macro_value_text.h"

#include <algorithm>
#include <iterator>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_element.h"
#include "core/text_utils.h"

namespace qv {
namespace {

std::string Trimmed(std::string text) {
  TrimSpace(text);
  return text;
}

std::string ReadHeader(std::string_view name, std::string_view folder) {
  const MacroHeaderHooks& hooks = MacroHeaderHookTable();
  return hooks.readHeader ? hooks.readHeader(name, folder) : std::string();
}

// The arguments of a header or call list from its "(" on; false when it does not split.
bool SplitList(std::string_view text, std::vector<std::string>& items) {
  const std::size_t open = text.find('(');
  const MacroHeaderHooks& hooks = MacroHeaderHookTable();
  if (open == std::string_view::npos || !hooks.splitArguments) return false;
  return hooks.splitArguments(items, text.substr(open + 1)) >= 0;
}

// Takes the part before '=': "R=10" gives "R", and a parameter without a default gives its whole
// text.
std::string NameOf(const std::string& argument) { return Trimmed(argument.substr(0, argument.find('='))); }

std::string Unquoted(std::string text) {
  std::erase(text, '"');
  return text;
}

}  // namespace

MacroHeaderHooks& MacroHeaderHookTable() {
  static MacroHeaderHooks hooks;
  return hooks;
}

void ConvertOldMacroValue(CCirDoc& document, CircuitElement& part, std::string_view folder, MacroHeaderCache& cache) {
  auto value = std::find_if(part.attributes.begin(), part.attributes.end(),
                            [](const AttributeRecord& a) { return a.keyId == kAttrValue; });
  if (value == part.attributes.end()) return;
  std::string call = Trimmed(value->value);
  // Repairs a cut-off call: "AMP(10,2," loses its last comma and then gains the missing
  // parenthesis, giving "AMP(10,2)".
  if (!call.empty() && call.back() == ',') call.pop_back();
  const auto opens = std::count(call.begin(), call.end(), '('), closes = std::count(call.begin(), call.end(), ')');
  for (auto i = closes; i < opens; ++i) call += ')';
  std::string name = Trimmed(call.substr(0, call.find('(')));
  if (name.size() > 259) name.resize(259);
  const std::uint16_t flags = value->displayFlags;
  const FontSpec font = value->font;
  AttributeRecord* file = SetAttributeValue(document.circuit, part, kAttrFile, std::string_view(name));
  if (!file) return;  // out of memory: the call stays in VALUE
  file->displayFlags = flags;
  file->font = font;
  // The cache is keyed by macro name without the folder, so one cache must serve only parts of the
  // same folder. An empty header is kept too, which spares a second search for a macro that was
  // not found.
  if (!cache.valid || !EqualNoCase(cache.name, name)) {
    cache.name = name;
    cache.header = ReadHeader(name, folder);
    cache.valid = true;
  }
  std::vector<std::string> declared, given;
  if (SplitList(cache.header, declared)) {
    if (call.find('(') != std::string::npos) SplitList(call, given);
    auto after = std::find_if(part.attributes.begin(), part.attributes.end(),
                              [](const AttributeRecord& a) { return a.keyId == kAttrFile; });
    for (std::size_t i = 0; i < declared.size(); ++i) {
      const std::string key = "Param:" + NameOf(declared[i]);
      // Parameters without a value in the call get an empty attribute: with header "(R=10,G=2)",
      // "AMP(5)" makes Param:R "5" and Param:G "". BuildMacroValueText later replaces the empty
      // one by the default.
      AttributeRecord* made =
          SetAttributeValue(document.circuit, part, std::string_view(key), std::string_view(i < given.size() ? given[i] : ""));
      if (!made) continue;
      made->font = font;
      made->displayFlags = static_cast<std::uint16_t>(flags & ~(kAttrShowName | kAttrShowValue));
      // Each parameter goes after the one placed before it (the first after FILE).
      auto at = std::find_if(part.attributes.begin(), part.attributes.end(),
                             [made](const AttributeRecord& a) { return &a == made; });
      // Splicing moves the list node without copying it, so made, at and after stay valid. Moving
      // after along keeps the attributes in header order.
      part.attributes.splice(std::next(after), part.attributes, at);
      after = at;
    }
  }
  // VALUE is removed last, so the early return above still leaves the part with its complete call.
  // It is certain to be found, as nothing before this erases it.
  part.attributes.erase(std::find_if(part.attributes.begin(), part.attributes.end(),
                                     [](const AttributeRecord& a) { return a.keyId == kAttrValue; }));
}

std::string BuildMacroValueText(const CircuitElement& part, std::string_view folder) {
  std::string text = Unquoted(GetAttributeValue(&part, kAttrFile));
  const std::string header = ReadHeader(text, folder);
  // A macro without a parameter list is written as its bare name, with no empty parentheses.
  if (header.find('(') == std::string::npos) return text;
  text += '(';
  std::vector<std::string> declared;
  if (SplitList(header, declared)) {
    for (std::size_t i = 0; i < declared.size(); ++i) {
      if (i) text += ',';
      const std::string name = NameOf(declared[i]);
      std::string given = GetAttributeValue(&part, std::string_view("Param:" + name));
      // An empty value falls back to the header default: R "5" and an empty G with "G=2" declared
      // give "AMP(5,2)". With neither, the place stays empty between its commas, so later values
      // keep their positions.
      if (given.empty()) {
        const std::size_t equals = declared[i].find('=');
        if (equals != std::string::npos) given = Trimmed(declared[i].substr(equals + 1));
      }
      text += given;
    }
  }
  return text + ')';
}

}  // namespace qv
