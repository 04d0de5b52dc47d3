#pragma once
// The file filters of the program's file dialogs, kept as "Description|patterns|" pairs
// (patterns joined by ';') in the string table, and what the dialogs derive from them:
// Qt's name filters, the extensions a typed name may have, and the warning that lists them.
#include <QStringList>
#include <string>
#include <vector>

namespace qv {

// The filter strings the windows name.
inline constexpr int kNumericOutputFilter = 10110;  // plus the analysis kind (0 to 3)
inline constexpr int kBomFilter = 10118;
inline constexpr int kMacroFilter = 10120;
inline constexpr int kSchematicFilter = 10121;
inline constexpr int kSpiceLibraryFilter = 10122;
inline constexpr int kModelLibraryFilter = 10123;
inline constexpr int kAllFilesFilter = 10125;
inline constexpr int kComponentFilter = 10127;
inline constexpr int kMonteCarloFilter = 10131;
inline constexpr int kPackageFilter = 10134;
inline constexpr int kWindowPictureFilter = 10135;
inline constexpr int kShapeFilter = 10130;
inline constexpr int kIbisFilter = 10132;
inline constexpr int kWaveformFilter = 10141;
inline constexpr int kStateVariableFilter = 10144;
inline constexpr int kSubcktFilter = 10147;

// The string-table filter with the id ("" when the id has none).
std::string FilterTextOf(int filterId);
// Qt name filters, one per pair. Qt matches names with case on Linux, so each pattern is
// offered in upper and lower case as well; "*.*" matches every name.
QStringList QtNameFilters(const std::string& filterText);
// The extensions of the filter's "*." patterns in order, without duplicates (any case):
// at most 20, each three characters (four when the fourth is a letter or a digit); "*"
// stands for a wildcard pattern.
std::vector<std::string> FilterExtensions(const std::string& filterText);
// The same for the one pair at the index (0 the first); empty past the end.
std::vector<std::string> FilterExtensionsOfPair(const std::string& filterText, int index);
// Whether a name's extension is one of the list (always when the list holds "*").
bool HasListedExtension(const std::string& name, const std::vector<std::string>& extensions);
// "File name must have an 'A', 'B' or 'C' extension." for the list.
std::string ExtensionListMessage(const std::vector<std::string>& extensions);
// The index of the first pair whose patterns hold the name's extension, -1 for none.
int FilterIndexOfName(const std::string& filterText, const std::string& name);
// The name with its extension replaced by the new one; each letter keeps the case of the
// old extension's letter at its position (a name without extension gets none).
std::string ReplaceExtensionKeepingCase(const std::string& name, const std::string& extension);

}  // namespace qv
