#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/journal_records.h"

namespace rastik {

// A recovery journal being written. Each record goes to the file in one
// call before Append returns, so a kill of the process after that loses
// nothing of it. The file is locked while it is written: a journal another
// running program still writes is never offered to be restored, nor
// removed. Closing (or the end of the process) leaves the file; Remove
// deletes it.
class JournalFile {
 public:
  // Makes a new journal in `folder` (made when missing) and writes its
  // header. Throws Error when the file cannot be made or written.
  static std::unique_ptr<JournalFile> Create(const std::string& folder, const JournalHeader& header);
  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // Appends one whole record. When the write fails part of the way, the
  // file is cut back to the records before it, and Error tells why.
  void Append(std::span<const std::uint8_t> record);
  // Deletes the file; the journal ends.
  void Remove();
  const std::string& Path() const { return path_; }
  std::int64_t Size() const { return size_; }

 private:
  JournalFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// A journal lying in the folder that no running program writes.
struct JournalEntry {
  std::string path;
  JournalHeader header;
  std::int64_t modifiedMs = 0;  // of the file: when its last step was written
  std::int64_t modifiedNs = 0;  // the same to the nanosecond, to order journals of one millisecond
};

// The journals of `folder` with a sound header that no running program
// holds, newest first. A folder that is missing has none.
std::vector<JournalEntry> ListJournals(const std::string& folder);

// Removes the journals of `folder` last written more than `ageMs` before
// `nowMs`, but none that a running program holds. Returns how many went.
int RemoveJournalsOlderThan(const std::string& folder, std::int64_t nowMs, std::int64_t ageMs);

// Reads a whole journal. None when the file cannot be read or does not
// start with a sound header.
std::optional<JournalContents> ReadJournal(const std::string& path);

// A file's modification time in milliseconds since 1970; none when it
// cannot be read.
std::optional<std::int64_t> FileModifiedMs(const std::string& path);

// Sets it; false when that fails.
bool SetFileModifiedMs(const std::string& path, std::int64_t ms);

// Milliseconds since 1970, UTC.
std::int64_t NowMs();

}  // namespace rastik
