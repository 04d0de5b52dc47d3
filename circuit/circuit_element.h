#pragma once
// The records of a circuit document's drawing: elements (parts, wires, graphic objects),
// their attributes, free grid texts and pages. Lists are std::list so that records keep
// their addresses while others are added or removed; removing a record destroys what it
// owns.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "circuit/component_definition.h"
#include "circuit/font_spec.h"
#include "circuit/grid_rect.h"
#include "circuit/object_style.h"
#include "circuit/pin_node_list.h"
#include "circuit/rare_text.h"
#include "core/node_pool_allocator.h"
#include "core/text_buffer.h"

namespace qv {

// Display flags of an attribute (the "Style" key of the circuit file).
inline constexpr std::uint16_t kAttrShowName = 0x1000;
inline constexpr std::uint16_t kAttrShowValue = 0x2000;
inline constexpr std::uint16_t kAttrTemporary = 0x8000;

// Members ordered by size: a large netlist makes two or more attributes per part. The
// displayed text's rectangle is not kept: nothing reads it (80 bytes to 64).
struct AttributeRecord {
  RareText keyName;         // a free name (keyId 0); predefined names are never kept here
  std::string value;
  int offsetX = 0;
  int offsetY = 0;
  int keyId = 0;            // predefined id 1..93; 0 with keyName empty: no name
  std::uint16_t displayFlags = 0;
  FontSpec font;

  bool HasKey() const { return keyId != 0 || !keyName.empty(); }
};

// A part's attributes. Nodes come from a pool shared by all attribute lists (a large
// netlist makes one attribute node per attribute of every part).
using AttributeList = std::list<AttributeRecord, NodePoolAllocator<AttributeRecord>>;

enum ElementKind : std::int16_t { kElementPart = 0, kElementWire = 1, kElementGraphic = 2 };

// Bits of CircuitElement::styleFlags.
inline constexpr std::uint16_t kPartShowPinText = 0x8000;
inline constexpr std::uint16_t kWireDigital = 0x0001;

// SPICE dialect codes of a part's model text.
inline constexpr int kSpiceFormatNone = 19606;

// Something a part owns and deletes with it (the animation state of animated parts).
struct ElementAttachment {
  virtual ~ElementAttachment() = default;
};

// The pin box of an AutoMacro part, replacing its definition's pins.
struct AutoMacroBox {
  GridRect rect;
  std::vector<ComponentPin> pins;
};

// What few parts own: an animation state, an AutoMacro pin box, the name of a component
// that was not found. One pointer in every element instead of the three members.
struct ElementExtras {
  std::unique_ptr<ElementAttachment> animation;
  std::unique_ptr<AutoMacroBox> autoMacroBox;
  std::string missingComponentName;
};

// Members are ordered by size so that a large netlist's elements carry no padding.
struct CircuitElement {
  const ComponentDefinition* definition = nullptr;
  void* device = nullptr;       // the device the compiler built from the part
  // Links set by the circuit compiler while it builds the part's device.
  void* compilerLink = nullptr;
  std::unique_ptr<ElementExtras> extras;  // null until a part needs one of its members
  PinNodeList pinNodes;         // parts: node number of each pin
  AttributeList attributes;
  GridRect bounds;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int page = 0;
  // A part the compiler read from SPICE text: its statement's first line (from 0) and the
  // scope it was read in.
  std::int32_t textLine = 0;
  std::int32_t textScope = 1;
  int compilerIndex = 0;        // the element's position in its list when last published
  ObjectStyle style;
  // SPICE dialect code (19601..19606) and electrical type of the built device (0..147):
  // 16 bits each, so the element carries no padding (168 bytes to 160).
  std::int16_t spiceFormat = kSpiceFormatNone;
  std::int16_t deviceKind = 0;
  std::int16_t kind = kElementPart;
  std::uint16_t styleFlags = 0;
  std::int16_t objectType = 0;  // graphic objects: 1 Line ... 15 BothCurlyBrackets
  std::int16_t rotation = 0;    // parts: orientation code 0..7; pictures: their rotation
  std::int16_t wireNode = -1;   // wires: node number from numbering, -1 unknown
  std::int16_t origin = 1;      // 1: the circuit's own element; others are compiler-made
  std::uint8_t showCurrent = 0, showPower = 0, showCondition = 0;
  std::uint8_t showPackagePins = 0, showPinMarkers = 0;
  std::uint8_t attributesChanged = 0;
  std::uint8_t boundsStale = 1;
  // The compiler checked the part's name and entered its scoped name (X1.R1) in the part
  // name index, where the name is kept; the element keeps no copy of it.
  std::uint8_t nameRegistered = 0;
  bool readFromText = false;

  int PinCount() const { return static_cast<int>(pinNodes.size()); }
  int ElectricalType() const { return definition ? definition->type : -1; }

  // The extras, made on first use by a writer.
  ElementExtras& Extras() {
    if (!extras) extras = std::make_unique<ElementExtras>();
    return *extras;
  }
  ElementAttachment* Animation() const { return extras ? extras->animation.get() : nullptr; }
  AutoMacroBox* MacroBox() const { return extras ? extras->autoMacroBox.get() : nullptr; }
  // A part read from a file whose component was not found keeps the name it was read
  // with, so saving the circuit again does not lose it; empty otherwise.
  const std::string& MissingComponentName() const {
    static const std::string none;
    return extras ? extras->missingComponentName : none;
  }
};

// Flags of GridTextRecord::flags.
inline constexpr std::uint8_t kGridTextFlag = 0x01;
inline constexpr std::uint8_t kGridTextNodeName = 0x02;
inline constexpr std::uint8_t kGridTextNotWritten = 0x08;

struct GridTextRecord {
  ObjectStyle style;
  int page = 0;
  std::string text;        // a text beginning with "=" is a formula
  std::string resultText;  // the formatted result shown for a formula
  std::string extraText;
  int x = 0, y = 0;
  int nodeNumber = -1;     // scratch of node numbering
  FontSpec font;
  std::uint8_t flags = 0;
  std::int16_t created = 1;
};

enum PageType : int { kPageSchematic = 0, kPageText = 1, kPageInfo = 2 };

struct PrintPreviewSettings {
  int flags = 0;
  // The page's tile on the printed sheet: left, top, width, height as fractions of it.
  double values[4] = {0, 0, 0, 0};
};

struct CircuitPage {
  int type = kPageSchematic;
  void* editor = nullptr;  // text and info pages: the page's text editor control
  int scrollX[4] = {0, 0, 0, 0};
  int scrollY[4] = {0, 0, 0, 0};
  double scale[4] = {1, 1, 1, 1};
  int grid[2] = {0, 0};
  // The bounding rectangle of the page's objects (world units), kept by the schematic
  // view for its scroll ranges, and the last pointer position over the page.
  GridRect extent;
  GridPoint lastPointer{1, 1};
  std::string name;
  PrintPreviewSettings printPreview[4];
  int print = 0;
  std::string savedText;   // undo copies: the page editor's text and selection
  int savedSelection[2] = {0, 0};
  std::string extraText;
  // Text and info pages: the page's text (the editor control wraps it).
  std::shared_ptr<TextBuffer> text;
};

}  // namespace qv
