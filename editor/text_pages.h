#pragma once
// The text editor that a window shows for a page of a circuit document: the window that
// makes an editor for a text or info page records it in the page (CircuitPage::editor),
// so engine code (error reports, search hits) can place the caret and the selection.
namespace qv {

class CDoc;
class TextEditor;

// The page's editor; null when no window shows the page (or it is no text page).
TextEditor* TextEditorOfPage(CDoc* document, int page);
// Records (or with null withdraws) the editor of a page.
void SetTextEditorOfPage(CDoc* document, int page, TextEditor* editor);

}  // namespace qv
