/*
 * Loads and saves circuit documents stored as text made of named sections. A load detects the
 * format, reads the main section, then sends the other sections through RouteSection, which calls
 * the handler in the section's table row or stores the section in the document. A save calls the
 * rows in a fixed order and puts each stored section back behind the row it is anchored to. One
 * CircuitFile carries the context between handlers, while CircuitFileState hands the first section
 * line from detection to the section reader, so detection must run first. A save fills a temporary
 * file, which replaces the target once it has closed without error.
 */
#include "circuit/circuit_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>

#include "circuit/cir_doc.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/cir_upgrade.h"
#include "circuit/protected_circuit_file.h"
#include "circuit/node_offsets_section.h"
#include "circuit/part_naming.h"
#include "core/char_class.h"
#include "core/history_list.h"
#include "core/key_writers.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/section_dispatch.h"
#include "core/state_registry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

MessageId NodeOffsetsHandler(CircuitFile& file) {
  return SerializeNodeOffsetsSection(file, file.document->circuit);
}

// A null handler means that a section of that name is kept in the document instead of being
// parsed. The letters stay 0 until InstallBuiltInSections fills them. The number of rows must
// match kCircuitSectionCount, because a missing one would leave a null name for the searches to
// compare.
CircuitSectionRow g_rows[kCircuitSectionCount] = {
    {"Main", nullptr, 0},          {"CompDef", nullptr, 0},      {"ShapeDef", nullptr, 0},
    {"Comp", nullptr, 0},          {"Attr", nullptr, 0},         {"Wire", nullptr, 0},
    {"Node Offsets", nullptr, 0},  {"Condition Offsets", nullptr, 0},
    {"Grid Text", nullptr, 0},     {"Object", nullptr, 0},       {"Circuit", nullptr, 0},
    {"FontAndColor", nullptr, 0},  {"Window Placement", nullptr, 0},
    {"Flag", nullptr, 0},          {"Page", nullptr, 0},         {"Text Area", nullptr, 0},
    {"Warning", nullptr, 0},       {"Transient", nullptr, 0},    {"AC", nullptr, 0},
    {"DC", nullptr, 0},            {"Distortion", nullptr, 0},   {"Analysis", nullptr, 0},
    {"Monte Carlo Options", nullptr, 0},                         {"Monte Carlo", nullptr, 0},
    {"Graph 3D", nullptr, 0},      {"Performance", nullptr, 0},
    {"Performance WaveForm", nullptr, 0},                        {"FFT", nullptr, 0},
    {"FFT WaveForm", nullptr, 0},  {"Printer", nullptr, 0},      {"AObject", nullptr, 0},
    {"Limits", nullptr, 0},        {"WaveForm", nullptr, 0},     {"Schematic", nullptr, 0},
    {"Stepping", nullptr, 0},      {"Optimize", nullptr, 0},     {"Watch", nullptr, 0},
    {"Breakpoint", nullptr, 0},    {"DSP", nullptr, 0},          {"TF", nullptr, 0},
    {"SENS", nullptr, 0},          {"Tools", nullptr, 0},        {"BOM", nullptr, 0},
};

// Works on the first call only. A handler set earlier for one of the names below is overwritten by
// that call, while one set afterwards stays.
void InstallBuiltInSections() {
  static bool done = false;
  if (done) return;
  // Set before the work, so that a nested call through CircuitSectionTable returns at once instead
  // of recursing.
  done = true;
  // The cast keeps the table index from going negative where char is signed.
  for (CircuitSectionRow& row : g_rows) row.firstLetter = UpperCaseTable[static_cast<unsigned char>(row.name[0])];
  SetCircuitSectionHandler("Main", SerializeMainSection);
  SetCircuitSectionHandler("Comp", SerializeCompSection);
  SetCircuitSectionHandler("Attr", SerializeAttrSection);
  SetCircuitSectionHandler("Wire", SerializeWireSection);
  SetCircuitSectionHandler("Node Offsets", NodeOffsetsHandler);
  SetCircuitSectionHandler("Grid Text", SerializeGridTextSection);
  // Both names are read by one handler. A save never calls the "Flag" row; it only writes the kept
  // sections anchored to it, right after "Grid Text".
  SetCircuitSectionHandler("Flag", SerializeGridTextSection);
  SetCircuitSectionHandler("Object", SerializeObjectSection);
  SetCircuitSectionHandler("Circuit", SerializeCircuitSection);
  SetCircuitSectionHandler("FontAndColor", SerializeFontAndColorSection);
  SetCircuitSectionHandler("Window Placement", SerializeWindowPlacementSection);
  SetCircuitSectionHandler("Page", SerializePageSection);
  SetCircuitSectionHandler("Text Area", SerializeTextAreaSection);
  SetCircuitSectionHandler("Schematic", SerializeSchematicSection);
  SetCircuitSectionHandler("Tools", SerializeToolsSection);
  InstallDefinitionSections();
}

