#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "common/error.h"

namespace rastik {
namespace {

std::string CannotOpen(const std::string& path, const std::string& reason) {
  return "Cannot open file \"" + AbsolutePath(path) + "\". " + reason;
}

std::string CannotCreate(const std::string& path, int err) {
  return "Cannot create file \"" + AbsolutePath(path) + "\". " + std::strerror(err);
}

// The file a save really replaces: a link is followed, so saving through it
// updates the file it points at instead of swapping the link for a copy.
std::string ResolveTarget(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string resolved(real);
      std::free(real);
      return resolved;
    }
  }
  return path;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
}

namespace {

// A file descriptor closed with the object.
struct FileHandle {
  int fd = -1;
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a regular file for reading and returns its size. The open does not
// block, so that a named pipe cannot hang the program.
off_t OpenForReading(const std::string& path, FileHandle& file) {
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) throw Error(CannotOpen(path, std::strerror(errno)));
  struct stat st{};
  if (::fstat(file.fd, &st) != 0) throw Error(CannotOpen(path, std::strerror(errno)));
  if (S_ISDIR(st.st_mode)) throw Error(CannotOpen(path, std::strerror(EISDIR)));
  if (!S_ISREG(st.st_mode)) throw Error(CannotOpen(path, "Not a regular file"));
  return st.st_size;
}

}  // namespace

std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t maxBytes) {
  FileHandle file;
  OpenForReading(path, file);
  std::vector<std::uint8_t> bytes(maxBytes);
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error(CannotOpen(path, std::strerror(errno)));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::int64_t maxBytes) {
  FileHandle file;
  const off_t size = OpenForReading(path, file);
  const int fd = file.fd;
  if (size > maxBytes) throw Error(kOutOfMemoryStream);

  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw Error(kOutOfMemoryStream);
  }
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since fstat; take what is there, within the limit.
      std::uint8_t probe[4096];
      ssize_t n = ::read(fd, probe, sizeof probe);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Error(kStreamReadError);
      if (n == 0) break;
      if (static_cast<std::int64_t>(bytes.size()) + n > maxBytes) throw Error(kOutOfMemoryStream);
      bytes.insert(bytes.end(), probe, probe + n);
      got = bytes.size();
      continue;
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error(kStreamReadError);
    if (n == 0) {
      bytes.resize(got);  // shrank since fstat
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

namespace {

using Stage = WriteError::Stage;

// The temporary file is named after the target, cut short where the
// folder's limit on a name would otherwise refuse it: a target whose name is
// close to the limit must still be saveable.
std::string TempStem(const std::string& dir, const std::string& name) {
  constexpr std::size_t kDotAndSuffix = 1 + 7;  // "." before, ".XXXXXX" after
  long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  std::size_t room = static_cast<std::size_t>(limit) > kDotAndSuffix + 1
                         ? static_cast<std::size_t>(limit) - kDotAndSuffix
                         : 1;
  return name.size() <= room ? name : name.substr(0, room);
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& path, WriteLimit limit)
    : target_(ResolveTarget(path)), limit_(limit) {
  struct stat st{};
  bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw WriteError(Stage::kCreate, CannotCreate(path, EISDIR));
  if (exists && ::access(target_.c_str(), W_OK) != 0) throw WriteError(Stage::kCreate, CannotCreate(path, errno));

  std::filesystem::path p(target_);
  std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  std::string pattern = dir + "/." + TempStem(dir, p.filename().string()) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) throw WriteError(Stage::kCreate, CannotCreate(path, errno));
  temp_ = name.data();

  // mkstemp makes the file private; give it the mode the target has, or the
  // mode a newly created file would get.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) { /* keep our own ownership */ }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd_, mode);
}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

void SafeFileWriter::Abandon() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

void SafeFileWriter::Write(const void* data, std::size_t size) {
  if (fd_ < 0) throw WriteError(Stage::kWrite, kStreamWriteError);
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    std::size_t chunk = size;
    if (limit_.bytes >= 0) {
      const std::int64_t room = limit_.bytes - written_;
      if (room <= 0) {
        Abandon();
        throw WriteError(Stage::kWrite, kStreamWriteError);
      }
      chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(room));
    }
    ssize_t n = ::write(fd_, p, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Abandon();
      throw WriteError(Stage::kWrite, kStreamWriteError);
    }
    written_ += n;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

namespace {

std::string FolderOf(const std::string& path) {
  std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Makes the renames in a folder durable; a failure here loses nothing
// already replaced.
void SyncFolder(const std::string& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

void SafeFileWriter::Commit() {
  if (fd_ < 0) throw WriteError(Stage::kWrite, kStreamWriteError);
  if (::fsync(fd_) != 0) {
    Abandon();
    throw WriteError(Stage::kWrite, kStreamWriteError);
  }
  Close();
  PutInPlace();
  SyncFolder(FolderOf(target_));
}

void SafeFileWriter::Close() {
  if (fd_ < 0) throw WriteError(Stage::kWrite, kStreamWriteError);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    Abandon();
    throw WriteError(Stage::kWrite, kStreamWriteError);
  }
}

void SafeFileWriter::PutInPlace() {
  if (fd_ >= 0 || temp_.empty()) throw WriteError(Stage::kWrite, kStreamWriteError);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    int err = errno;
    Abandon();
    throw WriteError(Stage::kReplace, CannotCreate(target_, err));
  }
  temp_.clear();
}

std::size_t SafeFileBatch::Add(const std::string& path, std::span<const std::uint8_t> bytes, WriteLimit limit) {
  auto file = std::make_unique<SafeFileWriter>(path, limit);
  file->Write(bytes);
  file->Close();
  files_.push_back(std::move(file));
  return files_.size() - 1;
}

std::vector<std::pair<std::size_t, WriteError>> SafeFileBatch::Commit() {
  std::vector<std::pair<std::size_t, WriteError>> failures;
  // One flush of each file system the files lie on puts all their bytes on
  // disk before any of them replaces its target.
  std::set<std::string> folders;
  for (const auto& file : files_) folders.insert(FolderOf(file->Target()));
  std::set<std::string> unflushed;
  for (const std::string& dir : folders) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::syncfs(dfd) != 0) unflushed.insert(dir);
    if (dfd >= 0) ::close(dfd);
  }
  for (std::size_t i = 0; i < files_.size(); ++i) {
    try {
      if (unflushed.count(FolderOf(files_[i]->Target()))) throw WriteError(Stage::kWrite, kStreamWriteError);
      files_[i]->PutInPlace();
    } catch (const WriteError& e) {
      failures.emplace_back(i, e);
    }
  }
  files_.clear();  // removes the temporary files of those that failed
  for (const std::string& dir : folders)
    if (!unflushed.count(dir)) SyncFolder(dir);
  return failures;
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, WriteLimit limit) {
  SafeFileWriter writer(path, limit);
  writer.Write(bytes);
  writer.Commit();
}

}  // namespace rastik
