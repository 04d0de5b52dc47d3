#pragma once
// The schematic's view options and the small edit commands beside them, as document
// operations the window and the tests call: the display switches (attribute text, grid
// text, node numbers, pin connections, the crosshair, border and title box), the grid
// styles, Reset Node Positions, Clear Cut Wire (wires cut at the box region before the
// selection is deleted), the colour and font of the selected texts and the move of grid
// texts to a text page.
#include <cstddef>
#include <string>
#include <vector>

#include "circuit/cir_doc.h"
#include "editor/part_value_labels.h"

namespace qv {

class TextBuffer;

namespace viewcmd {
inline constexpr int kAttributeText = 17400;
inline constexpr int kNoDisplayBit = 17401;
inline constexpr int kGridText = 17402;
inline constexpr int kNodeNumbers = 17403;
inline constexpr int kPinConnections = 17405;
inline constexpr int kBorder = 17406;
inline constexpr int kTitleBox = 17407;
inline constexpr int kCrossCursor = 17408;
inline constexpr int kGridButton = 17420;
inline constexpr int kGridNone = 17421;
inline constexpr int kGridDots = 17422;
inline constexpr int kGridBold5 = 17423;
inline constexpr int kGridBold6 = 17424;
inline constexpr int kGridBoldUser = 17425;
inline constexpr int kClearCutWire = 17215;
inline constexpr int kColor = 17450;
inline constexpr int kFont = 17452;
inline constexpr int kResetNodePositions = 17456;
inline constexpr int kMoveText = 17670;
inline constexpr int kEnter = 17644;
inline constexpr int kSpace = 17672;
inline constexpr int kRubberbanding = 19710;
}  // namespace viewcmd

// The display switches and grid styles (17400 to 17408 but Node Voltages, 17421 to 17425).
bool IsDisplayOption(int command);
// Applies one: a switch toggles; a grid style is set, except that the style already set
// turns the grid off. False for another command (17401 changes nothing and is true).
bool ApplyDisplayOption(CCirDoc& document, int command);
// 1 checked, 0 not, -1 not a display option (17420: a grid is shown).
int DisplayOptionChecked(const CCirDoc& document, int command);
// The grid style menu's rows: "No Grids", "Grids", "Bold Grids 5", "Bold Grids 6",
// "Bold Grids User (n)"; empty for another command.
std::string GridStyleText(int command, int userInterval);

// Reset Node Positions: every node label and part value label back on its anchor, every
// part's current, power and condition shown, no value label hidden. True when anything
// changed.
bool ResetNodePositions(CircuitModel& circuit, std::vector<PartValueLabel>* partLabels);

// Cuts the selected wires of a page at a box (world units): a wire inside it stays
// selected (it goes with the selection), the pieces outside are kept and unselected (a
// wire crossing the box twice leaves two). Returns the number of wires cut.
int CutSelectedWiresAtBox(CircuitModel& circuit, int page, const GridRect& box);
// Clear Cut Wire on a page: one undo step "Clear"; with a box region the selected wires
// are cut at it; then the selected elements and grid texts of the page are deleted.
// False when nothing was selected.
bool ClearCutWire(CCirDoc& document, int page);

// Whether the colour or font commands have texts to change (a selected element or grid
// text).
bool HasTextToRestyle(const CCirDoc& document);
// The colour the colour dialog opens on: the selected grid text's, else the selected
// part's first attribute's (the document defaults for "no colour of its own").
int RestyleStartColor(const CCirDoc& document);
FontSpec RestyleStartFont(const CCirDoc& document);
// One undo step "Color Change": the selected elements' attribute texts and colours and
// the selected grid texts take the colour. Nothing (false) for the background colour.
bool ChangeSelectedTextColor(CCirDoc& document, int color);
// One undo step "Font Change": the selected elements' attributes and the selected grid
// texts take the font (a grid text keeps its own style bits 0x70; colours are kept).
bool ChangeSelectedTextFont(CCirDoc& document, FontSpec font);

// Move Text to a text page: the selected grid texts of the page leave the drawing (one
// undo step "Move Text"), their texts are appended to the editor's text on lines of their
// own (movedFrom: where they begin). Returns the number of texts moved.
int MoveGridTextsToTextPage(CCirDoc& document, int page, TextBuffer& text, std::size_t& movedFrom);
// The first text page to take moved text: the current text page unless it is the info
// page, else the first text page; -1 when the circuit has none.
int TextPageForMovedText(const CCirDoc& document);

}  // namespace qv
