#pragma once
// The circuit file (.CIR, and .MAC for macros): a keyed text file of sections. This is the
// container: format detection, the section table and its dispatcher, the write order, the
// temporary file and backup of a save, and the CircuitFile object that carries the context
// from one section handler to the next. Every handler is bidirectional: it writes its
// section when the file is open for writing and reads the current section's key lines
// when it is open for reading.
//
// Sections of other subsystems (analysis windows, limits, watch ...) are connected by
// registering their handler under their row's name (SetCircuitSectionHandler); a row
// without a handler is skipped on reading and writes nothing.
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "circuit/circuit_element.h"
#include "circuit/component_definition.h"
#include "core/font_spec.h"
#include "core/section_file.h"

namespace qv {

class CCirDoc;
class CDoc;
struct ToolBarState;
struct DerivedWindow;

// Load flags of a CircuitFile.
inline constexpr unsigned kLoadKeepPositions = 0x0002;
inline constexpr unsigned kLoadNoCoordinateWarning = 0x0004;
inline constexpr unsigned kLoadAsMacro = 0x0020;
inline constexpr unsigned kLoadApplyPlacement = 0x0040;
inline constexpr unsigned kLoadSilent = 0x0080;
inline constexpr unsigned kLoadNoRenumber = 0x0100;
inline constexpr unsigned kLoadNoRecent1 = 0x0200;
inline constexpr unsigned kLoadApplyPlacementOpened = 0x0400;
inline constexpr unsigned kLoadNoRecent2 = 0x0800;
inline constexpr unsigned kLoadHidden = 0x2000;
inline constexpr unsigned kLoadSchematicOnly = 0x4000;
inline constexpr unsigned kLoadNoMacroFixup = 0x8000;

// Message ids of the circuit file.
inline constexpr MessageId kMsgOldNodeWarning = 13503;
inline constexpr MessageId kMsgOldMacro = 13505;
inline constexpr MessageId kMsgNoShape = 13507;
inline constexpr MessageId kMsgNewerFormat = 13512;
inline constexpr MessageId kMsgExtraData = 13513;
inline constexpr MessageId kMsgMustConvert = 15021;
inline constexpr MessageId kMsgIllegalCoordinates = 15026;
inline constexpr MessageId kMsgComponentsNotFound = 15080;
inline constexpr int kStringProductLine = 5351;  // "Quasivolt V"
inline constexpr int kStringMakerLine = 5350;    // "Brisvane Software"

class CircuitFile : public SectionFile {
 public:
  CircuitFile() = default;
  bool Writing() const { return mode == kFileWriting; }

  CircuitElement* currentElement = nullptr;
  CCirDoc* document = nullptr;
  CDoc* currentPlotDocument = nullptr;
  ToolBarState* currentToolOwner = nullptr;
  // Reading: the derived (3D, performance, Monte Carlo, FFT) window whose section was the
  // last one that is not a follower, and what its curve sections are (kDerivedCurves...);
  // cleared at every such section so followers never reach an older window.
  DerivedWindow* currentDerivedWindow = nullptr;
  int currentDerivedCurves = 0;
  unsigned loadFlags = 0;
  int currentAnalysisKind = -1;
  int componentLibraryIndex = -1;
  int shapeLibraryIndex = -1;
  bool localDefinitionUsed = false;
  std::string missingComponents;   // "'a', 'b'"
  FontSpec scratchFont;
  bool extraDataReported = false;
  bool zoomRead = false;           // [Schematic] gave the document zoom
  // Reading: the row that the next kept section is anchored to, and whether the last
  // window section was kept (its [Tools], [AObject] and waveform sections are kept too).
  std::string keptAnchor = "Main";
  bool keptOwnerOpen = false;
  // Reading: bit k set once the file's own window section of analysis kind k was read.
  unsigned analysisSectionsRead = 0;