// Expects the bare name without brackets and compares all of it, ignoring case; FindRowOfHeader is
// the counterpart for a section line as read from the file.
CircuitSectionRow* FindRow(std::string_view name) {
  for (CircuitSectionRow& row : g_rows)
    if (EqualNoCase(row.name, name)) return &row;
  return nullptr;
}

MessageId (*g_oldFormatReader)(CircuitFile&) = nullptr;

int DefaultRemove(const char* path) { return std::remove(path); }
int DefaultRename(const char* from, const char* to) { return std::rename(from, to); }
bool DefaultCanWrite(std::string_view path) { return CanWriteFile(path); }

// Registered during static initialization. The reset restores the reader's globals and the file
// operations, but leaves the section handlers and the old format reader installed.
const bool kRegistered = RegisterStateReset([] {
  CircuitFileState() = CircuitFileGlobals{};
  ResetCircuitFileOperations();
});

// Reports a C library failure with its subject; returns 15055.
MessageId ReportErrno(int errorNumber, const std::string& subject) {
  SetLastErrorText(subject);
  // A failure that left errno at 0 is reported as EIO, so the user still gets an error message.
  ReportMessage("PE", nullptr, ErrnoValueToMessageId(errorNumber ? errorNumber : EIO), subject.c_str());
  return kMsgAlreadyReported;
}

// Writes the kept sections anchored to the row (each once).
void WriteKeptSections(CircuitFile& file, std::string_view anchor, std::vector<bool>& written) {
  // The flags in written match this list index by index, so the list must not change during a
  // save. Sections sharing an anchor come out in the order they were read.
  const std::vector<KeptSection>& kept = file.document->keptSections;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!written[i] && EqualNoCase(kept[i].anchor, anchor)) {
      WriteKeptSection(file, kept[i]);
      written[i] = true;
    }
}

// The row's own section comes first, then the kept ones anchored to it. A row without a handler
// still writes its kept sections, which is how unparsed sections survive a save.
void CallWriter(CircuitFile& file, std::string_view name, std::vector<bool>& written) {
  InstallBuiltInSections();  // a save may come before any load
  CircuitSectionRow* row = FindRow(name);
  if (row && row->handler) row->handler(file);
  WriteKeptSections(file, name, written);
}

CircuitSectionRow* FindRowOfHeader(const std::string& header) {
  for (CircuitSectionRow& row : g_rows)
    if (SectionHeaderNames(header, row.name)) return &row;
  return nullptr;
}

// Picks the place where the section will be written again. A section with a row but no handler,
// say [Watch], is anchored to "Watch"; an unknown section read after [Page] is anchored to "Page",
// and so is a follower there.
MessageId KeepSectionOfRow(CircuitFile& file, const CircuitSectionRow* row, bool follower) {
  KeptSection kept;
  if (row && !follower) {
    kept.anchor = row->name;  // written at its own row's place
    file.keptAnchor = row->name;
  } else {
    kept.anchor = file.keptAnchor;  // written after the section it followed
  }
  // From here on, followers are kept too until a handler takes a section that is not a follower.
  // Clearing the derived window stops a later follower from being attached to a window read
  // earlier.
  if (!follower) {
    file.keptOwnerOpen = true;
    file.currentDerivedWindow = nullptr;
    file.currentDerivedCurves = 0;
  }
  const MessageId result = ReadKeptSection(file, kept);
  // The entry is added whatever the result was; the result still goes back to the caller.
  file.document->keptSections.push_back(std::move(kept));
  return result;
}

