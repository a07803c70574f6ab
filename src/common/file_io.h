#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/write_limit.h"

namespace rastik {

// Reads a whole file. Throws Error "Cannot open file \"%s\". %s" when it cannot
// be opened or read, and kOutOfMemoryStream when it is larger than maxBytes
// (the buffers of this program are addressed with signed 32-bit sizes).
std::vector<std::uint8_t> ReadWholeFile(const std::string& path,
                                        std::int64_t maxBytes = INT32_MAX);

// Reads at most maxBytes from the start of a file, fewer when it is shorter;
// the rest of a large file is never touched. Throws Error
// "Cannot open file \"%s\". %s" when it cannot be opened or read.
std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t maxBytes);

// Writes a file so that a failure never damages what was there before: the
// bytes go to a temporary file beside the target, which replaces the target
// only after every byte is written and flushed to disk. On failure the
// temporary file is removed and the old file is left untouched.
// Throws WriteError: "Cannot create file \"%s\". %s" when the file cannot be
// made (kCreate) or put in place (kReplace), and "Stream write error" when a
// write or the flush fails part of the way (kWrite), as when more than
// `limit` bytes are written.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(const std::string& path, WriteLimit limit = {});
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  void Write(const void* data, std::size_t size);
  void Write(std::span<const std::uint8_t> bytes) { Write(bytes.data(), bytes.size()); }
  // Flushes, closes and moves the file into place. Nothing is replaced
  // unless this is called and succeeds.
  void Commit();

  // Commit in two steps, for SafeFileBatch, which flushes many files at
  // once in between: Close closes the file unflushed; PutInPlace renames it
  // over the target, without making the rename durable.
  void Close();
  void PutInPlace();
  const std::string& Target() const { return target_; }

 private:
  void Abandon() noexcept;

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  WriteLimit limit_;
  std::int64_t written_ = 0;
};

// Many files written as SafeFileWriter writes one, with one flush to disk
// for all of them where it takes two a file (the cost of a safe save is
// almost all in those): each file's bytes go to a temporary file beside its
// target, which is closed at once; Commit flushes the file systems they lie
// on, and only then puts each in place and makes the renames durable. A
// file that fails leaves its target as it was and the others go on.
class SafeFileBatch {
 public:
  SafeFileBatch() = default;
  ~SafeFileBatch() = default;  // the temporary files of a batch not committed are removed
  SafeFileBatch(const SafeFileBatch&) = delete;
  SafeFileBatch& operator=(const SafeFileBatch&) = delete;

  // Writes the bytes to a temporary file for path, and returns its number in
  // the batch. Throws WriteError as SafeFileWriter does; the batch then goes
  // on without it.
  std::size_t Add(const std::string& path, std::span<const std::uint8_t> bytes, WriteLimit limit = {});

  // Puts every file added in place; what kept a file from its place, by
  // its number, for the files that failed.
  std::vector<std::pair<std::size_t, WriteError>> Commit();

 private:
  std::vector<std::unique_ptr<SafeFileWriter>> files_;
};

// Writes all bytes to path through SafeFileWriter.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, WriteLimit limit = {});

// The absolute form of a path, as the messages name files.
std::string AbsolutePath(const std::string& path);

}  // namespace rastik
