#include "platform/program_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <array>
#include <cstdio>
#include <string>

#include "core/paths.h"
#include "core/text_utils.h"

namespace qv {
namespace {

struct FaceFiles {
  ProgramFace face;
  const char* family;
  std::array<const char*, 4> files;  // regular, bold, italic, bold italic
};

constexpr std::array<FaceFiles, 3> kFaces = {{
    {ProgramFace::kSans, "Liberation Sans",
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"}},
    {ProgramFace::kMono, "Liberation Mono",
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf"}},
    {ProgramFace::kSerif, "Liberation Serif",
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf"}},
}};

// Windows face names and the free face drawn for each. Names not listed draw sans.
struct FaceAlias {
  const char* name;
  ProgramFace face;
};
constexpr FaceAlias kAliases[] = {
    {"Arial", ProgramFace::kSans},
    {"Arial Narrow", ProgramFace::kSans},
    {"Helvetica", ProgramFace::kSans},
    {"MS Sans Serif", ProgramFace::kSans},
    {"Microsoft Sans Serif", ProgramFace::kSans},
    {"MS Shell Dlg", ProgramFace::kSans},
    {"MS Shell Dlg 2", ProgramFace::kSans},
    {"Small Fonts", ProgramFace::kSans},
    {"System", ProgramFace::kSans},
    {"Tahoma", ProgramFace::kSans},
    {"Verdana", ProgramFace::kSans},
    {"Segoe UI", ProgramFace::kSans},
    {"Sans", ProgramFace::kSans},
    {"Sans Serif", ProgramFace::kSans},
    {"Liberation Sans", ProgramFace::kSans},
    {"Courier", ProgramFace::kMono},
    {"Courier New", ProgramFace::kMono},
    {"Lucida Console", ProgramFace::kMono},
    {"Consolas", ProgramFace::kMono},
    {"Fixedsys", ProgramFace::kMono},
    {"Terminal", ProgramFace::kMono},
    {"Monospace", ProgramFace::kMono},
    {"Liberation Mono", ProgramFace::kMono},
    {"Times", ProgramFace::kSerif},
    {"Times New Roman", ProgramFace::kSerif},
    {"MS Serif", ProgramFace::kSerif},
    {"Georgia", ProgramFace::kSerif},
    {"Serif", ProgramFace::kSerif},
    {"Liberation Serif", ProgramFace::kSerif},
};

// The face names a font chooser lists: one or more per face, as files store them.
constexpr const char* kOfferedNames[] = {"Arial", "Courier New", "MS Sans Serif", "Times New Roman"};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// The folders searched for the font files, in order: the program folder's fonts/, then
// the system folders of the free faces.
QStringList ProgramFontFolders() {
  QStringList folders;
  if (!ProgramDirectory().empty()) folders << QDir(QString::fromStdString(ProgramDirectory())).filePath("fonts");
  folders << "/usr/share/fonts/truetype/liberation2" << "/usr/share/fonts/truetype/liberation";
  return folders;
}

// The file of a face's style in the first folder that has it.
QString FindFontFile(const char* file) {
  for (const QString& folder : ProgramFontFolders()) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(file));
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

}  // namespace

bool UseProgramFonts() {
  static int registered = -1;
  if (registered >= 0) return registered != 0;
  bool all = true;
  for (const FaceFiles& face : kFaces) {
    for (const char* file : face.files) {
      const QString path = FindFontFile(file);
      if (path.isEmpty() || QFontDatabase::addApplicationFont(path) < 0) {
        std::fprintf(stderr, "Font file %s not found: install the Liberation fonts (fonts-liberation2).\n", file);
        all = false;
      }
    }
    // A name Qt looks up without asking the program (a style sheet, a control's default)
    // still lands on the program's face rather than on the machine's choice.
    for (const FaceAlias& alias : kAliases)
      if (alias.face == face.face && QString::fromLatin1(alias.name) != QLatin1String(face.family))
        QFont::insertSubstitution(QString::fromLatin1(alias.name), QString::fromLatin1(face.family));
  }
  QFont ui = ProgramFont("MS Sans Serif");
  ui.setPointSize(9);
  QApplication::setFont(ui);
  registered = all ? 1 : 0;
  return all;
}

ProgramFace ProgramFaceOf(std::string_view faceName, bool fixedPitch) {
  const std::string_view name = Trimmed(faceName);
  for (const FaceAlias& alias : kAliases)
    if (EqualNoCase(name, alias.name)) return alias.face;
  // Another family (one a font dialog offered from the machine): its kind from its name.
  const std::string family(name);
  const auto has = [&](const char* word) { return FindTextNoCase(family.c_str(), word) != nullptr; };
  for (const char* mono : {"mono", "courier", "console", "fixed", "typewriter"})
    if (has(mono)) return ProgramFace::kMono;
  if ((has("serif") && !has("sans")) || has("times") || has("roman")) return ProgramFace::kSerif;
  return fixedPitch ? ProgramFace::kMono : ProgramFace::kSans;
}

QString ProgramFamily(ProgramFace face) {
  for (const FaceFiles& f : kFaces)
    if (f.face == face) return QString::fromLatin1(f.family);
  return QString::fromLatin1(kFaces[0].family);
}

QFont ProgramFont(std::string_view faceName, bool fixedPitch) {
  const ProgramFace face = ProgramFaceOf(faceName, fixedPitch);
  QFont font(ProgramFamily(face));
  font.setStyleHint(face == ProgramFace::kMono ? QFont::Monospace : face == ProgramFace::kSerif ? QFont::Serif : QFont::SansSerif);
  if (face == ProgramFace::kMono) font.setFixedPitch(true);
  // The hinting fontconfig would choose differs between machines; this one is the
  // common desktop default (outlines fitted to the pixel grid vertically only).
  font.setHintingPreference(QFont::PreferVerticalHinting);
  return font;
}

QStringList ProgramFaceNames() {
  QStringList names;
  for (const char* name : kOfferedNames) names << QString::fromLatin1(name);
  return names;
}

}  // namespace qv