// The reader's one handler: a section goes to its row's handler, or, when no handler
// takes it, into the document's kept sections.
MessageId RouteSection(CircuitFile& file) {
  CircuitSectionRow* row = FindRowOfHeader(file.sectionLine);
  const bool follower = row && IsFollowerSection(row->name);
  // A follower is kept despite having a handler when the section it belongs to was kept, since its
  // handler would have no owner to fill.
  if (row && row->handler && !(follower && file.keptOwnerOpen)) {
    if (!follower) {
      // Handled sections move the anchor as well, so an unknown section that comes next knows its
      // place in the file.
      file.keptAnchor = row->name;
      file.keptOwnerOpen = false;
      file.currentDerivedWindow = nullptr;
      file.currentDerivedCurves = 0;
    }
    return row->handler(file);
  }
  return KeepSectionOfRow(file, row, follower);
}

}  // namespace

CircuitAnalysisFileHooks& CircuitAnalysisHooks() {
  static CircuitAnalysisFileHooks hooks;
  return hooks;
}

// For handlers that find they cannot take their section. RouteSection has already marked the owner
// as handled by then; this call reverses that for a section that is not a follower, so its
// followers are kept with it. On writing there is nothing to keep and the current error is
// returned.
MessageId KeepCurrentSection(CircuitFile& file) {
  if (file.Writing()) return file.error;
  const CircuitSectionRow* row = FindRowOfHeader(file.sectionLine);
  return KeepSectionOfRow(file, row, row && IsFollowerSection(row->name));
}

CircuitSectionRow* CircuitSectionTable() {
  (void)kRegistered;
  InstallBuiltInSections();
  return g_rows;
}

// Does not install the built-in handlers first. Passing null is allowed and makes sections of that
// name be kept from then on.
bool SetCircuitSectionHandler(std::string_view name, CircuitSectionHandler handler) {
  CircuitSectionRow* row = FindRow(name);
  if (!row) return false;
  row->handler = handler;
  return true;
}

// A local static, so it exists at the first call even when that comes from another file's static
// initialization.
CircuitFileGlobals& CircuitFileState() {
  static CircuitFileGlobals state;
  return state;
}

// Returned by reference: a replaced operation stays in force for later saves until
// ResetCircuitFileOperations is called.
CircuitFileOps& CircuitFileOperations() {
  static CircuitFileOps ops{DefaultRemove, DefaultRename, DefaultCanWrite};
  return ops;
}

void ResetCircuitFileOperations() { CircuitFileOperations() = {DefaultRemove, DefaultRename, DefaultCanWrite}; }

// With null, files up to version 0x50013 that pass the header check end in kMsgMustConvert.
void SetOldCircuitFormatReader(MessageId (*reader)(CircuitFile&)) { g_oldFormatReader = reader; }
OldCircuitFormatReader GetOldCircuitFormatReader() { return g_oldFormatReader; }

// ---- Reading ---------------------------------------------------------------------------

namespace {

// Asks for the password (interactive loads only) and unscrambles the file. Without the
// right password an interactive load is refused with 13509; a hidden load (a protected
// macro) reads the circuit and marks its document protected.
MessageId UnlockProtectedCircuit(CircuitFile& file) {
  const bool hidden = file.loadFlags & kLoadHidden;
  std::string password;
  bool given = false;
  // An empty password counts as none given, and a hidden load never prompts.
  if (!hidden)
    if (CircuitPasswordPrompt prompt = GetCircuitPasswordPrompt()) given = prompt(password) && !password.empty();
  const MessageId result = ReadProtectedCircuitFile(file, given ? password.c_str() : nullptr);
  if (result) return result;
  if (!file.protectedFlag) return kMsgOk;
  if (!hidden) return kMsgIncorrectPassword;
  if (file.document) file.document->protectedCircuit = true;
  return kMsgOk;
}

}  // namespace

