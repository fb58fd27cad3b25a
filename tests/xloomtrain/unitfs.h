#pragma once
// Folders and files that cannot be written and files that cannot be deleted,
// for the tests of the run's checks. Permission bits do not stop a superuser,
// so then the file system's immutable flag is used where the file system has
// one; ok() is false when neither works here. The destructors undo it, so
// the test folder can be removed.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace unitfs {

inline bool SetImmutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// Takes the write permission of a file or folder away: read-only bits for a
// normal user, the immutable flag for a superuser, whom the bits do not stop.
class WriteLock {
 public:
  WriteLock(std::string path, mode_t locked, mode_t unlocked)
      : path_(std::move(path)), unlocked_(unlocked) {
    if (::geteuid() != 0)
      chmod_ = ::chmod(path_.c_str(), locked) == 0;
    else
      immutable_ = SetImmutable(path_, true);
    ok_ = (chmod_ || immutable_) && ::access(path_.c_str(), W_OK) != 0;
  }
  ~WriteLock() {
    if (chmod_) ::chmod(path_.c_str(), unlocked_);
    if (immutable_) SetImmutable(path_, false);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string path_;
  mode_t unlocked_;
  bool chmod_ = false, immutable_ = false, ok_ = false;
};

// A folder in which no file can be created, renamed or deleted.
class ReadOnly : public WriteLock {
 public:
  explicit ReadOnly(std::string dir) : WriteLock(std::move(dir), 0555, 0755) {}
};

// A file that cannot be written.
class Unwritable : public WriteLock {
 public:
  explicit Unwritable(std::string path) : WriteLock(std::move(path), 0444, 0644) {}
};

// A file that unlink refuses while its folder stays writable; only a
// superuser can make one.
class Undeletable {
 public:
  explicit Undeletable(std::string path) : path_(std::move(path)) {
    ok_ = ::geteuid() == 0 && SetImmutable(path_, true);
  }
  ~Undeletable() {
    if (ok_) SetImmutable(path_, false);
  }
  Undeletable(const Undeletable&) = delete;
  Undeletable& operator=(const Undeletable&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

}  // namespace unitfs
