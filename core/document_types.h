#pragma once
// What a file is, by its extension: one table of eleven file types, each with its
// document type, the rule for the extension of a saved file, and the path list a bare
// name is searched along. (The file dialogs built on it belong to the window layer.)
#include <array>
#include <string>
#include <string_view>

namespace qv {

// Document types.
inline constexpr int kDocumentUnknown = -1;  // unknown or missing
inline constexpr int kDocumentCircuit = 1;   // schematic (.CIR, .MAC)
inline constexpr int kDocumentSpiceText = 2; // any text file
inline constexpr int kDocumentBinaryLibrary = 3;
inline constexpr int kDocumentModelFile = 4; // never opened by this program

// Save rules.
inline constexpr int kSaveFree = 0;          // any name
inline constexpr int kSaveForced = 1;        // the row's extension is forced
inline constexpr int kSaveOneOfAccepted = 2; // one of the type's extensions, else .CIR

// GetFileDocumentType modes.
inline constexpr int kTypeForOpen = 1;       // looks for an existing file
inline constexpr int kTypeForSave = 2;       // prepares a name to save under

struct FileTypeRow {
  const char* extension;  // without the dot
  int type;
  int saveRule;
  int pathKind;           // 0 data, 1 library, 2 picture
};
inline constexpr int kFileTypeCount = 11;
const std::array<FileTypeRow, kFileTypeCount>& FileTypeTable();

// The row of a path's extension (any case), -1 for none or an unknown one.
int FileTypeRowOfPath(std::string_view path);
// The type of a path's extension, -1 for none or an unknown one.
int DocumentTypeOfPath(std::string_view path);

// The document type of a path, which may be rewritten. Open mode: a name without an
// extension is tried with each row's extension (every row for type key -1 or -2, else
// the rows of that type) along the row's path list, and the first that exists is taken
// (-1 and the name unchanged when none does); the name is then resolved along its row's
// path list. Save mode: the type's extension rule is applied (a circuit keeps .CIR or
// .MAC and gets .CIR otherwise; a binary library always gets .LBR) and the name is
// completed along the path list. Any other file is SPICE text (2).
int GetFileDocumentType(std::string& path, int mode, int typeKey);

}  // namespace qv
