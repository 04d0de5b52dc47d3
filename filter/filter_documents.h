#pragma once
// The documents the filter designer makes: created without windows, remembered as the
// designer's own so that a later build may replace them, and closed without a save
// question.
#include <string>

namespace qv {

class CCTDoc;
class CCirDoc;

// How the designer's documents get windows: the window layer makes a schematic with its
// window and closes a document with its window. Unset (no windows) they are made and
// closed as bare documents.
struct FilterDocumentHooks {
  CCirDoc* (*newSchematic)(const std::string& path) = nullptr;
  void (*close)(CCTDoc* document) = nullptr;
};
FilterDocumentHooks& FilterDocumentHookTable();

// A new empty schematic document in the document list, marked as the designer's own.
CCirDoc* NewFilterSchematic(const std::string& path);
void MarkFilterOwned(CCTDoc* document, bool owned);
// Clears the modified flag and closes the document when it is still open.
void CloseFilterDocument(CCTDoc* document);
// True while the document is in the document list.
bool IsOpenDocument(const CCTDoc* document);

}  // namespace qv
