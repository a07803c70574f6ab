#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bookmarks/bookmark_node.h"

namespace rastik {

// A bookmark name (Windows-1252, as lists hold it) made into the stem of a
// file name, in UTF-8, that stays in the folder it is put in on any system
// modders share folders with: path separators, control characters and the
// characters Windows refuses (< > : " | ? *) become "_", as do leading dots
// (no "..", no hidden files); the names Windows keeps for devices (CON,
// NUL, COM1 and the like) get a "_" in front; an empty name becomes
// "unnamed"; a long one is cut at a character boundary to kMaxStemBytes.
inline constexpr std::size_t kMaxStemBytes = 200;
std::string SafeFileStem(std::string_view name);

// The stems of a whole list, one per bookmark in list order: SafeFileStem,
// and a later bookmark whose stem is taken (letter case aside, as on the
// file systems of Windows and macOS) gets "-2", "-3" and so on. The same list
// always gives the same stems, so that the files an export writes are the
// files an import reads back.
std::vector<std::string> BookmarkFileStems(const std::vector<TBookmarkNode>& bookmarks);

// A name as UTF-8 text that is safe to print on a terminal: control
// characters, which could move the cursor or change its settings, become "?".
std::string PrintableName(std::string_view name);

}  // namespace rastik
