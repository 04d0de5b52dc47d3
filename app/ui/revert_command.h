#pragma once
// File > Revert (12506): the document's file read again in place of its edits. With the
// "Revert Warning" preference on, the user confirms first ("Revert to the disk version ?",
// with "Don't warn me anymore."). A never-saved document has nothing to revert to.
namespace qv {

class CIODoc;

inline constexpr int kRevertCommand = 12506;

// Whether Revert applies to the document (it has been saved and is not the circuit an
// analysis runs).
bool CanRevert(const CIODoc& document);
// Reverts; true when the file was read again (its window then shows it).
bool RevertDocument(CIODoc& document);

}  // namespace qv
