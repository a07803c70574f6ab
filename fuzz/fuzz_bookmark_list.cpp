// The bookmark list reader on any file; a list it reads is written and read
// back unchanged.
#include <cstdint>
#include <cstdlib>

#include "bookmarks/bookmark_file.h"

using namespace rastik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<TBookmarkNode> list;
  try {
    list = ParseBookmarkList({data, size});
  } catch (const BookmarkFileError& e) {
    if (e.Fault() != BookmarkFileFault::kInvalidFormat) std::abort();
    return 0;
  }
  if (list.size() > static_cast<std::size_t>(kMaxBookmarks)) std::abort();
  const std::vector<std::uint8_t> bytes = BookmarkListBytes(list);
  if (bytes.size() > size) std::abort();  // negative name lengths come back as 0
  if (ParseBookmarkList(bytes) != list) std::abort();
  return 0;
}
