#pragma once
// The calculation dialogs keep a SPICE text circuit's own statement of their settings up
// to date when they close: the ".TF" or ".sens" statements of the top level (outside
// subcircuits, before ".END") give way to one new statement, as one undoable edit.
#include <string>

namespace qv {

class TextEditor;

// The text with every top-level statement of the keyword (".TF" or ".SENS", any case,
// with its "+" continuation lines; comment lines among them stay) replaced by the new
// statement at the place of the first one. Without one the statement goes before ".END",
// where the reader still sees it, or at the end of a text without ".END". Line ends
// are those of the text (CR LF or LF).
std::string ReplaceAnalysisStatement(const std::string& text, const std::string& keyword,
                                     const std::string& statement);

// The same in a text editor, as one undo step; the caret stays on its line.
void UpdateAnalysisStatement(TextEditor& editor, const std::string& keyword, const std::string& statement);

}  // namespace qv
