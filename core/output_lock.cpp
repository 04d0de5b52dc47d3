#include "core/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/interrupt_cleanup.h"

namespace qv {
namespace {

// Whether the open file is still the one the path names.
bool StillNamed(int descriptor, const std::string& path) {
  struct stat held, named;
  if (::fstat(descriptor, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

OutputLock::OutputLock(const std::string& path) : path_(path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Each retry follows a holder that let go: a bound only guards against a file system
  // that never names the same file twice.
  for (int attempt = 0;; ++attempt) {
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return;
    int r;
    do r = ::flock(descriptor, LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
      ::close(descriptor);
      return;
    }
    if (StillNamed(descriptor, path) || attempt >= 1000) {
      descriptor_ = descriptor;
      // A signal that ends the program removes the file as the holder would.
      interruptSlot_ = RememberInterruptFile(path);
      return;
    }
    // The holder before removed the file this program waited on: try the name again.
    ::close(descriptor);
  }
}

OutputLock::~OutputLock() {
  if (descriptor_ < 0) return;
  // Removed while still held, so no program can take the lock on a file that is gone.
  ::unlink(path_.c_str());
  ForgetInterruptFile(interruptSlot_);
  ::close(descriptor_);  // closing releases the lock
}

}  // namespace qv