MessageId DetectCircuitFileFormat(CircuitFile& file) {
  CircuitFileGlobals& state = CircuitFileState();
  // Cleared so that an old-format file, which sets no section line, cannot pass on the line of an
  // earlier load.
  state.g_savedSectionLine.clear();
  // A protected circuit file starts with "CRP" and a zero byte: it is unscrambled into
  // memory and read on as the circuit text it holds. Another program's header goes on as
  // an ordinary (unreadable) first line.
  if (IsProtectedCircuitImage(file.sourceText, file.sourceLength)) {
    const MessageId unlocked = UnlockProtectedCircuit(file);
    if (unlocked != kMsgNotRecognizedFormat && unlocked != kMsgOk) return unlocked;
  }
  char line[50];
  file.keepCutLines = true;
  MessageId result = file.ReadDataLine(line, sizeof line);
  // Switched off before the result is tested, so an early return does not leave it on for later
  // reads.
  file.keepCutLines = false;
  if (result) return result;
  if (line[0] == '\0') return kMsgBadFileFormat;  // an empty file
  if (EqualNoCase(line, "[Main]")) {
    // The header line has already been consumed, so it is set as the current line for the main
    // section's handler.
    file.hasCurrentLine = true;
    file.currentLine = line;
    result = SerializeMainSection(file);
    // ReadCircuitSections starts from this line, the one reached when the main section ended.
    state.g_savedSectionLine = file.sectionLine;
    return result;
  }
  if (line[0] < '0' || line[0] > '9') return kMsgBadFileFormat;
  // The major version is in the upper 16 bits: 0x50003 is major 5, minor 3. The product line, and
  // for majors 4 and 5 the maker line, must then match, because a foreign text file may also begin
  // with a digit.
  file.fileVersion = ParseVersionText(line);
  const std::int32_t v = file.fileVersion;
  char second[40];
  result = file.ReadDataLine(second, sizeof second);
  if (result) return result;
  if (v == 0x10000 || v == 0x20000) return EqualNoCase(second, "Quasivolt III") ? kMsgMustConvert : kMsgBadFileFormat;
  if (v >= 0x50000 && v <= 0x50003) {
    if (!EqualNoCase(second, LoadStringShared(kStringProductLine))) return kMsgBadFileFormat;
  } else if (v == 0x40000) {
    if (!EqualNoCase(second, "Quasivolt IV")) return kMsgBadFileFormat;
  } else {
    // Reached by any other number, for example 0x30000 or 0x50004, without a look at the product
    // line.
    return kMsgMustConvert;
  }
  char third[40];
  result = file.ReadDataLine(third, sizeof third);
  if (result) return result;
  return EqualNoCase(third, LoadStringShared(kStringMakerLine)) ? kMsgOk : kMsgBadFileFormat;
}

