#pragma once
// The pages of a schematic: look-ups, adding, deleting, moving and renaming pages with
// their undo steps, and the names new pages get. A schematic keeps at least one
// schematic page and one text page, at most one info page, and unique page names
// (compared without case); every element and grid text lies on an existing page.
#include <string>
#include <string_view>
#include <vector>

#include "circuit/cir_doc.h"
#include "core/message_id.h"

namespace qv {

inline constexpr int kMsgPageNameUsed = 13515;
inline constexpr int kMsgNeedSchematicAndTextPage = 13553;
inline constexpr int kMsgPageNotEmpty = 13555;
inline constexpr std::size_t kPageNameLimit = 40;

int FindPageByName(const CCTDoc& document, std::string_view name);  // -1 when none
bool PageNameExists(const CCTDoc& document, std::string_view name);
int CountSchematicPages(const CCTDoc& document);
int CountTextPages(const CCTDoc& document);  // type 1 only
int FindFirstTextPage(const CCTDoc& document);
int FindModelsPage(const CCTDoc& document);  // "Models", else "Text", else the first text page
// The recorded current page of its kind if still of that kind, else the first of the kind.
int CurrentSchematicPage(const CCirDoc& document);
// The lowest-numbered schematic page, or -1 when there is none.
int FirstSchematicPage(const CCTDoc& document);
int CurrentTextPage(const CCirDoc& document);
void SetCurrentPage(CCirDoc& document, int page);

// "Info" for an info page, else "Page n" or "Text n" with n from the page count after
// the page is added, up until the name is free.
std::string NewPageName(const CCTDoc& document, int type);

// Inserts a page of the type at the index (the end for index >= count); the page indexes
// of elements, grid texts and panes at or above it move up, except the active pane with
// userAction, which shows the new page. With userAction an undo step "Add Page" comes
// first. Only in a schematic without an active analysis; the new index, or -1.
int AddPage(CCirDoc& document, int index, int type, const char* name, bool userAction);
// Deletes a page; a page with elements or grid texts asks first (13555, Yes deletes them
// too). False when the page stays.
bool DeletePage(CCirDoc& document, int page);
// After deletions: the change notification, renumbering, every pane on an existing page.
void AfterPageDeleted(CCirDoc& document);
// The pages chosen in the Delete Page dialog: refused (13553) when they hold every page,
// every schematic page or every text page; otherwise one undo step "Delete Page" and the
// pages deleted from the last to the first. The number deleted.
int DeleteChosenPages(CCirDoc& document, std::vector<int> pages);
// The pages the Delete Page dialog offers: all but the only schematic and the only text page.
std::vector<int> DeletablePages(const CCirDoc& document);
// Moves a page to a tab position (0 .. count, count meaning after the last tab).
bool MovePage(CCirDoc& document, int source, int target);
// Renames a page (cut to 40 characters) with the undo step "Rename Page"; 13515 when
// another page has the name. 0 when renamed or nothing to do.
MessageId RenamePage(CCirDoc& document, int page, std::string_view name);

}  // namespace qv
