#include "history/journal_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "common/error.h"
#include "common/file_io.h"

namespace rastik {
namespace {

constexpr const char* kExtension = ".rjournal";

std::string JournalError(const std::string& path, int err) {
  return "Cannot write the recovery journal \"" + path + "\". " + std::strerror(err);
}

bool IsJournalName(const std::string& name) {
  const std::string ext = kExtension;
  return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

// A journal file opened for a look, held with the lock asked for; -1 when
// it cannot be opened or a running program holds it.
class LockedLook {
 public:
  LockedLook(const std::string& path, int lock) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd_ < 0) return;
    struct stat st{};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd_, lock | LOCK_NB) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    modifiedNs_ = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  }
  ~LockedLook() {
    if (fd_ >= 0) ::close(fd_);
  }
  LockedLook(const LockedLook&) = delete;
  LockedLook& operator=(const LockedLook&) = delete;

  bool Open() const { return fd_ >= 0; }
  std::int64_t ModifiedMs() const { return modifiedNs_ / 1000000; }
  std::int64_t ModifiedNs() const { return modifiedNs_; }
  // The header record alone: its frame says how long it is.
  std::vector<std::uint8_t> Header() const {
    std::vector<std::uint8_t> bytes = Read(0, kJournalFrameHead);
    if (bytes.size() < kJournalFrameHead) return bytes;
    std::uint64_t length = 0;
    for (int i = 7; i >= 0; --i) length = (length << 8) | bytes[8 + i];
    if (length > kJournalHeaderLimit) return bytes;
    const std::vector<std::uint8_t> rest = Read(kJournalFrameHead, static_cast<std::size_t>(length) + 8);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
  }

 private:
  std::vector<std::uint8_t> Read(std::size_t from, std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(from + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

  int fd_ = -1;
  std::int64_t modifiedNs_ = 0;
};

// The journal files of a folder, by full path.
std::vector<std::string> JournalPaths(const std::string& folder) {
  std::vector<std::string> paths;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return paths;
  while (const dirent* entry = ::readdir(dir))
    if (IsJournalName(entry->d_name)) paths.push_back(folder + "/" + entry->d_name);
  ::closedir(dir);
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<std::int64_t> FileModifiedMs(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::int64_t{st.st_mtim.tv_sec} * 1000 + st.st_mtim.tv_nsec / 1000000;
}

bool SetFileModifiedMs(const std::string& path, std::int64_t ms) {
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::unique_ptr<JournalFile> JournalFile::Create(const std::string& folder, const JournalHeader& header) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A name of its own for each journal of each run: several archives, and
  // several programs, may keep work at once.
  static std::atomic<int> serial{0};
  const std::string path = folder + "/" + std::to_string(header.createdMs) + "-" + std::to_string(::getpid()) + "-" +
                           std::to_string(++serial) + kExtension;
  // Only the user reads what they were working on.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw Error(JournalError(path, errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    throw Error(JournalError(path, err));
  }
  std::unique_ptr<JournalFile> file(new JournalFile(path, fd));
  try {
    file->Append(EncodeJournalHeader(header));
  } catch (...) {
    file->Remove();
    throw;
  }
  return file;
}

JournalFile::~JournalFile() {
  if (fd_ >= 0) ::close(fd_);
}

void JournalFile::Append(std::span<const std::uint8_t> record) {
  if (fd_ < 0) throw Error(JournalError(path_, EBADF));
  std::size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = ::pwrite(fd_, record.data() + written, record.size() - written,
                               static_cast<off_t>(size_ + static_cast<std::int64_t>(written)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      // What is left after the last whole record would be dropped on
      // reading anyway; cut it so that the next record is read after it.
      if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        ::close(fd_);
        fd_ = -1;
      }
      throw Error(JournalError(path_, err));
    }
    written += static_cast<std::size_t>(n);
  }
  size_ += static_cast<std::int64_t>(record.size());
}

void JournalFile::Remove() {
  ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::vector<JournalEntry> ListJournals(const std::string& folder) {
  std::vector<JournalEntry> entries;
  for (const std::string& path : JournalPaths(folder)) {
    const LockedLook look(path, LOCK_SH);
    if (!look.Open()) continue;
    const std::optional<JournalHeader> header = ParseJournalHeader(look.Header());
    if (header) entries.push_back({path, *header, look.ModifiedMs(), look.ModifiedNs()});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const JournalEntry& a, const JournalEntry& b) { return a.modifiedNs > b.modifiedNs; });
  return entries;
}

int RemoveJournalsOlderThan(const std::string& folder, std::int64_t nowMs, std::int64_t ageMs) {
  int removed = 0;
  for (const std::string& path : JournalPaths(folder)) {
    const LockedLook look(path, LOCK_EX);
    if (look.Open() && nowMs - look.ModifiedMs() > ageMs && ::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

std::optional<JournalContents> ReadJournal(const std::string& path) {
  try {
    return ParseJournal(ReadWholeFile(path));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace rastik
