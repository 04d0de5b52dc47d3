/*
 * Keeps the page list and the page numbers that point into it in step. Inserting, deleting or
 * moving a page renumbers the elements, grid texts, panes and the two current-page fields, so a
 * new field that holds a page number has to be added to all three operations. User changes save an
 * undo step before the list is touched and update the view afterwards. Deleting takes two calls,
 * DeletePage for the list and AfterPageDeleted for clamping and notification, and
 * DeleteChosenPages runs both for each page.
 */
#include "editor/page_operations.h"

#include <algorithm>
#include <memory>

#include "circuit/node_numbering.h"
#include "circuit/schematic_snapshot.h"
#include "core/analysis_kind.h"
#include "core/message_record.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "editor/schematic_view_link.h"

namespace qv {
namespace {

bool NoAnalysis() { return CurrentAnalysis().g_analysisKind == kNoAnalysis; }

int PageCount(const CCTDoc& d) { return static_cast<int>(d.circuit.pages.size()); }

bool PageHasObjects(const CCirDoc& d, int page) {
  for (const CircuitElement& e : d.circuit.elements)
    if (e.page == page && e.origin == 1) return true;
  for (const GridTextRecord& t : d.circuit.gridTexts)
    if (t.page == page) return true;
  return false;
}

}  // namespace

int FindPageByName(const CCTDoc& d, std::string_view name) {
  for (int i = 0; i < PageCount(d); ++i)
    if (EqualNoCase(d.circuit.pages[static_cast<std::size_t>(i)].name, name)) return i;
  return -1;
}

bool PageNameExists(const CCTDoc& d, std::string_view name) { return FindPageByName(d, name) >= 0; }

int CountSchematicPages(const CCTDoc& d) {
  return static_cast<int>(std::count_if(d.circuit.pages.begin(), d.circuit.pages.end(),
                                        [](const CircuitPage& p) { return p.type == kPageSchematic; }));
}

int CountTextPages(const CCTDoc& d) {
  return static_cast<int>(std::count_if(d.circuit.pages.begin(), d.circuit.pages.end(),
                                        [](const CircuitPage& p) { return p.type == kPageText; }));
}

// A document that is not a schematic gets page 0 without a search.
int FindFirstTextPage(const CCTDoc& d) {
  if (!d.circuit.IsSchematic()) return 0;
  for (int i = 0; i < PageCount(d); ++i)
    if (d.circuit.pages[static_cast<std::size_t>(i)].type == kPageText) return i;
  return -1;
}

// A page named "Models" that is not a text page is passed over, and "Text" is tried next.
int FindModelsPage(const CCTDoc& d) {
  for (const char* name : {"Models", "Text"}) {
    const int i = FindPageByName(d, name);
    if (i >= 0 && d.circuit.pages[static_cast<std::size_t>(i)].type == kPageText) return i;
  }
  return FindFirstTextPage(d);
}

int CurrentSchematicPage(const CCirDoc& d) { return d.circuit.GetCurrentSchematicPage(); }

int FirstSchematicPage(const CCTDoc& d) {
  for (int i = 0; i < static_cast<int>(d.circuit.pages.size()); ++i)
    if (d.circuit.pages[static_cast<std::size_t>(i)].type == kPageSchematic) return i;
  return -1;
}

// The recorded page may also be an info page, since it only has to be something other than a
// schematic page. A number out of range falls back to the first text page.
int CurrentTextPage(const CCirDoc& d) {
  const int p = d.currentTextPage;
  if (p >= 0 && p < PageCount(d) && d.circuit.pages[static_cast<std::size_t>(p)].type != kPageSchematic) return p;
  return FindFirstTextPage(d);
}

// The schematic page and the text page are remembered separately, so choosing one leaves the other
// as it was.
void SetCurrentPage(CCirDoc& d, int page) {
  if (page < 0 || page >= PageCount(d)) return;
  if (d.circuit.pages[static_cast<std::size_t>(page)].type == kPageSchematic) d.circuit.currentPage = page;
  else d.currentTextPage = page;
}

// With three pages the first try is "Page 4", then "Page 5" and so on. The loop ends because the
// page names are finite in number.
std::string NewPageName(const CCTDoc& d, int type) {
  if (type == kPageInfo) return "Info";
  const char* stem = type == kPageSchematic ? "Page" : "Text";
  for (int n = PageCount(d) + 1;; ++n) {
    const std::string name = std::string(stem) + " " + std::to_string(n);
    if (!PageNameExists(d, name)) return name;
  }
}

int AddPage(CCirDoc& d, int index, int type, const char* name, bool userAction) {
  if (!d.circuit.IsSchematic() || !NoAnalysis()) return -1;
  const int count = PageCount(d);
  // A negative index inserts at the front, one past the count at the end.
  index = std::clamp(index, 0, count);
  if (userAction) d.SaveUndo("Add Page");
  const bool appended = index == count;
  try {
    CircuitPage page;
    page.type = type;
    page.print = type == kPageSchematic ? 1 : 0;
    // Schematic pages get no text buffer; the info text below relies on this line having made one.
    if (type != kPageSchematic) page.text = std::make_shared<TextBuffer>();
    if (type == kPageInfo)
      page.text->SetText("*** Warning any changes made to this page will be overwritten when an analysis is entered.\r\n");
    page.name = name ? std::string(name) : NewPageName(d, type);
    d.circuit.pages.insert(d.circuit.pages.begin() + index, std::move(page));
  } catch (const std::bad_alloc&) {
    ReportMessage("E", kMsgOutOfMemory);
    return -1;
  }
  // Inserting at 1 turns page 1 into 2 and leaves page 0 alone. Nothing lies behind an appended
  // page, so no number changes.
  if (!appended) {
    for (CircuitElement& e : d.circuit.elements)
      if (e.page >= index) ++e.page;
    for (GridTextRecord& t : d.circuit.gridTexts)
      if (t.page >= index) ++t.page;
    if (d.circuit.currentPage >= index) ++d.circuit.currentPage;
    if (d.currentTextPage >= index) ++d.currentTextPage;
  }
  for (int pane = 0; pane < 4; ++pane) {
    // The active pane is left out because it is set to the new page below.
    if (userAction && pane == d.activePane) continue;
    if (d.panes[pane].page >= index && !appended) ++d.panes[pane].page;
  }
  if (userAction) d.panes[std::clamp(d.activePane, 0, 3)].page = index;
  // Comes after the shifts above, which would otherwise move the new page's number on by one.
  SetCurrentPage(d, index);
  d.OnDocumentChanged();
  UpdateSchematicView(d, kViewUpdatePages | kViewUpdateRepaint, index);
  return index;
}

bool DeletePage(CCirDoc& d, int page) {
  if (page < 0 || page >= PageCount(d)) return false;
  if (PageHasObjects(d, page)) {
    const std::string& name = d.circuit.pages[static_cast<std::size_t>(page)].name;
    if (ReportMessage("ES", kMsgPageNotEmpty, kStyleYesNoDefaultNo, name.c_str()) != kButtonYes) return false;
    d.circuit.elements.remove_if([&](const CircuitElement& e) { return e.page == page; });
    d.circuit.gridTexts.remove_if([&](const GridTextRecord& t) { return t.page == page; });
    // The selected attribute may belong to a part just removed, so both pointers are cleared.
    d.circuit.selectedAttribute = nullptr;
    d.circuit.selectedAttributePart = nullptr;
  }
  for (CircuitElement& e : d.circuit.elements)
    if (e.page > page) --e.page;
  for (GridTextRecord& t : d.circuit.gridTexts)
    if (t.page > page) --t.page;
  d.circuit.pages.erase(d.circuit.pages.begin() + page);
  // A pane on the deleted page keeps its number and so shows the page that moves into its place;
  // AfterPageDeleted brings it back in range if the last page went.
  for (SchematicPane& pane : d.panes)
    if (pane.page > page) --pane.page;
  if (d.circuit.currentPage > page) --d.circuit.currentPage;
  if (d.currentTextPage > page) --d.currentTextPage;
  return true;
}

void AfterPageDeleted(CCirDoc& d) {
  d.OnDocumentChanged();
  RenumberNodesIfDirty(d.circuit, false);
  const int last = PageCount(d) - 1;
  // The inner max keeps the range valid when no page is left, where last is -1.
  for (SchematicPane& pane : d.panes) pane.page = std::clamp(pane.page, 0, std::max(0, last));
  d.circuit.currentPage = std::clamp(d.circuit.currentPage, 0, std::max(0, last));
  UpdateSchematicView(d, kViewUpdatePages | kViewUpdateRepaint, -1);
}

// Info pages are offered whatever their number. This looks at pages one by one; DeleteChosenPages
// checks the choice as a whole.
std::vector<int> DeletablePages(const CCirDoc& d) {
  const bool oneSchematic = CountSchematicPages(d) == 1, oneText = CountTextPages(d) == 1;
  std::vector<int> pages;
  for (int i = 0; i < PageCount(d); ++i) {
    const int type = d.circuit.pages[static_cast<std::size_t>(i)].type;
    if ((type == kPageSchematic && oneSchematic) || (type == kPageText && oneText)) continue;
    pages.push_back(i);
  }
  return pages;
}

int DeleteChosenPages(CCirDoc& d, std::vector<int> pages) {
  // Sorting, removing duplicates and dropping bad numbers makes {3, 1, 3, 9} in a document of five
  // pages into {1, 3}, so that the counts below are right.
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  pages.erase(std::remove_if(pages.begin(), pages.end(), [&](int p) { return p < 0 || p >= PageCount(d); }), pages.end());
  if (pages.empty()) return 0;
  int schematic = 0, text = 0;
  for (int p : pages) {
    const int type = d.circuit.pages[static_cast<std::size_t>(p)].type;
    schematic += type == kPageSchematic;
    text += type == kPageText;
  }
  if (static_cast<int>(pages.size()) == PageCount(d) || schematic == CountSchematicPages(d) || text == CountTextPages(d)) {
    ReportMessage("E", kMsgNeedSchematicAndTextPage);
    return 0;
  }
  d.SaveUndo("Delete Page");
  int deleted = 0;
  // Goes from the highest number down, because deleting page 1 first would turn page 3 into page
  // 2. A page the user chooses to keep is not counted, and the rest still go.
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    if (DeletePage(d, *it)) {
      ++deleted;
      AfterPageDeleted(d);
    }
  return deleted;
}

bool MovePage(CCirDoc& d, int source, int target) {
  const int count = PageCount(d);
  if (source < 0 || source >= count || target < 0 || target > count || target == source) return false;
  // The target is a gap between tabs, and taking the source out closes up the gaps behind it: page
  // 1 moved to gap 4 ends as page 3, and moved to gap 2 stays where it is.
  if (source < target) --target;
  if (target == source) return false;
  d.SaveUndo("Move Page");
  CircuitPage moved = std::move(d.circuit.pages[static_cast<std::size_t>(source)]);
  d.circuit.pages.erase(d.circuit.pages.begin() + source);
  d.circuit.pages.insert(d.circuit.pages.begin() + target, std::move(moved));
  // For a move from 1 to 3, page 1 becomes 3, 2 becomes 1 and 3 becomes 2; the others stay. The
  // else branches keep a number from being changed twice.
  auto renumber = [&](int& p) {
    if (p == source) p = target;
    else if (target < source && p >= target && p < source) ++p;
    else if (target > source && p > source && p <= target) --p;
  };
  for (CircuitElement& e : d.circuit.elements) renumber(e.page);
  for (GridTextRecord& t : d.circuit.gridTexts) renumber(t.page);
  for (SchematicPane& pane : d.panes) renumber(pane.page);
  renumber(d.circuit.currentPage);
  renumber(d.currentTextPage);
  d.OnDocumentChanged();
  UpdateSchematicView(d, kViewUpdatePages, -1);
  return true;
}

MessageId RenamePage(CCirDoc& d, int page, std::string_view name) {
  // A bad index, an empty name or an active analysis gives kMsgOk with nothing changed.
  if (page < 0 || page >= PageCount(d) || name.empty() || !NoAnalysis()) return kMsgOk;
  std::string& current = d.circuit.pages[static_cast<std::size_t>(page)].name;
  if (name == current) return kMsgOk;
  d.SaveUndo("Rename Page");
  const int other = FindPageByName(d, name);
  // A match with the page itself is allowed, so a name can change its case alone.
  if (other >= 0 && other != page) {
    ReportMessage("E", kMsgPageNameUsed);
    return kMsgPageNameUsed;
  }
  d.SetDirty(1);
  current = std::string(name.substr(0, kPageNameLimit));
  UpdateSchematicView(d, kViewUpdatePages, -1);
  return kMsgOk;
}

}  // namespace qv
