#pragma once
// The faces the program draws with. Circuit files, shapes and settings name Windows faces
// (Arial, MS Sans Serif, Courier New, Times New Roman, ...); each is drawn with a
// metric-compatible free face (Liberation Sans, Mono or Serif) that the program registers
// with Qt from its own font files. A text therefore has the same width on every machine,
// whatever faces fontconfig would have picked for "Arial" there. The windows' own controls
// use the same sans face.
#include <QFont>
#include <QString>
#include <QStringList>
#include <string_view>

namespace qv {

// The three faces every name maps to.
enum class ProgramFace { kSans, kMono, kSerif };

// Registers the program's font files with Qt and makes the sans face the application's
// font. Call once the QApplication exists; later calls do nothing. False when a face's file
// was not found (the program then draws with whatever Qt finds, and says so on stderr).
bool UseProgramFonts();

// The face a stored face name is drawn with: known sans, fixed-pitch and serif Windows
// names (compared without case) map to their face; another family name by its kind
// ("Mono", "Courier", "Serif" without "Sans", "Times" in it); any other name, or an empty
// one, to the sans face, or to the fixed-pitch face when the caller asks for fixed pitch.
ProgramFace ProgramFaceOf(std::string_view faceName, bool fixedPitch = false);
// The Qt family of a face ("Liberation Sans").
QString ProgramFamily(ProgramFace face);
// A font of the face a stored name maps to, with the program's hinting, so that nothing of
// the machine's font configuration changes how it is drawn.
QFont ProgramFont(std::string_view faceName, bool fixedPitch = false);
// The face names a font chooser offers: the Windows names that files store.
QStringList ProgramFaceNames();

}  // namespace qv
