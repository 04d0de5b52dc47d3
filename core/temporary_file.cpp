/*
 * Builds a uniquely named file, writes it whole, then renames it over a target or deletes it. The
 * path, the interrupt slot and the exists flag belong together: Write and Claim take a slot for
 * the path, and it is given back once the file is renamed or removed. One of the two must succeed
 * before Commit, and both begin by removing what an earlier call left.
 */
#include "core/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "core/interrupt_cleanup.h"

namespace qv {
namespace {

std::atomic<unsigned> g_counter{0};

// The process id separates running processes and the counter the names within one: 4711-0, then
// 4711-1.
std::string Tag() { return std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(g_counter++); }

}  // namespace

TemporaryFile::TemporaryFile(std::string path) : path_(std::move(path)) {}

TemporaryFile TemporaryFile::Beside(const std::string& target) { return TemporaryFile(target + "." + Tag() + ".tmp"); }

TemporaryFile TemporaryFile::Scratch(const std::string& stem, std::string_view extension) {
  return TemporaryFile(stem + "-" + Tag() + "." + std::string(extension));
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), slot_(other.slot_), exists_(other.exists_) {
  // The source must let go of slot and file, or its destructor would unlink the file the new
  // object now owns.
  other.slot_ = -1;
  other.exists_ = false;
}

TemporaryFile::~TemporaryFile() { Remove(); }

int TemporaryFile::Write(std::string_view bytes) {
  Remove();
  // Known to the interrupt handler before it exists, so no moment leaves it behind.
  slot_ = RememberInterruptFile(path_);
  const int descriptor = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // exists_ is still false here, so a foreign file that made O_EXCL fail is not unlinked.
  if (descriptor < 0) {
    const int error = errno;
    ForgetInterruptFile(slot_);
    slot_ = -1;
    return error;
  }
  exists_ = true;
  int error = 0;
  // write may take fewer bytes than asked, so the loop continues from done; a result of 0 becomes
  // ENOSPC, or the loop would never end.
  for (std::size_t done = 0; done < bytes.size() && !error;) {
    const ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : ENOSPC;
    else done += static_cast<std::size_t>(n);
  }
  if (!error && ::fsync(descriptor) != 0 && errno != EINVAL) error = errno;
  if (::close(descriptor) != 0 && !error) error = errno;
  if (error) Remove();
  return error;
}

void TemporaryFile::Claim() {
  Remove();
  slot_ = RememberInterruptFile(path_);
  exists_ = true;
}

int TemporaryFile::Commit(const std::string& target) {
  if (!exists_) return ENOENT;
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    const int error = errno;
    Remove();
    return error;
  }
  exists_ = false;
  ForgetInterruptFile(slot_);
  slot_ = -1;
  return 0;
}

void TemporaryFile::Remove() {
  if (exists_) ::unlink(path_.c_str());
  exists_ = false;
  ForgetInterruptFile(slot_);
  slot_ = -1;
}

}  // namespace qv
