#pragma once
// The mouse cursors of probe mode: a probe tip with the letter of the quantity a click
// plots (V voltage, I current, P power ...), so the user sees what a click will give.
#include <QCursor>

class QWidget;

namespace qv {

// True for the letters that have a cursor of their own: B, C, E, H, I, L, P, Q, R, V, X.
bool HasProbeCursor(char letter);
// The cursor of a letter (built once); the arrow for a letter without one.
const QCursor& ProbeCursor(char letter);

// Sets the letter's cursor on the widget unless a wait cursor shows. The probe cursors
// all have the bitmap shape, so the image decides whether it changes.
void ShowProbeCursor(QWidget* widget, char letter);

}  // namespace qv
