#pragma once
// CIODoc: the base of every document that shows a file. It adds to CDoc the file's path,
// the never-saved, edited and modified flags, Save / Save As / Revert without their
// dialogs, the default names of new documents and FindOpenDocument, which completes a
// user's file name and finds the document already open on it.
#include <string>
#include <string_view>

#include "core/document_list.h"
#include "core/message_id.h"

namespace qv {

// Document kinds of MakeNewDocumentName and FindOpenDocument.
inline constexpr int kDocKindSchematic = 1;
inline constexpr int kDocKindSpiceText = 2;
inline constexpr int kDocKindLibrary = 3;
inline constexpr int kDocKindModel = 4;

// Flags of FindOpenDocument (the circuit load flags of the same bits).
inline constexpr unsigned kFindSilent = 0x0080;
inline constexpr unsigned kFindAsGiven = 0x0200;
inline constexpr unsigned kFindNoRecent = 0x0800;
inline constexpr unsigned kFindHidden = 0x2000;

class CIODoc : public CDoc {
 public:
  CIODoc();
  ~CIODoc() override;

  // Writes the document's format to the path; the default writes nothing.
  virtual MessageId WriteToFile(const std::string& path);
  // File > Revert: a new document read from the file, or null; the default is null.
  virtual CIODoc* ReloadFromDisk();
  // The path setter; circuit documents also keep the file name without its folder.
  virtual void SetPathName(std::string_view path);

  int SetDirty(int value);
  bool IsDirty() const { return modified; }
  void MarkEdited();

  // Test seam: saves a document a test built to the path (the document's own when null or
  // empty: nothing happens for an empty own path), as the window's Save As does. A failure
  // is reported once and gives 15055.
  MessageId SaveToPath(const std::string* path);

  const std::string& PathName() const { return pathName; }

  std::string pathName;
  int documentFlags = 0;
  bool neverSaved = true;
  bool edited = false;
  bool modified = false;
};

// The next default name of a new document of the kind ("circuit1.cir" in the data
// folder, "lib1.lbr" in the library folder ...); other kinds leave the text unchanged.
void MakeNewDocumentName(std::string& buffer, int kind);
void ResetNewDocumentCounters();

// Completes the name for its kind and finds the document open on it (path compared
// without regard to case). Null with status 0 when the file exists and no document has
// it open; null with a failure status (reported unless kFindSilent) otherwise.
CIODoc* FindOpenDocument(std::string& buffer, std::string_view name, unsigned flags, int kind,
                         MessageId& status);

}  // namespace qv
