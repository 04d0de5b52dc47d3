/*
 * Turns a path into a schematic document, by reading the file or by reusing the document already
 * open on it. LoadCircuitFile resets the shared load flags, looks for an open document, and
 * otherwise creates one and hands it to LoadCircuitIntoDocument, which closes it again on failure.
 * A hidden load of an open circuit gets a separate copy instead. ReloadFromDisk closes its own
 * document before going through the same route again.
 */
#include "circuit/load_circuit.h"

#include <new>

#include "circuit/circuit_file.h"
#include "circuit/cir_sections_compdef.h"
#include "circuit/node_numbering.h"
#include "core/text_utils.h"
#include "core/history_list.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"

namespace qv {
namespace {

// Copies field by field, so a new member of CircuitElement that a hidden copy needs must be added
// here by hand.
CircuitElement CopyElement(const CircuitElement& source) {
  CircuitElement e;
  e.style = source.style;
  e.kind = source.kind;
  e.x1 = source.x1;
  e.y1 = source.y1;
  e.x2 = source.x2;
  e.y2 = source.y2;
  e.definition = source.definition;
  e.styleFlags = source.styleFlags;
  e.objectType = source.objectType;
  e.showCurrent = source.showCurrent;
  e.showPower = source.showPower;
  e.showCondition = source.showCondition;
  e.showPackagePins = source.showPackagePins;
  e.showPinMarkers = source.showPinMarkers;
  e.rotation = source.rotation;
  e.wireNode = source.wireNode;
  e.page = source.page;
  e.pinNodes = source.pinNodes;
  e.origin = source.origin;
  e.bounds = source.bounds;
  e.boundsStale = source.boundsStale;
  // The macro box gets its own allocation, so the two elements never share one. Extras are touched
  // only when the source has something to store there.
  if (source.MacroBox()) e.Extras().autoMacroBox = std::make_unique<AutoMacroBox>(*source.MacroBox());
  e.spiceFormat = source.spiceFormat;
  e.attributes = source.attributes;
  if (!source.MissingComponentName().empty()) e.Extras().missingComponentName = source.MissingComponentName();
  return e;
}

void CloseDocument(CCirDoc* document) { document->OnCloseDocument(); }

}  // namespace

CCirDoc* CopyOpenCircuitForHiddenLoad(CCirDoc& open, unsigned flags) {
  CCirDoc* copy = nullptr;
  try {
    copy = CreateSchematicDocument();
    g_documentList.Add(copy);
    copy->SetPathName(open.pathName);
    copy->spiceDialect = open.spiceDialect;
    copy->fileVersion = open.fileVersion;
    copy->circuit.attributeFont = open.circuit.attributeFont;
    copy->circuit.gridTextFont = open.circuit.gridTextFont;
    // Pages the new document may already have are dropped first, or the copied ones would be added
    // behind them and page indexes would no longer agree.
    copy->circuit.pages.clear();
    for (const CircuitPage& p : open.circuit.pages) {
      CircuitPage& page = copy->circuit.pages.emplace_back();
      page.type = p.type;
      page.name = p.name;
      // The text is held by a shared pointer; copying the pointer would let an edit in one
      // document show in the other, so the buffer itself is cloned.
      if (p.text) page.text = std::make_shared<TextBuffer>(*p.text);
    }
    copy->ownsPageTexts = true;
    for (const CircuitElement& e : open.circuit.elements) copy->circuit.elements.push_back(CopyElement(e));
    copy->circuit.gridTexts = open.circuit.gridTexts;
  } catch (const std::bad_alloc&) {
    // If the creation itself threw, copy is still null and the delete does nothing.
    delete copy;
    return nullptr;
  }
  copy->copyOf = &open;
  copy->circuit.hidden = true;
  copy->circuit.loadedForLookup = true;
  // The mark is set even when kLoadNoRenumber skips the call below, so the need for renumbering
  // stays recorded on the copy.
  copy->circuit.renumberNeeded = true;
  if (!(flags & kLoadNoRenumber)) RenumberNodesIfDirty(copy->circuit, true);
  return copy;
}

void ApplyOldPageScale(CCirDoc& document) {
  for (CircuitPage& page : document.circuit.pages)
    for (double& scale : page.scale) scale = document.zoom;
}

void FinishCircuitLoad(CCirDoc* document, bool opened, unsigned flags) {
  // Null is accepted because LoadCircuitFile passes on the result of a hidden copy without
  // checking it first.
  if (!document || !document->circuit.hasView) return;
  if (opened && !(flags & kLoadHidden)) document->editMode = kModeSelect;
}

MessageId LoadCircuitIntoDocument(CCirDoc* document, const std::string& path, unsigned flags) {
  CircuitFileGlobals& state = CircuitFileState();
  // The flag is remembered before reading and put back after a successful load, so changes made
  // while loading do not by themselves mark the document modified.
  const bool wasModified = document->IsDirty();
  const bool silent = flags & kLoadSilent;
  const bool hidden = flags & kLoadHidden;
  CircuitFile file;
  document->fileName = GetFileName(path);
  file.loadFlags = flags;
  MessageId result = ReadCircuitFile(*document, file, path, true);
  document->fileVersion = file.fileVersion;
  auto& pages = document->circuit.pages;
  if (!hidden && result == kMsgOk) {
    bool hasModels = false;
    // Only a text page counts, with its name compared in any case; a page of another type called
    // Models does not prevent the addition.
    for (const CircuitPage& p : pages) hasModels = hasModels || (p.type == kPageText && EqualNoCase(p.name, "Models"));
    if (file.fileVersion < 0x80000 && !hasModels) document->AddPage(kPageText, "Models");
    bool hasInfo = false;
    for (const CircuitPage& p : pages) hasInfo = hasInfo || p.type == kPageInfo;
    if (!hasInfo) document->AddPage(kPageInfo, "Info");
  }
  if (file.fileVersion < 0x50014) state.g_oldFontTable.clear();
  if (result == kMsgOk && file.fileVersion < 0x70000 && document->circuit.hasView) ApplyOldPageScale(*document);
  // Missing components are left out because their error text is the list of names, which the path
  // would overwrite.
  if (result != kMsgOk && result != kMsgComponentsNotFound) SetLastErrorText(path);
  const MessageId closeResult = file.Close();
  // The first failure wins: a close error is taken over only when reading succeeded.
  if (closeResult != kMsgOk && result == kMsgOk) result = closeResult;
  if (hidden) document->circuit.hidden = true;
  if (result == kMsgOk && state.g_illegalCoordinates && !(flags & kLoadNoCoordinateWarning) &&
      !document->suppressIllegalCoordinates && !silent)
    ReportMessage("PE", nullptr, kMsgIllegalCoordinates, path.c_str());
  if (result == kMsgOk && !file.missingComponents.empty()) {
    // A silent load turns missing components into a failure, so the document is closed below and
    // the names remain in the last error text. Otherwise they are shown and the load goes on with
    // the circuit open.
    if (silent) {
      SetLastErrorText(file.missingComponents);
      result = kMsgComponentsNotFound;
    } else {
      ReportMessage("dE", document->view, kMsgComponentsNotFound, file.missingComponents.c_str());
    }
  }
  const std::string imported = ImportedDefinitionsText(file);
  const bool notify = !silent && !imported.empty() && !state.demoRunning;
  if (result != kMsgOk) {
    // This has to come before the document is closed, since it still uses the document's view.
    if (notify) ReportMessage("PF", document->view, "%s", imported.c_str());
    document->SetDirty(0);
    // The document is gone after this call, so the remaining lines use only result, path and the
    // flags.
    CloseDocument(document);
    if (silent || IsSilentMessage(result)) return result;
    ReportMessage("PE", nullptr, result, path.c_str());
    return kMsgAlreadyReported;
  }
  document->neverSaved = false;
  document->SetDirty(wasModified ? 1 : 0);
  if (!(flags & (kLoadNoRecent1 | kLoadNoRecent2 | kLoadHidden))) AddRecentFile(path);
  document->circuit.renumberNeeded = true;
  if (file.fileVersion == 0x40000) document->circuit.wireCleanupRequest = 3;
  if (!(flags & kLoadNoRenumber)) RenumberNodesIfDirty(document->circuit, true);
  // The import libraries this load extended are written now, so the next start finds
  // the definitions; a failure is reported but the circuit stays open. The notice of what
  // was added comes after the writing: a program ended while the notice is shown (a run
  // waiting for a click) has written them all the same.
  const MessageId written = WriteExtendedImportLibraries(file);
  if (written != kMsgOk && !silent && !IsSilentMessage(written))
    ReportMessage("PE", nullptr, written, LastError().g_lastErrorText.c_str());
  if (notify) ReportMessage("PF", document->view, "%s", imported.c_str());
  // This must follow the SetDirty above, which would otherwise put the old modified state back
  // over it.
  if (file.localDefinitionUsed) document->SetDirty(1);
  return kMsgOk;
}

CCirDoc* LoadCircuitFile(const std::string& path, int kind, unsigned flags, MessageId& error) {
  error = kMsgOk;
  if (kind != kDocKindSchematic) {
    if (!(flags & kLoadSilent)) {
      SetLastErrorText(path);
      ReportMessage("PE", nullptr, kMsgFileNotFound, path.c_str());
    }
    error = kMsgAlreadyReported;
    return nullptr;
  }
  CircuitFileGlobals& state = CircuitFileState();
  // These flags are shared by all loads; without the reset, a warning raised by an earlier file
  // would be reported for this one.
  state.g_illegalCoordinates = false;
  state.g_circuitLoadWarning = false;
  std::string fullPath;
  MessageId status = kMsgOk;
  // kFindAsGiven compares the path without completing it, and also keeps an already open circuit
  // from being added to the recent files here.
  CIODoc* found = FindOpenDocument(fullPath, path, flags | kFindAsGiven, kDocKindSchematic, status);
  if (auto* open = dynamic_cast<CCirDoc*>(found)) {
    if (flags & kLoadHidden) {
      CCirDoc* copy = CopyOpenCircuitForHiddenLoad(*open, flags);
      if (!copy) error = kMsgOutOfMemory;
      FinishCircuitLoad(copy, false, flags);
      return copy;
    }
    // Passing false for opened leaves the edit mode of the existing window unchanged.
    FinishCircuitLoad(open, false, flags);
    return open;
  }
  CCirDoc* document = nullptr;
  try {
    document = CreateSchematicDocument();
  } catch (const std::bad_alloc&) {
    if (!(flags & kLoadSilent)) ReportMessage("E", kMsgOutOfMemory);
    error = (flags & kLoadSilent) ? kMsgOutOfMemory : kMsgAlreadyReported;
    return nullptr;
  }
  g_documentList.Add(document);
  document->SetPathName(fullPath);
  // hasView must be settled before reading, because the load consults it for the old page scale
  // and FinishCircuitLoad for the edit mode.
  document->circuit.hasView = !(flags & kLoadHidden);
  if (flags & kLoadNoCoordinateWarning) document->suppressIllegalCoordinates = true;
  const MessageId result = LoadCircuitIntoDocument(document, fullPath, flags);
  if (result != kMsgOk) {
    error = result;
    // There is nothing to delete here: the failed load has already closed the document.
    return nullptr;
  }
  FinishCircuitLoad(document, true, flags);
  return document;
}

CCirDoc* OpenCircuitFile(const std::string& path, unsigned flags, MessageId& error) {
  return LoadCircuitFile(path, kDocKindSchematic, flags, error);
}

CCirDoc* CCirDoc::ReloadFromDisk() {
  // The path is copied first because closing deletes this object; no member may be used after
  // OnCloseDocument. If opening fails, the old document is gone and the result is null.
  const std::string path = pathName;
  SetDirty(0);
  OnCloseDocument();
  MessageId error = kMsgOk;
  return OpenCircuitFile(path, kLoadApplyPlacement, error);
}

}  // namespace qv
