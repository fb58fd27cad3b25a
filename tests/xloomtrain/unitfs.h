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

class ReadOnly {
 public:
  explicit ReadOnly(std::string dir) : dir_(std::move(dir)) {
    if (::geteuid() != 0)
      chmod_ = ::chmod(dir_.c_str(), 0555) == 0;
    else
      immutable_ = SetImmutable(dir_, true);
    ok_ = (chmod_ || immutable_) && ::access(dir_.c_str(), W_OK) != 0;
  }
  ~ReadOnly() {
    if (chmod_) ::chmod(dir_.c_str(), 0755);
    if (immutable_) SetImmutable(dir_, false);
  }
  ReadOnly(const ReadOnly&) = delete;
  ReadOnly& operator=(const ReadOnly&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string dir_;
  bool chmod_ = false, immutable_ = false, ok_ = false;
};

// A file that cannot be written: read-only permission bits for a normal
// user, the immutable flag for a superuser, whom the bits do not stop.
class Unwritable {
 public:
  explicit Unwritable(std::string path) : path_(std::move(path)) {
    if (::geteuid() != 0)
      chmod_ = ::chmod(path_.c_str(), 0444) == 0;
    else
      immutable_ = SetImmutable(path_, true);
    ok_ = (chmod_ || immutable_) && ::access(path_.c_str(), W_OK) != 0;
  }
  ~Unwritable() {
    if (chmod_) ::chmod(path_.c_str(), 0644);
    if (immutable_) SetImmutable(path_, false);
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool chmod_ = false, immutable_ = false, ok_ = false;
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
