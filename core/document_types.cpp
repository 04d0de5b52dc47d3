/*
 * Decides a file's document type from its extension and adjusts the path for opening or saving.
 * Everything runs off kTable, whose rows give extension, type, save rule and path kind.
 * GetFileDocumentType first settles the extension, then looks up the row and completes or resolves
 * the path by that row's kind.
 */
#include "core/document_types.h"

#include "core/paths.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// Row order matters: an open without an extension tries the rows from the top, so CIR wins over
// MAC, and a forced save extension comes from the first row of its type.
constexpr std::array<FileTypeRow, kFileTypeCount> kTable = {{
    {"CIR", kDocumentCircuit, kSaveOneOfAccepted, kPathData},
    {"MAC", kDocumentCircuit, kSaveOneOfAccepted, kPathLibrary},
    {"LBR", kDocumentBinaryLibrary, kSaveForced, kPathLibrary},
    {"CKT", kDocumentSpiceText, kSaveFree, kPathData},
    {"LIB", kDocumentSpiceText, kSaveFree, kPathLibrary},
    {"STM", kDocumentSpiceText, kSaveFree, kPathData},
    {"IBS", kDocumentSpiceText, kSaveFree, kPathLibrary},
    {"MDL", kDocumentModelFile, kSaveForced, kPathLibrary},
    {"RES", kDocumentSpiceText, kSaveFree, kPathLibrary},
    {"CAP", kDocumentSpiceText, kSaveFree, kPathLibrary},
    {"IND", kDocumentSpiceText, kSaveFree, kPathLibrary},
}};

// Both -1 and -2 accept every row.
bool RowServes(const FileTypeRow& row, int typeKey) { return typeKey == -1 || typeKey == -2 || row.type == typeKey; }

bool HasExtension(std::string_view path, std::string_view extension) {
  const std::size_t dot = FindExtension(path);
  return dot != std::string_view::npos && EqualNoCase(path.substr(dot + 1), extension);
}

}  // namespace

const std::array<FileTypeRow, kFileTypeCount>& FileTypeTable() { return kTable; }

int FileTypeRowOfPath(std::string_view path) {
  for (int i = 0; i < kFileTypeCount; ++i)
    if (HasExtension(path, kTable[static_cast<std::size_t>(i)].extension)) return i;
  return -1;
}

int DocumentTypeOfPath(std::string_view path) {
  const int row = FileTypeRowOfPath(path);
  return row < 0 ? kDocumentUnknown : kTable[static_cast<std::size_t>(row)].type;
}

int GetFileDocumentType(std::string& path, int mode, int typeKey) {
  if (mode == kTypeForOpen && FindExtension(path) == std::string::npos) {
    bool found = false;
    for (const FileTypeRow& row : kTable) {
      if (!RowServes(row, typeKey)) continue;
      // Each extension is tried on a copy, so path stays unchanged when no row leads to an
      // existing file.
      std::string candidate = path;
      ForceExtension(candidate, row.extension);
      if (ResolveFilePath(candidate, row.pathKind) == 0 && FileExists(candidate) == 0) {
        path = candidate;
        found = true;
        break;
      }
    }
    if (!found) return kDocumentUnknown;
  }
  if (mode == kTypeForSave) {
    bool acceptedSeen = false, matched = false;
    for (const FileTypeRow& row : kTable) {
      if (row.type != typeKey) continue;
      if (row.saveRule == kSaveOneOfAccepted) {
        acceptedSeen = true;
        matched = matched || HasExtension(path, row.extension);
        continue;
      }
      if (row.saveRule == kSaveForced) ForceExtension(path, row.extension);
      // One free or forced row settles the save. Circuits have two accepted rows instead, so
      // amp.mac is kept while amp.txt gets CIR below.
      break;
    }
    if (acceptedSeen && !matched) ForceExtension(path, "CIR");
  }
  // Looked up only now because the steps above may have changed the extension. An unlisted one
  // counts as SPICE text here, while DocumentTypeOfPath reports it as unknown.
  const int row = FileTypeRowOfPath(path);
  const int type = row < 0 ? kDocumentSpiceText : kTable[static_cast<std::size_t>(row)].type;
  const int pathKind = row < 0 ? kPathData : kTable[static_cast<std::size_t>(row)].pathKind;
  if (mode == kTypeForSave) {
    path = TrimPathBlanks(path);
    CompleteFilePath(path, pathKind);
  } else if (mode == kTypeForOpen) {
    ResolveFilePath(path, pathKind);
  }
  return type;
}

}  // namespace qv
