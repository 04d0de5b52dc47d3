#pragma once
// Edit > Find in Files... (dialog 1800): searches circuit files, SPICE texts and model
// libraries in folders on disk (app/find_in_files.h does the search) and opens a listed
// file at its match when it is chosen.
class QWidget;

namespace qv {

inline constexpr int kFindInFilesCommand = 1800;

void RunFindInFilesDialog(QWidget* parent);

}  // namespace qv
