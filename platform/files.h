// File operations on Windows-form paths. Every file operation of the library goes
// through here, so that tests can watch or fail them in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/channels.h"

namespace platform {

namespace detail {
// The file a change was made to, where the changer knows it: the same file may be
// stat'ed under another name (a link).
struct ChangedFile {
  uint64_t device = 0;
  uint64_t inode = 0;
};
}  // namespace detail

struct FileInfo {
  int64_t size = 0;
  int64_t mtimeSeconds = 0;
  int64_t mtimeNanos = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t mode = 0;
  uint32_t owner = 0;
  std::string hostPath;
};

// The file stamp that retires cached answers: modification time and length, as the
// suite's stamp has them, and also the time's fraction and the file's identity. With
// whole seconds alone, a file brought back to an earlier length within one second, by
// this program or another, revives a retired answer, and an append then reuses a list
// number it has just filled. An invalid stamp (missing file) equals no other stamp.
struct FileStamp {
  int64_t mtimeSeconds = 0;
  int64_t size = -1;
  int64_t mtimeNanos = 0;
  uint64_t device = 0;
  uint64_t inode = 0;

  bool valid() const { return size >= 0; }
  bool operator==(const FileStamp& o) const {
    return valid() && o.valid() && mtimeSeconds == o.mtimeSeconds && size == o.size &&
           mtimeNanos == o.mtimeNanos && device == o.device && inode == o.inode;
  }
  static FileStamp Of(const FileInfo& info) {
    return {info.mtimeSeconds, info.size, info.mtimeNanos, info.device, info.inode};
  }
};

// Existing regular file that a directory search would list: hidden names (a leading
// ".") and folders count as missing.
std::optional<FileInfo> StatFile(std::string_view winPath);
bool FileExists(std::string_view winPath);
FileStamp StampOf(std::string_view winPath);
// The file's name as the folder lists it (its stored letter case); empty when none.
std::string StoredFileName(std::string_view winPath);
bool DeleteFile(std::string_view winPath);
bool RenameFile(std::string_view fromWinPath, std::string_view toWinPath);
// "08/15/2004 17:03:15": a file's modification time in the general date-and-time form.
std::string ModificationTimeText(std::string_view winPath);

enum class OpenMode {
  kRead,            // existing file, reading
  kReadNoFollow,    // as kRead, but fails at a symbolic link and never blocks (a FIFO)
  kAppend,          // appending, created when missing
  kUpdate,          // existing file, reading and writing single bytes
  kUpdateOrCreate,  // as kUpdate, created when missing
  kCreateNew,       // exclusive create: fails when a file stands there
  kTruncate,        // writing from the first byte, created when missing, old content gone
};

// An open file. Files opened by the logic take a channel; protocol files (locks,
// claims, temporary copies) may go without one.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File Open(std::string_view winPath, OpenMode mode, bool withChannel = true);
  static File OpenHost(const std::string& hostPath, OpenMode mode, bool withChannel = true);
  // Opens a path whose last part was found to be no link (a checked write target): a
  // link there now was put there since, and is not followed. In a shared folder a file
  // of another user is refused too.
  static File OpenNoFollow(const std::string& hostPath, OpenMode mode, bool inSharedFolder,
                           bool withChannel = true);
  // A file without a name in hostFolder, for writing and reading, on no channel:
  // nothing stands in the folder until Link names it, and nothing stays when it is
  // closed unnamed, even when the process is killed. Not ok where the host cannot make
  // such a file or name it (a file system without them, no /proc).
  static File OpenUnnamed(const std::string& hostFolder);

  bool ok() const { return fd_ >= 0; }
  bool unnamed() const { return fd_ >= 0 && hostPath_.empty(); }
  int channel() const { return channel_.number(); }
  const std::string& hostPath() const { return hostPath_; }

  bool ReadAll(std::string& out);  // from the current size, whole
  // At the current position (the end when appending). An append cut short, by a full
  // disk say, is taken back while nothing stands behind it, so no broken line stays
  // for the next append to close.
  bool Write(std::string_view bytes);
  bool ReadAt(int64_t position, size_t count, std::string& out);
  // Reads up to count bytes at position into dest: the number read, 0 at the end of
  // the file, -1 on failure.
  int64_t ReadSome(int64_t position, char* dest, size_t count);
  // As ReadSome, at the current position, which it advances: works on pipes too.
  int64_t ReadNext(char* dest, size_t count);
  bool WriteAt(int64_t position, std::string_view bytes);
  // At the end of the file as it stands at the write, whatever a program that takes no
  // lock appended since the last look at its size. A write cut short is taken back
  // while nothing stands behind it; takenBack tells that part of it was stored and
  // taken back.
  bool WriteAtEnd(std::string_view bytes, bool& takenBack);
  bool Truncate(int64_t size);
  bool Sync();
  std::optional<FileInfo> Info() const;
  // Takes the exclusive advisory lock only when nobody holds it.
  bool TryLockExclusive();
  // Takes a shared advisory lock only when nobody holds the exclusive one.
  bool TryLockShared();
  // Whether the file is open anywhere else, by any process: a lease can be had only
  // on a file nobody else has open. nullopt when the host cannot tell (a file of
  // another user, a file system without leases).
  std::optional<bool> OpenElsewhere() const;
  // Gives an unnamed file the name hostPath, which must lie in the folder it was made
  // in. Fails, with errno EEXIST, when anything stands there: nothing is replaced and
  // no link is followed.
  bool Link(const std::string& hostPath);
  void Close();

 private:
  bool UndoAppend(size_t written);
  // nullopt: at the end; done counts the bytes written.
  bool WriteFrom(std::optional<int64_t> position, std::string_view bytes, size_t& done);
  static File OpenGuarded(const std::string& hostPath, OpenMode mode, bool noFollow, bool ownOnly,
                          bool withChannel);

  void NoteChange() const;

  int fd_ = -1;
  bool append_ = false;
  Channel channel_;
  std::string hostPath_;
  // Device and inode, once a look at the open file has told them.
  mutable std::optional<detail::ChangedFile> identity_;
};

// Appends bytes to a file (created when missing) on a channel of its own.
bool AppendToFile(std::string_view winPath, std::string_view bytes);
// Starts a log afresh: the log becomes log + ".x" (an older ".x" is deleted) when
// keepBackup is on, otherwise the log is deleted and an older ".x" stays. The next
// line written creates the new log.
void StartFreshLog(const std::string& logWinPath, bool keepBackup);

// Host-level helpers for the write protocols.
// What stands at a host path, of any kind; a symbolic link itself unless followLinks.
std::optional<FileInfo> StatHost(const std::string& hostPath, bool followLinks = true);
bool SetPermissionsHost(const std::string& hostPath, uint32_t permissions);
bool RenameHost(const std::string& from, const std::string& to);
bool RemoveHost(const std::string& hostPath);
void SyncDirectoryOf(const std::string& hostPath);
std::string HostDirectoryOf(const std::string& hostPath);
std::string HostBaseName(const std::string& hostPath);
// A path for a hidden temporary file next to hostPath, unique within this host.
std::string HiddenSiblingPath(const std::string& hostPath, std::string_view purpose);

}  // namespace platform