MessageId ReadCircuitFileHeader(CircuitFile& file, int* fontCount) {
  // Zeroed first, so the caller sees 0 on each early return; the real count is stored only after
  // all names were read.
  if (fontCount) *fontCount = 0;
  MessageId result = DetectCircuitFileFormat(file);
  if (result) return result;
  // A newer major version only brings a message, for example 0x90000 >> 16 = 9, and loading goes
  // on.
  if ((file.fileVersion >> 16) > 8 && !(file.loadFlags & kLoadSilent))
    ReportMessage("PE", nullptr, kMsgNewerFormat, file.fileVersion >> 16);
  // From 0x50014 on the file is made of sections and the header ends here; what follows belongs to
  // the older line formats.
  if (file.fileVersion > 0x50013) return kMsgOk;
  char text[51];
  // The text is not used; reading it moves the file on to the fonts marker. Version 0x40000 has no
  // font table and stops after it.
  result = file.SerializeText(text, sizeof text, 0x80);
  if (result || file.fileVersion == 0x40000) return result;
  if ((result = file.SerializeMarker("fonts"))) return result;
  long count = 0;
  if ((result = file.SerializeLong(count, 0x80))) return result;
  // Checked before the table is sized, so a damaged count cannot ask for a huge or negative
  // allocation; 0 is valid and leaves the table empty.
  if (count < 0 || count > 256) return kMsgBadFileFormat;
  CircuitFileGlobals& state = CircuitFileState();
  try {
    state.g_oldFontTable.assign(static_cast<std::size_t>(count), std::string());
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  for (long i = 0; i < count; ++i) {
    char face[32];
    if ((result = file.SerializeText(face, sizeof face, 0x80))) return result;
    state.g_oldFontTable[static_cast<std::size_t>(i)] = face;
  }
  if (fontCount) *fontCount = static_cast<int>(count);
  return kMsgOk;
}

MessageId ReadTextPageBody(CircuitFile& file, TextBuffer& text, long long length) {
  // Compares with the bytes left instead of adding to the offset, so a huge length cannot
  // overflow. With 1000 bytes and offset 900, a length of 100 passes and 101 is refused. The
  // offset must not exceed the source length.
  if (length < 0 || !file.sourceText ||
      static_cast<unsigned long long>(length) > file.sourceLength - file.sourceOffset)
    return file.error = kMsgBadFileFormat;
  text.SetText(std::string_view(file.sourceText + file.sourceOffset, static_cast<std::size_t>(length)));
  text.SetModified(false);
  // Moves past the body, so that reading resumes behind it and no line of the page's text is taken
  // for a section.
  file.sourceOffset += static_cast<std::size_t>(length);
  if ((file.loadFlags & kLoadHidden) && file.document) file.document->ownsPageTexts = true;
  return kMsgOk;
}

MessageId ProcessCircuitSections(CircuitFile& file) {
  // [Main] is read by the format detection only; a second one is skipped.
  CircuitSectionRow* rows = CircuitSectionTable();
  // No section follows the main one, so there is nothing to dispatch.
  if (file.sectionLine.empty()) return file.error;
  // Every row, and every name no row has, goes through RouteSection.
  CircuitSectionRow routed[kCircuitSectionCount + 1];
  // Only the names are copied. The real handlers stay in the table, where RouteSection looks them
  // up again by the section line.
  for (int i = 0; i < kCircuitSectionCount; ++i) routed[i] = {rows[i].name, RouteSection, 0};
  routed[kCircuitSectionCount] = {"", RouteSection, 0};
  // An unknown section that comes before any known one is therefore written right after the main
  // section.
  file.keptAnchor = "Main";
  file.keptOwnerOpen = false;
  return DispatchFileSections(file, routed, kCircuitSectionCount, &routed[0], &routed[kCircuitSectionCount]);
}

// Needs file.document set and detection done. Elements and grid texts are not cleared here;
// ReadCircuitFile does that on request.
MessageId ReadCircuitSections(CircuitFile& file) {
  CircuitFileGlobals& state = CircuitFileState();
  CCirDoc& doc = *file.document;
  CircuitModel& circuit = doc.circuit;
  file.currentPlotDocument = nullptr;
  file.sectionLine = state.g_savedSectionLine;
  circuit.pages.clear();
  doc.keptSections.clear();
  if (CircuitAnalysisHooks().beforeSections) CircuitAnalysisHooks().beforeSections(doc);
  // The result is held until the end: the steps below also run after a failed read, so a partly
  // read document still gets valid page numbers.
  const MessageId result = ProcessCircuitSections(file);
  RecountPartNames(circuit);
  // The upgrade of older files: the circuit side here, the analysis side by its hook
  // (before the kinds without rows get their default rows).
  UpgradeCircuitAfterRead(doc, file.fileVersion);
  if (CircuitAnalysisHooks().afterSections) CircuitAnalysisHooks().afterSections(file);
  // Clears the 4 bit of the rotation, so 6 becomes 2 and 2 stays 2. It tests the document's
  // version, which ReadCircuitFile sets before the sections are read.
  if (doc.fileVersion < 0x80000)
    for (CircuitElement& e : circuit.elements)
      if (e.kind == kElementGraphic && e.objectType == 10) e.rotation = static_cast<std::int16_t>(e.rotation & ~0x4);
  // Pages are added until each page number in use exists. With two pages read and an element on
  // page 4, the count becomes 5 and three default pages are appended; an empty circuit still gets
  // one.
  int count = static_cast<int>(circuit.pages.size());
  for (const CircuitElement& e : circuit.elements) count = std::max(count, e.page + 1);
  for (const GridTextRecord& t : circuit.gridTexts) count = std::max(count, t.page + 1);
  count = std::max(count, 1);
  while (static_cast<int>(circuit.pages.size()) < count) circuit.pages.emplace_back();
  // A pane may name a page that does not exist; it then shows the first one.
  for (SchematicPane& pane : doc.panes)
    if (pane.page >= count || pane.page < 0) pane.page = 0;
  if (state.g_circuitScreenChanged) {
    doc.placement.length = 0;
    doc.placementInAnalysis.length = 0;
    doc.placementInProbe.length = 0;
  }
  return result;
}

// Order matters here: the whole file must be in memory before the header is read, because the
// protected check looks at the source text.
MessageId ReadCircuitFile(CCirDoc& document, CircuitFile& file, const std::string& path, bool clearElements) {
  CircuitFileGlobals& state = CircuitFileState();
  state.g_lastNoShapeComponent.clear();
  MessageId result = file.OpenRead(path);
  if (result) return result;
  // The whole file is read at once: text page bodies are then copied by length from memory.
  if ((result = file.LoadWholeFile(path))) return result;
  file.fileName = path;
  // Set before the header is read, since unlocking may mark the document as protected and
  // detection already reads the main section.
  file.document = &document;
  if ((result = ReadCircuitFileHeader(file, nullptr))) return result;
  document.fileVersion = file.fileVersion;
  if (file.fileVersion == 0x40000) {
    // A version 4 macro is refused before anything is cleared, so the document's elements stay as
    // they were.
    if (file.loadFlags & kLoadAsMacro) {
      ReportMessage("PE", nullptr, kMsgOldMacro);
      return kMsgAlreadyReported;
    }
    if (!(file.loadFlags & kLoadSilent)) {
      ReportMessage("PE", nullptr, kMsgOldNodeWarning);
      state.g_circuitLoadWarning = true;
    }
  }
  // Done only once the header was accepted. With clearElements false, what is read joins the
  // elements already there.
  if (clearElements) {
    document.circuit.elements.clear();
    document.circuit.gridTexts.clear();
  }
  if (file.fileVersion > 0x50013) result = ReadCircuitSections(file);
  else result = g_oldFormatReader ? g_oldFormatReader(file) : kMsgMustConvert;
  // Runs after a failed read too, unless the load flags turn it off.
  if (!(file.loadFlags & kLoadNoMacroFixup)) FixMacroParameterAttributes(document, file);
  return result;
}

// ---- Writing ---------------------------------------------------------------------------

MessageId WriteCircuitElements(CircuitFile& file) {
  // The handlers find their record through currentElement. Attributes carry no owner of their own
  // in this order, so each part or graphic object must be followed directly by its attributes;
  // wires get none.
  for (CircuitElement& e : file.document->circuit.elements) {
    file.currentElement = &e;
    if (e.kind == kElementPart) {
      SerializeCompSection(file);
      SerializeAttrSection(file);
    } else if (e.kind == kElementWire) {
      SerializeWireSection(file);
    } else {
      SerializeObjectSection(file);
      SerializeAttrSection(file);
    }
  }
  // Reset so that handlers called later in the save do not work on the last element.
  file.currentElement = nullptr;
  return file.error;
}

MessageId SaveCircuitFile(CCirDoc& document, const std::string& path, std::int32_t version) {
  CircuitFileOps& ops = CircuitFileOperations();
  // Checked before the temporary file is created, so a refusal leaves nothing behind.
  if (!ops.canWrite(path)) {
    SetLastErrorText(path);
    ReportMessage("PE", nullptr, kMsgAccessDenied, path.c_str());
    return kMsgAlreadyReported;
  }
  CircuitFileGlobals& state = CircuitFileState();
  CircuitFile file;
  state.g_illegalCoordinates = false;
  // Lies in the target's own directory, so the final step can be a rename instead of a copy.
  const std::string tempPath = path + "$$TEMP$$";
  MessageId result = file.Create(tempPath);
  if (result == kMsgOk) {
    AddRecentFile(path);
    file.fileVersion = version;
    file.document = &document;
    file.currentElement = nullptr;
    // One flag per kept section, all unset; whatever is still unset at the end is written last.
    std::vector<bool> written(document.keptSections.size(), false);
    SerializeMainSection(file);
    WriteKeptSections(file, "Main", written);
    // While the demo runs no definitions are written here, and kept sections anchored to these two
    // rows move to the end of the file.
    if (!state.demoRunning) {
      CallWriter(file, "ShapeDef", written);
      CallWriter(file, "CompDef", written);
    }
    // Files from 0x60000 on get one "Circuit" section where older ones have two separate sections.
    if (version >= 0x60000) {
      CallWriter(file, "Circuit", written);
    } else {
      CallWriter(file, "FontAndColor", written);
      CallWriter(file, "Window Placement", written);
    }
    WriteCircuitElements(file);
    // These rows' own sections were just written element by element, so only their kept sections
    // remain; CallWriter would run the handlers again without an element.
    for (const char* name : {"Comp", "Attr", "Wire", "Object"}) WriteKeptSections(file, name, written);
    static const char* const kAfterElements[] = {
        "Node Offsets", "Condition Offsets", "Grid Text", "Schematic", "Page", "Text Area",
        "Warning", "Printer", "Transient", "AC", "DC", "Distortion", "Analysis",
        "Monte Carlo Options", "Monte Carlo", "Graph 3D", "Performance", "FFT", "Limits",
        "Stepping", "Optimize", "Watch", "Breakpoint", "DSP", "TF", "SENS", "BOM"};
    for (const char* name : kAfterElements) {
      // Files older than 0x80000 have no such section; kept sections anchored to it fall through
      // to the final loop.
      if (std::strcmp(name, "Distortion") == 0 && version < 0x80000) continue;
      CallWriter(file, name, written);
      if (std::strcmp(name, "Grid Text") == 0) WriteKeptSections(file, "Flag", written);
    }
    // Whatever no written row took (its anchor was not written this time) goes last.
    for (std::size_t i = 0; i < document.keptSections.size(); ++i)
      if (!written[i]) WriteKeptSection(file, document.keptSections[i]);
  }
  const MessageId closeResult = file.Close();
  // The first error wins; a close error counts only if creating the file had succeeded. Either one
  // leaves the old file untouched.
  if (result == kMsgOk) result = closeResult;
  if (result == kMsgOk) result = ReplaceFileWithBackup(path, tempPath);
  // The document is clean only once the new file is complete and in its place.
  if (result == kMsgOk) document.SetDirty(0);
  return result;
}

MessageId SaveCircuitFileCurrent(CCirDoc& document, const std::string& path) {
  return SaveCircuitFile(document, path, kCircuitFileVersion);
}

// For "amp.CIR" the old "amp.CIR_bak" is removed, "amp.CIR" is renamed to it, and the temporary
// file then takes the name "amp.CIR".
MessageId ReplaceFileWithBackup(const std::string& path, const std::string& tempPath) {
  CircuitFileOps& ops = CircuitFileOperations();
  const std::string backup = path + "_bak";
  bool keepBackup = true;
  if (FileExists(backup) == kMsgOk) {
    // Zeroed so that a value left by an earlier call is not reported as this failure's cause.
    errno = 0;
    if (ops.removeFile(backup.c_str()) != 0) {
      // Copied at once, because the calls made while reporting may change errno.
      const int failure = errno;
      ReportErrno(failure, backup);
      // Without a backup the new file still replaces the old one in one rename, so the
      // old file is never deleted before the new one exists.
      keepBackup = false;
    }
  }
  bool movedToBackup = false;
  if (keepBackup) {
    errno = 0;
    if (ops.renameFile(path.c_str(), backup.c_str()) != 0) {
      const int failure = errno;
      // ENOENT means the first save under this name: there is no old file to back up, so the save
      // goes on. Any other failure stops it with the old file still in place.
      if (failure != ENOENT) return ReportErrno(failure, path);
    } else {
      movedToBackup = true;
    }
  }
  errno = 0;
  if (ops.renameFile(tempPath.c_str(), path.c_str()) != 0) {
    const int failure = errno;
    // Put the old file back where it was.
    if (movedToBackup) ops.renameFile(backup.c_str(), path.c_str());
    // Uses the code saved before the old file was put back, so the message names the cause of the
    // failed replacement.
    return ReportErrno(failure, path);
  }
  return kMsgOk;
}

MessageId CCirDoc::WriteToFile(const std::string& path) { return SaveCircuitFileCurrent(*this, path); }

}  // namespace qv
