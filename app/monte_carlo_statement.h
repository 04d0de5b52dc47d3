#pragma once
// The .MC statement of a SPICE text written back from the Monte Carlo options of an
// analysis kind (what the Monte Carlo Options dialog set): the text's .MC lines outside
// definitions give way to one statement (where the first of them stood, else before .END)
// while Monte Carlo is on, none while it is off, so the next analysis of the text runs as
// the dialog left it.
namespace qv {

class CG2DDoc;
class TextBuffer;

void RewriteMonteCarloStatement(TextBuffer& text, const CG2DDoc& analysis, int kind);

}  // namespace qv
