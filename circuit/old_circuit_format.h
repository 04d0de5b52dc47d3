#pragma once
// The line format of circuit files of 4.00 and 5.00 to 5.03: plain sequences of values in
// a fixed order, read and written by one routine per block through the two-way serialize
// stream (core/serialize_stream.h). This is the circuit side: the header, the components
// block, the grid texts, the schematic's own blocks at the end (options, panes and pages,
// fonts and colours, the text page) and the conversions of such files. The analysis
// blocks in the middle of the file belong to the analysis document's module, which also
// strings the whole file together.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "core/font_spec.h"

namespace qv {

inline constexpr std::int32_t kOldFormatVersion = 0x50003;  // 5.03, what the writer writes

// The version line, product and maker lines, the empty line and the font faces of the
// program's face table (writing only; the reader's side is ReadCircuitFileHeader).
MessageId WriteOldCircuitHeader(CircuitFile& file);

// A font in the old form: height ","; with a height, style "," face "," 0 ","; then the
// colour (colours above 15 as their low four bits) with the caller's separator. Reading
// translates the face through the file's font table. 5.00 files omit the colour of a
// zero-height font.
MessageId SerializeOldFont(CircuitFile& file, FontSpec& font, int flags);

// Old style bits of a graphic object read from a line-format file: the line pattern, fill
// and weight bits become the object's style, the type nibble its object type.
void ConvertOldStyleBits(std::uint16_t& styleFlags, ObjectStyle& style, std::int16_t& type,
                         std::uint8_t fillColour);
// The inverse, for the writer: the style word with the type nibble and the style bits.
std::uint16_t OldStyleWord(const CircuitElement& element);

// The components block: marker, count, one record per element, closing "0".
MessageId ReadOldCircuitComponents(CCirDoc& document, CircuitFile& file);
MessageId WriteOldCircuitComponents(CCirDoc& document, CircuitFile& file);

// The grid texts (5.0x: marker "grid text"; 4.00: no marker, the older record).
MessageId SerializeOldGridTexts(CCirDoc& document, CircuitFile& file);

// The schematic's blocks after the analysis blocks: "schematic options", "quads",
// "circuit fonts and colors", "text page data" and "text page".
MessageId SerializeOldSchematicBlocks(CCirDoc& document, CircuitFile& file);

// A 4.00 Short part becomes a wire between its two pin positions.
void ConvertShortPartToWire(CircuitElement& element);
// "D(" (not after a name character) becomes "Del(".
std::string InsertDelFunctionName(std::string_view text);
// The expressions of a 4.00 limits row: "a" becomes "v(a)", "a-b" "v(a)-v(b)", "db(a-b)"
// "db(v(a,b))"; a reserved name (isReserved, given the upper-cased text) and anything else
// stays.
std::string ConvertVersion4Expression(std::string_view text, bool (*isReserved)(const std::string& upper));
// The parts of a circuit read from a 4.00 file get the default attributes of their type
// and names that are unique, valid and fit their type's prefix (a renamed part is renamed
// in the ".MUTUAL" texts too; `renames` receives each (old name, new name) so the caller
// can rename a stepped component); a MODEL text with a blank keeps its first word, the
// rest going to the main attribute; controlled sources lose a trailing "IC" clause.
// A part's attribute as the compiler reads it (evaluate: with its expressions worked out);
// false when the text cannot be expanded (the attribute then stays as it is).
using PartAttributeExpansion = std::function<bool(const CircuitElement& part, int attribute, bool evaluate,
                                                  std::string& out)>;
// With `expand` (the circuit could be prepared for compiling), the main attribute, FILE
// and MODEL take their expanded texts first.
void ConvertVersion4Parts(CCirDoc& document, std::vector<std::pair<std::string, std::string>>* renames,
                          const PartAttributeExpansion* expand = nullptr);
// A text with its .define and .param names substituted; false when it cannot be made.
using TextExpansion = std::function<bool(std::string_view text, std::string& out)>;
// Each ".MUTUAL" text becomes a part of the coupling component `coupling` (K1, K2 ... by
// the document's K counter, placed in a row at the top left) whose INDUCTORS, COUPLING
// and MODEL come from the expanded statement; the text becomes a comment and is selected,
// and so is every ".MODEL" text. A statement that cannot be expanded stays. 0 or 15002.
MessageId ConvertMutualTextsToCouplings(CCirDoc& document, const ComponentDefinition& coupling,
                                        const TextExpansion& expand);
// The leading words beginning with "L" (the inductors), then a word or a group in braces
// or parentheses (the coupling), then a word (the model).
struct CouplingFields {
  std::string inductors, coupling, model;
};
CouplingFields SplitCouplingFields(std::string_view text);
// ".DEFINE" texts whose name no other dot statement uses become comments (and selected),
// until none changes.
void CommentUnusedDefines(CCirDoc& document);
// A 4.00 resistor, capacitor or inductor: "TC a,b" and "LOT=x" words of its value become a
// model ("R1".."Rn" by the running `modelCount`, its statement appended to the "Models"
// text page with the type's model keyword); a capacitor's leading "POLY" keeps the word
// after it. Nothing for other parts.
void ConvertOldPassiveValue(CCirDoc& document, CircuitElement& part, int& modelCount, const char* modelKeyword);

// The texts of all text pages joined into one text page "Text" (each further page headed
// by a ";***** From page" line); the other text and info pages go.
void MergeTextPagesForOldFormat(CCirDoc& document);

}  // namespace qv
