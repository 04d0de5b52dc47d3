#pragma once
// The documents the filter designer makes: created without windows, remembered as the
// designer's own so that a later build may replace them, and closed without a save
// question.
#include <string>

namespace qv {

class CCTDoc;
class CCirDoc;

// A new empty schematic document in the document list, marked as the designer's own.
CCirDoc* NewFilterSchematic(const std::string& path);
void MarkFilterOwned(CCTDoc* document, bool owned);
// Clears the modified flag and closes the document when it is still open.
void CloseFilterDocument(CCTDoc* document);
// True while the document is in the document list.
bool IsOpenDocument(const CCTDoc* document);

}  // namespace qv