  // Names this file uses for definitions imported under another name: (name, definition).
  std::vector<std::pair<std::string, const ComponentDefinition*>> localDefinitions;
  std::vector<std::string> addedComponents;
  std::vector<std::string> addedShapes;
};

using CircuitSectionHandler = MessageId (*)(CircuitFile& file);

struct CircuitSectionRow {
  const char* name;
  CircuitSectionHandler handler;
  char firstLetter;  // the name's upper-case first letter
};

inline constexpr int kCircuitSectionCount = 43;

// The 43 rows in look-up order, with the handlers installed so far.
CircuitSectionRow* CircuitSectionTable();
// Installs the handler of the row with that name (case ignored); false for a name that
// is no row of the table.
bool SetCircuitSectionHandler(std::string_view name, CircuitSectionHandler handler);

// The circuit reader's process-wide state (one load at a time).
struct CircuitFileGlobals {
  std::vector<std::string> g_oldFontTable;
  bool g_circuitScreenChanged = false;
  std::string g_savedSectionLine;
  bool g_illegalCoordinates = false;
  bool g_circuitLoadWarning = false;
  std::string g_lastNoShapeComponent;
  int screenWidth = 1024;   // the screen the [Main] section compares with
  int screenHeight = 768;
  bool demoRunning = false;
};
CircuitFileGlobals& CircuitFileState();

// The file operations of a save, replaceable so tests can make them fail.
struct CircuitFileOps {
  int (*removeFile)(const char* path);
  int (*renameFile)(const char* from, const char* to);
  bool (*canWrite)(std::string_view path);
};
CircuitFileOps& CircuitFileOperations();
void ResetCircuitFileOperations();

// Reads the older line formats (4.00, 5.0x) after their header; installed by the module
// that knows them. Without one such a file gives 15021.
void SetOldCircuitFormatReader(MessageId (*reader)(CircuitFile& file));
using OldCircuitFormatReader = MessageId (*)(CircuitFile& file);
OldCircuitFormatReader GetOldCircuitFormatReader();

// What the reader asks of the circuit's analysis document, which lives above this layer:
// before the sections its limits rows are freed (the file's [WaveForm] sections bring the
// rows), after them the kinds without rows get their default rows and the stepping
// entries are completed. Unset: nothing is done.
struct CircuitAnalysisFileHooks {
  void (*beforeSections)(CCirDoc& document) = nullptr;
  void (*afterSections)(CircuitFile& file) = nullptr;
};
CircuitAnalysisFileHooks& CircuitAnalysisHooks();

// Takes the next `length` bytes of the file's in-memory source as the text of a text page
// (copied by length, so lines that look like sections stay text); 15009 when the file is
// shorter. A hidden load marks the document as owning its page texts.
MessageId ReadTextPageBody(CircuitFile& file, TextBuffer& text, long long length);

// Reads the current section into the document's kept sections (a handler that cannot take
// its section, for want of the document it belongs to, keeps it this way).
MessageId KeepCurrentSection(CircuitFile& file);

MessageId DetectCircuitFileFormat(CircuitFile& file);
MessageId ReadCircuitFileHeader(CircuitFile& file, int* fontCount);
MessageId ReadCircuitFile(CCirDoc& document, CircuitFile& file, const std::string& path,
                          bool clearElements);
MessageId ReadCircuitSections(CircuitFile& file);
MessageId ProcessCircuitSections(CircuitFile& file);

MessageId SaveCircuitFile(CCirDoc& document, const std::string& path, std::int32_t version);
MessageId SaveCircuitFileCurrent(CCirDoc& document, const std::string& path);
MessageId WriteCircuitElements(CircuitFile& file);
MessageId ReplaceFileWithBackup(const std::string& path, const std::string& tempPath);

// Built-in handlers (element and display sections).
MessageId SerializeMainSection(CircuitFile& file);
MessageId SerializeCompSection(CircuitFile& file);
MessageId SerializeAttrSection(CircuitFile& file);
MessageId SerializeWireSection(CircuitFile& file);
MessageId SerializeObjectSection(CircuitFile& file);
MessageId SerializeGridTextSection(CircuitFile& file);
MessageId SerializeCircuitSection(CircuitFile& file);
MessageId SerializeFontAndColorSection(CircuitFile& file);
MessageId SerializeWindowPlacementSection(CircuitFile& file);
MessageId SerializePageSection(CircuitFile& file);
MessageId SerializeTextAreaSection(CircuitFile& file);
MessageId SerializeSchematicSection(CircuitFile& file);
MessageId SerializeToolsSection(CircuitFile& file);

// The component of a part being read: the file's own definitions first, then the loaded
// libraries; the not-found component (never null) when neither has it.
const ComponentDefinition* LookupCircuitComponent(const std::string& name, CircuitFile& file);
// The stand-in definition of parts whose component is not found.
const ComponentDefinition& NotFoundComponent();
// Renames the two animated switches whose names were swapped in older files.
void FixOldSwitchName(std::string& name);
// Grid positions outside 1..32000 become 10 (unless kLoadKeepPositions).
void ClampGridPosition(int& x, int& y, unsigned loadFlags);
void ClampAttributeOffset(AttributeRecord& attribute);
// Macro parts keep their "Param:" attributes right after FILE.
void FixMacroParameterAttributes(CCirDoc& document, CircuitFile& file);

// Graphic object type names and the style keys shared with the analysis-side objects.
const char* GetGraphicObjectTypeName(int type);
int GraphicObjectTypeFromName(std::string_view name);
bool IsFillableObjectType(int type);
unsigned ParseStyleWords(std::string_view text, ObjectStyle& style);
MessageId WriteObjectStyleKeys(int type, std::uint16_t styleFlags, CircuitFile& file,
                               const ObjectStyle& style, bool withTypeLine);
bool ParseObjectStyleKey(std::string_view key, std::string_view value, CircuitFile& file,
                         ObjectStyle& style, std::uint16_t& styleFlags);
MessageId WriteOldObjectStyle(bool* fillable, CircuitFile& file, std::uint16_t styleFlags, int type,
                              const ObjectStyle& style);

}  // namespace qv
