#pragma once
// The key table of one circuit file section under construction: rows of key, variable and
// value form (SettingsItem). Reading offers every row; writing keeps only the rows whose
// condition holds (many keys are written only from some file version on, or only when
// set), so one builder describes both directions of a section.
#include <cstdint>
#include <string_view>
#include <vector>

#include "circuit/circuit_file.h"
#include "core/settings_table.h"

namespace qv {

class CircuitKeyTable {
 public:
  explicit CircuitKeyTable(CircuitFile& file) : file_(file) {}
  bool Writing() const { return file_.Writing(); }
  std::int32_t Version() const { return file_.fileVersion; }
  CircuitFile& File() { return file_; }

  // Adds the row when reading, or when writing and `write` holds.
  void Add(const char* key, void* value, int type, bool write = true) {
    if (!Writing() || write) rows_.push_back(SettingsItem{key, 0, value, type});
  }
  // Writes the rows.
  MessageId Write() { return WriteSettingsItems(file_, rows_.data(), static_cast<int>(rows_.size())); }
  // Stores a key line into its row; false when no row has the key.
  bool Read(std::string_view key, std::string_view value) {
    return ReadSettingsItem(rows_.data(), static_cast<int>(rows_.size()), key, value) != 0;
  }

 private:
  CircuitFile& file_;
  std::vector<SettingsItem> rows_;
};

}  // namespace qv
