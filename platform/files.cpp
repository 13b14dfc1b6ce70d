/*
 * Finds, opens, reads, writes, renames and removes host files for callers that mostly give
 * Windows-form paths. The path-level functions resolve a path to a host path, refuse hidden names
 * and folders through StatFile, and hand the result to the host-level helpers at the end. A File
 * owns one descriptor, and perhaps a channel, from its opening until Close. Operations that can
 * add or remove a name run inside detail::ChangeFolders, and changes to content are reported
 * through detail::NoteOwnChange, so what the process remembers about folders and stats keeps up
 * with its own work.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/fault_injection.h"
#include "platform/folder_names.h"
#include "platform/resolve.h"
#include "platform/stat_reuse.h"
#include "platform/write_target.h"

namespace platform {

namespace {

bool IsHiddenName(const std::string& hostPath) {
  std::string base = HostBaseName(hostPath);
  return !base.empty() && base[0] == '.';
}

// The mode keeps the file type bits along with the permissions, so a caller of StatHost can tell a
// folder or a link from a regular file.
FileInfo InfoOf(const struct stat& st, const std::string& hostPath) {
  FileInfo info;
  info.size = st.st_size;
  info.mtimeSeconds = st.st_mtim.tv_sec;
  info.mtimeNanos = st.st_mtim.tv_nsec;
  info.device = st.st_dev;
  info.inode = st.st_ino;
  info.mode = st.st_mode;
  info.owner = st.st_uid;
  info.hostPath = hostPath;
  return info;
}

int FlagsOf(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadNoFollow:
      // Without O_NONBLOCK, opening a FIFO for reading would wait until some program opens it for
      // writing.
      return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
    case OpenMode::kAppend:
      return O_WRONLY | O_APPEND | O_CREAT;
    case OpenMode::kUpdate:
      return O_RDWR;
    case OpenMode::kUpdateOrCreate:
      return O_RDWR | O_CREAT;
    case OpenMode::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::kTruncate:
      return O_WRONLY | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

// The part of a write's bytes that may be stored: all of them, none when an injected
// fault fails the write outright, or the first half when it cuts the write short.
struct Allowed {
  // Kept apart from an empty bytes: a write of no bytes is allowed and succeeds, while false here
  // makes the write fail before anything is stored.
  bool any = true;
  std::string_view bytes;
  int error = 0;  // of the injected fault
};

// With short writes armed, a failing write of 7 bytes may still store 3; one of a single byte has
// no half to store and fails outright.
Allowed AllowedBytes(std::string_view bytes) {
  if (!InjectedFault(FileOperation::kWrite)) return {true, bytes, 0};
  int error = errno;
  if (!ShortWritesArmed() || bytes.size() < 2) return {false, {}, error};
  return {true, bytes.substr(0, bytes.size() / 2), error};
}

}  // namespace

// HostPath fills both st and exists during its lookup, so the type check needs no stat of its own.
std::optional<FileInfo> StatFile(std::string_view winPath) {
  if (InjectedFault(FileOperation::kStat)) return std::nullopt;
  struct stat st {};
  bool exists = false;
  auto hostPath = HostPath(winPath, st, exists);
  if (!hostPath || !exists || !S_ISREG(st.st_mode) || IsHiddenName(*hostPath)) return std::nullopt;
  return InfoOf(st, *hostPath);
}

bool FileExists(std::string_view winPath) { return StatFile(winPath).has_value(); }

// A missing file gives the default stamp with size -1, which equals nothing, not even the stamp of
// another missing file.
FileStamp StampOf(std::string_view winPath) {
  auto info = StatFile(winPath);
  return info ? FileStamp::Of(*info) : FileStamp{};
}

std::string StoredFileName(std::string_view winPath) {
  auto info = StatFile(winPath);
  return info ? HostBaseName(info->hostPath) : std::string();
}

bool DeleteFile(std::string_view winPath) {
  auto info = StatFile(winPath);
  return info && RemoveHost(info->hostPath);
}

// Only the source must exist as a visible regular file. The target just has to resolve, and a file
// already standing there is replaced.
bool RenameFile(std::string_view fromWinPath, std::string_view toWinPath) {
  auto from = StatFile(fromWinPath);
  auto to = HostPath(toWinPath);
  return from && to && RenameHost(from->hostPath, *to);
}

std::string ModificationTimeText(std::string_view winPath) {
  auto info = StatFile(winPath);
  if (!info) return {};
  time_t seconds = static_cast<time_t>(info->mtimeSeconds);
  tm local{};
  ::localtime_r(&seconds, &local);
  char buffer[64];
  // In struct tm months count from 0 and years from 1900, so August 2004 is held as 7 and 104 and
  // printed as 08 and 2004.
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(other.fd_),
      append_(other.append_),
      channel_(std::move(other.channel_)),
      hostPath_(std::move(other.hostPath_)),
      identity_(other.identity_) {
  // Otherwise both objects would close the same descriptor number, which by the second close might
  // belong to another file.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The file held so far must give up its descriptor and channel before the members are
    // overwritten, or both would leak.
    Close();
    fd_ = other.fd_;
    append_ = other.append_;
    channel_ = std::move(other.channel_);
    hostPath_ = std::move(other.hostPath_);
    identity_ = other.identity_;
    other.fd_ = -1;
  }
  return *this;
}

File File::Open(std::string_view winPath, OpenMode mode, bool withChannel) {
  if (mode == OpenMode::kRead) {
    auto hostPath = HostPath(winPath);
    return hostPath ? OpenHost(*hostPath, mode, withChannel) : File();
  }
  // Every mode but kRead takes this way, kReadNoFollow included, and ends in an open that follows
  // no link at the last part of the path.
  auto target = CheckWriteTarget(winPath);
  return target ? OpenNoFollow(target->hostPath, mode, target->inSharedFolder, withChannel) : File();
}

File File::OpenHost(const std::string& hostPath, OpenMode mode, bool withChannel) {
  // In a folder that others may write, a link or another user's file under our name
  // is planted: it is never opened for writing. An exclusive create follows no link
  // and makes a file of our own.
  const bool guarded =
      mode != OpenMode::kRead && mode != OpenMode::kCreateNew && SharedFolder(HostDirectoryOf(hostPath));
  return OpenGuarded(hostPath, mode, guarded, guarded, withChannel);
}

File File::OpenNoFollow(const std::string& hostPath, OpenMode mode, bool inSharedFolder, bool withChannel) {
  return OpenGuarded(hostPath, mode, true, inSharedFolder, withChannel);
}

// The common end of the named opens. A failure at any step returns a File that is not ok, and the
// channel is taken last, so a failed open uses none up.
File File::OpenGuarded(const std::string& hostPath, OpenMode mode, bool noFollow, bool ownOnly,
                       bool withChannel) {
  File file;
  if (InjectedFault(FileOperation::kOpen)) return file;
  const int flags = FlagsOf(mode) | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
  int fd = -1;
  auto open = [&] {
    do {
      fd = ::open(hostPath.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd >= 0;
  };
  const bool creates = (flags & O_CREAT) != 0;
  // An open that may create can add a name to the folder, so it runs inside ChangeFolders, which
  // brings the folder's listing up to date.
  const bool opened = creates ? detail::ChangeFolders({}, hostPath, open) : open();
  // Only kUpdate gets past this test: it adds no name, but it opens the file for writing, so the
  // path is noted as changed.
  if (!creates && mode != OpenMode::kRead && mode != OpenMode::kReadNoFollow) detail::NoteOwnChange(hostPath);
  if (!opened) return file;
  struct stat st {};
  // The owner is read from the open descriptor, not from the path, so it is that of the file
  // really opened even if the name was switched meanwhile.
  if (ownOnly && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())) {
    ::close(fd);
    // Set after the close, which could itself change errno.
    errno = EPERM;
    return file;
  }
  file.fd_ = fd;
  file.append_ = mode == OpenMode::kAppend;
  file.hostPath_ = hostPath;
  if (withChannel) file.channel_ = Channel::Take();
  return file;
}

namespace {

// An unnamed file is named through its entry in /proc, which a container may lack.
bool UnnamedFilesNameable() {
  static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
  return nameable;
}

}  // namespace

// The path stays empty on purpose: unnamed() tests for that, and NoteChange stays silent because
// of it. A failed open stores -1, which makes the File not ok.
File File::OpenUnnamed(const std::string& hostFolder) {
  File file;
  if (!UnnamedFilesNameable() || InjectedFault(FileOperation::kOpen)) return file;
  int fd = -1;
  do {
    fd = ::open(hostFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  file.fd_ = fd;
  return file;
}

bool File::Link(const std::string& hostPath) {
  if (!unnamed() || InjectedFault(FileOperation::kRename)) return false;
  // For descriptor 7 this is /proc/self/fd/7. AT_SYMLINK_FOLLOW makes linkat go through that entry
  // to the open file instead of linking the entry itself.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  int error = 0;
  const bool linked = detail::ChangeFolders({}, hostPath, [&] {
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hostPath.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Saved at once, since ChangeFolders does more work after this function returns and may
    // overwrite errno.
    error = errno;
    return false;
  });
  if (!linked) {
    errno = error;
    return false;
  }
  // From here on unnamed() is false: a second Link is refused, and later writes are noted under
  // this path.
  hostPath_ = hostPath;
  return true;
}

// Starts at the current position and goes on until read reports the end, so the size only guides
// the reservation and a file that grows meanwhile is still read through. On failure out keeps what
// was read before it.
bool File::ReadAll(std::string& out) {
  out.clear();
  if (fd_ < 0 || InjectedFault(FileOperation::kRead)) return false;
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool File::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  Allowed allowed = AllowedBytes(bytes);
  if (!allowed.any) return false;
  size_t done = 0;
  int error = allowed.error;
  while (done < allowed.bytes.size()) {
    ssize_t n = ::write(fd_, allowed.bytes.data() + done, allowed.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a plain I/O error stands in for it.
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  NoteChange();
  // Compared with the full request, not the allowed part: a fault that lets 5 of 10 bytes through
  // ends the loop normally but still fails here, with the planned error.
  if (done == bytes.size()) return true;
  if (append_ && done > 0) UndoAppend(done);
  // Restored last, because noting the change and undoing the append make calls that may alter
  // errno.
  errno = error;
  return false;
}

// After an append the file position lies just behind our bytes. If 30 bytes went onto a file of
// 100, end is 130, and a size of 130 allows the cut back to 100; a size of 150 means a peer added
// 20 and nothing is cut.
bool File::UndoAppend(size_t written) {
  off_t end = ::lseek(fd_, 0, SEEK_CUR);
  struct stat st {};
  // Only while our bytes are the last: whatever a peer appended behind them stays.
  return end >= static_cast<off_t>(written) && ::fstat(fd_, &st) == 0 && st.st_size == end &&
         Truncate(end - static_cast<off_t>(written));
}

bool File::Truncate(int64_t size) {
  const bool truncated = fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
  NoteChange();
  return truncated;
}

// True only when all count bytes were there. Asking for 10 bytes at position 95 of a 100-byte file
// returns false with the 5 existing bytes in out.
bool File::ReadAt(int64_t position, size_t count, std::string& out) {
  out.assign(count, '\0');
  if (InjectedFault(FileOperation::kRead)) {
    out.clear();
    return false;
  }
  size_t done = 0;
  while (fd_ >= 0 && done < count) {
    ssize_t n = ::pread(fd_, out.data() + done, count - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return done == count;
}

// Makes one successful read at most, so fewer than count bytes is no sign of the end; only 0 is.
// The file position stays where it was.
int64_t File::ReadSome(int64_t position, char* dest, size_t count) {
  if (InjectedFault(FileOperation::kRead)) return -1;
  for (;;) {
    ssize_t n = fd_ < 0 ? -1 : ::pread(fd_, dest, count, static_cast<off_t>(position));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t File::ReadNext(char* dest, size_t count) {
  if (InjectedFault(FileOperation::kRead)) return -1;
  for (;;) {
    ssize_t n = fd_ < 0 ? -1 : ::read(fd_, dest, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// Unlike an append, a write cut short here is not taken back: the bytes already stored stay.
bool File::WriteAt(int64_t position, std::string_view bytes) {
  size_t done = 0;
  return WriteFrom(position, bytes, done);
}

// Sets takenBack only when the write fails; after a success it keeps the caller's value.
bool File::WriteAtEnd(std::string_view bytes, bool& takenBack) {
  size_t done = 0;
  if (WriteFrom(std::nullopt, bytes, done)) return true;
  takenBack = done > 0 && UndoAppend(done);
  return false;
}

bool File::WriteFrom(std::optional<int64_t> position, std::string_view bytes, size_t& done) {
  Allowed allowed = AllowedBytes(bytes);
  if (!allowed.any) return false;
  while (fd_ >= 0 && done < allowed.bytes.size()) {
    const char* from = allowed.bytes.data() + done;
    const size_t count = allowed.bytes.size() - done;
    ssize_t n;
    if (position) {
      n = ::pwrite(fd_, from, count, static_cast<off_t>(*position + static_cast<int64_t>(done)));
    } else {
      // Offset -1 moves the file position behind the bytes, where UndoAppend looks.
      iovec part{const_cast<char*>(from), count};
      // RWF_APPEND applies to this one call, so the descriptor need not have been opened for
      // appending, and the kernel picks the end of the file at the moment of writing.
      n = ::pwritev2(fd_, &part, 1, -1, RWF_APPEND);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  NoteChange();
  // A write shortened by a fault meets no system error, so the planned one is put in place here.
  if (done < bytes.size() && allowed.error != 0) errno = allowed.error;
  return fd_ >= 0 && done == bytes.size();
}

bool File::Sync() { return fd_ >= 0 && !InjectedFault(FileOperation::kSync) && ::fsync(fd_) == 0; }

std::optional<FileInfo> File::Info() const {
  struct stat st {};
  if (fd_ < 0 || InjectedFault(FileOperation::kInfo) || ::fstat(fd_, &st) != 0) return std::nullopt;
  // Remembered so that later changes through this File are also noted by device and inode, which
  // holds under any other name of the file.
  identity_ = detail::ChangedFile{st.st_dev, st.st_ino};
  return InfoOf(st, hostPath_);
}

// Nobody else can see an unnamed file, nor a stat reach it.
void File::NoteChange() const {
  if (!hostPath_.empty()) detail::NoteOwnChange(hostPath_, identity_);
}

// The lock belongs to this opening of the file, so two File objects on one file exclude each other
// even within a process, and closing releases it. Changing from shared to exclusive is not atomic:
// a failed attempt can lose the shared lock already held.
bool File::TryLockExclusive() {
  return fd_ >= 0 && !InjectedFault(FileOperation::kLock) && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

bool File::TryLockShared() {
  return fd_ >= 0 && !InjectedFault(FileOperation::kLock) && ::flock(fd_, LOCK_SH | LOCK_NB) == 0;
}

// The lease is only a probe and is given back at once, so the answer holds for that moment and
// reserves nothing.
std::optional<bool> File::OpenElsewhere() const {
  if (fd_ < 0) return std::nullopt;
  if (::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0) {
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    return false;
  }
  if (errno == EAGAIN) return true;
  return std::nullopt;
}

// Can be called again without harm. The identity goes with the file it described, while the path
// stays readable; any flock lock taken through this descriptor ends here too.
void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  identity_.reset();
  channel_.Release();
}

bool AppendToFile(std::string_view winPath, std::string_view bytes) {
  File file = File::Open(winPath, OpenMode::kAppend);
  return file.ok() && file.Write(bytes);
}

void StartFreshLog(const std::string& logWinPath, bool keepBackup) {
  std::string backup = logWinPath + ".x";
  if (keepBackup) {
    // The older backup goes even when there is no log to take its place. Results are ignored, as a
    // missing file is an ordinary case here.
    DeleteFile(backup);
    RenameFile(logWinPath, backup);
  } else {
    DeleteFile(logWinPath);
  }
}

std::optional<FileInfo> StatHost(const std::string& hostPath, bool followLinks) {
  if (InjectedFault(FileOperation::kStat)) return std::nullopt;
  struct stat st {};
  // For a link whose target is gone, stat fails and gives nullopt, while lstat still describes the
  // link.
  int rc = followLinks ? ::stat(hostPath.c_str(), &st) : ::lstat(hostPath.c_str(), &st);
  if (rc != 0) return std::nullopt;
  return InfoOf(st, hostPath);
}

bool SetPermissionsHost(const std::string& hostPath, uint32_t permissions) {
  if (InjectedFault(FileOperation::kPermissions)) return false;
  const bool changed = ::chmod(hostPath.c_str(), permissions) == 0;
  detail::NoteOwnChange(hostPath);
  return changed;
}

bool RenameHost(const std::string& from, const std::string& to) {
  if (InjectedFault(FileOperation::kRename)) return false;
  // Both names are passed because a rename can change two folder listings. An existing target file
  // is replaced in one step, and both paths must lie on the same file system.
  return detail::ChangeFolders(from, to, [&] { return ::rename(from.c_str(), to.c_str()) == 0; });
}

bool RemoveHost(const std::string& hostPath) {
  if (InjectedFault(FileOperation::kRemove)) return false;
  return detail::ChangeFolders(hostPath, {}, [&] { return ::unlink(hostPath.c_str()) == 0; });
}

// A new or renamed entry is sure to outlast a power failure only once its folder is synced. This
// is best effort: the caller is not told of a failure.
void SyncDirectoryOf(const std::string& hostPath) {
  if (InjectedFault(FileOperation::kSync)) return;
  int fd = ::open(HostDirectoryOf(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// "/a/b.txt" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string HostDirectoryOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

std::string HostBaseName(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

namespace {

// The process id, read once: a scan names a hidden file for every page. A forked child
// reads its own.
std::atomic<pid_t> ownPid{0};

// Runs in the child after a fork; 0 stands for not read yet, so the child's next OwnPid asks the
// system again.
void ForgetOwnPid() { ownPid.store(0, std::memory_order_relaxed); }

pid_t OwnPid() {
  static const int forgetInChild = ::pthread_atfork(nullptr, nullptr, ForgetOwnPid);
  (void)forgetInChild;
  // Two threads may both find 0 here, but they store the same number, so relaxed order is enough.
  pid_t pid = ownPid.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = ::getpid();
    ownPid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

}  // namespace

// For "/data/a.txt", purpose "new", process 412 and the first call this gives
// "/data/.a.txt.new.412.1". The process id keeps processes apart and the counter keeps calls
// apart. The leading dot makes StatFile treat the file as missing, and staying in the same folder
// lets a rename put it in place.
std::string HiddenSiblingPath(const std::string& hostPath, std::string_view purpose) {
  static std::atomic<unsigned> counter{0};
  std::string name = "." + HostBaseName(hostPath) + "." + std::string(purpose) + "." +
                     std::to_string(OwnPid()) + "." + std::to_string(++counter);
  std::string folder = HostDirectoryOf(hostPath);
  return (folder == "/" ? folder : folder + "/") + name;
}

}  // namespace platform
