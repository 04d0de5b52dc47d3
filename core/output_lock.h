#pragma once
// An exclusive lock on an output file between programs: two runs of circuits of one name
// (in different folders, or the same circuit twice) write the same output name in the
// user's data folder, and one must not print the other's table. The lock (advisory) is
// held on a lock file of that name beside the outputs, never on an output itself (which
// the run deletes and makes anew), from before the run until its output is shown.
//
// The lock file lives only while it is held: the holder removes it before letting go, and
// a program that waited on a file that was removed meanwhile (its lock guards nothing)
// takes the lock again on the file the name now gives. Where the file cannot be opened
// (a read-only folder) no lock is taken; the write that follows reports why.
#include <string>

namespace qv {

class OutputLock {
 public:
  explicit OutputLock(const std::string& path);
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  std::string path_;
  int descriptor_ = -1;
  int interruptSlot_ = -1;
};

}  // namespace qv
