#pragma once
// A file written under a name of its own process (so two programs never write one file)
// and, when it is whole, renamed over its target or used and removed. It is removed when
// it goes out of scope uncommitted, and by the interrupt handler (core/interrupt_cleanup)
// if a signal ends the program while it exists.
#include <string>
#include <string_view>

namespace qv {

class TemporaryFile {
 public:
  // "<target>.<process id>-<n>.tmp" beside the target, for a file renamed over it.
  static TemporaryFile Beside(const std::string& target);
  // "<stem>-<process id>-<n>.<extension>", for a scratch file used where it is.
  static TemporaryFile Scratch(const std::string& stem, std::string_view extension);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  ~TemporaryFile();

  const std::string& Path() const { return path_; }
  // Creates the file (never one that exists) and writes the bytes whole, synced to the
  // disk: 0, or the errno of the failure (the file is then removed).
  int Write(std::string_view bytes);
  // For a file another writer creates at Path(): from now on it is this object's to
  // remove (and the interrupt handler's).
  void Claim();
  // Renames the written file over `target`: 0 or the errno (the file is then removed).
  int Commit(const std::string& target);
  // Removes the file now (also done by the destructor).
  void Remove();

 private:
  explicit TemporaryFile(std::string path);
  std::string path_;
  int slot_ = -1;
  bool exists_ = false;
};

}  // namespace qv
