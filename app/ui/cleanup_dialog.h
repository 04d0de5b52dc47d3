#pragma once
// File > Cleanup... (dialog 296): the work files the program made (numeric outputs,
// Monte Carlo statistics, kept runs, index files, backups ...) listed by type with their
// sizes, and deleted on request (app/work_files.h finds and deletes them).
class QWidget;

namespace qv {

inline constexpr int kCleanupCommand = 296;

void RunCleanupDialog(QWidget* parent);

}  // namespace qv
