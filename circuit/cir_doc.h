#pragma once
// CCirDoc: the document of a schematic window (window kind 1, file type .CIR). It fixes
// the initial state of a new schematic and keeps the colours, fonts, window placements
// and view settings that the circuit file's display sections store. CTxtDoc is the
// document of a SPICE text circuit (window kind 2).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "circuit/cct_doc.h"
#include "circuit/kept_sections.h"

namespace qv {

inline constexpr std::int32_t kCircuitFileVersion = 0x80001;  // 8.01
inline constexpr int kGridNone = 17421;
inline constexpr int kGridNormal = 17422;
inline constexpr int kModeComponent = 17562;

// The colours and fonts of a schematic drawing (colour indexes and FontSpecs).
struct SchematicStyles {
  DrawStyle defaultObject{1, 0, 0, kNoColor, kNoFillPattern};
  FontSpec defaultObjectFont{10, 0, 0, 0};
  int applyBorderToText = 0;
  int applyFillToText = 0;
  std::uint8_t backgroundColor = 15, selectColor = 12, selectBoxColor = 4;
  std::uint8_t componentColor = 4, wireColor = 1, pinColor = 12;
  FontSpec pinConnectionFont{8, 0, 0, 12};
  FontSpec nodeNumberFont{8, 0, 0, 9};
  std::uint8_t nodeVoltageColor = 9, dynamicAcVoltageColor = 13;
  FontSpec textBannerFont{10, 0, 0, 0};
  std::uint8_t titleBlockBackground = 15;
  FontSpec currentFont{8, 0, 0, 2};
  FontSpec powerConditionFont{8, 0, 0, 5};
  std::uint8_t digitalPathColor = 12;
  FontSpec titleBlockFont{10, 0, 0, 0};
  std::uint8_t digitalColors[6] = {1, 2, 3, 4, 5, 6};
  std::uint8_t blockSelectColor = 10;
  int commentColor = 2;
  int textBackgroundColor = 15;
  FontSpec textPageFont{-13, 0, 0, 0};
  FontSpec attributeFont{10, 0, 0, 0};
  FontSpec gridTextFont{10, 0, 0, 0};
  bool operator==(const SchematicStyles&) const = default;
};

// The preferences' schematic defaults that new schematics copy.
SchematicStyles& SchematicStyleDefaults();

// What a pane of the schematic window shows.
struct SchematicPane {
  int page = 0;
  int firstTab = 0;
  int tabSize = 0;
};

// The buttons of a window's tool bar by their names in the tool button table, with their
// visible flags, and the docking position (0 Left, 1 Top, 2 Right, 3 Bottom).
struct ToolBarState {
  int position = 0;
  std::vector<std::pair<std::string, bool>> buttons;
};

class CCirDoc : public CCTDoc {
 public:
  CCirDoc();
  ~CCirDoc() override;

  CCirDoc* ReloadFromDisk() override;
  MessageId WriteToFile(const std::string& path) override;

  // Undo of the drawing: the list is kept shorter for larger drawings; every step of the
  // box kind keeps the whole drawing, and applying it exchanges the two.
  UndoStep* BeginUndoStep(int kind, const char* label) override;
  void SaveUndo(const char* label) override;
  bool ApplyUndoStep(UndoStep& step) override;
  // After every edit: modified and edited, nodes to be numbered again; then the editor's
  // part (value displays, the view), when installed.
  void OnDocumentChanged() override;

  void ApplyDefaultStyles();

  std::int32_t fileVersion = kCircuitFileVersion;
  int gridKind = kGridNone;
  int gridUser = 1;
  double zoom = 1.0;
  double printerScale = 1.0;
  int currentTextPage = 0;
  int editMode = kModeComponent;
  SchematicStyles styles;
  SchematicPane panes[4];
  int splitterXs = 0, splitterYs = 0;
  WindowPlacement placement;
  WindowPlacement placementInAnalysis;
  WindowPlacement placementInProbe;
  std::string titleBlockFields[5];
  int titleBlockOneTitle = 0;
  int titleBlockBorder = 0;
  int titleBlock = 0;
  int borderOption = 0;
  int titleOption = 0;
  bool suppressIllegalCoordinates = false;
  bool ownsPageTexts = false;  // page texts read in a hidden load
  bool protectedCircuit = false;  // read from a protected file without its password
  ToolBarState toolBar;
  int activePane = 3;          // the pane of the window the user works in
  int highlightedNode = -1;    // the node the pointer highlights, -1 none
  // Sections read from the circuit file that no handler took, written back on saving.
  std::vector<KeptSection> keptSections;
};

// The schematic editor's part of the change notification (installed by the engine's
// start-up; unset, a change only marks the document).
using SchematicChangedHook = void (*)(CCirDoc& document);
void SetSchematicChangedHook(SchematicChangedHook hook);
SchematicChangedHook GetSchematicChangedHook();

// The number of undo steps a schematic of n elements keeps: 100000 / (n + 1), 10 to 200.
int SchematicUndoLimit(std::size_t elements);

// A schematic without a window (hidden loads of included circuits and macros).
CCirDoc* CreateSchematicDocument();

class CTxtDoc : public CCTDoc {
 public:
  CTxtDoc();
};

}  // namespace qv
