#include "bookmarks/bookmark_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "bookmarks/cp1252.h"

namespace rastik {
namespace {

// C0 controls, DEL and the C1 controls U+0080 to U+009F (which Cp1252ToUtf8
// gives for the bytes Windows-1252 lacks, as C2 80 to C2 9F).
bool IsControlAt(std::string_view utf8, std::size_t i, std::size_t& length) {
  const auto c = static_cast<std::uint8_t>(utf8[i]);
  length = 1;
  if (c < 0x20 || c == 0x7F) return true;
  if (c == 0xC2 && i + 1 < utf8.size()) {
    const auto next = static_cast<std::uint8_t>(utf8[i + 1]);
    if (next >= 0x80 && next <= 0x9F) {
      length = 2;
      return true;
    }
  }
  return false;
}

// Text with every control character replaced.
std::string ReplaceControls(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length;
    if (IsControlAt(utf8, i, length))
      out += replacement;
    else
      out.append(utf8.substr(i, length));
    i += length;
  }
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case, also with
// an extension: Windows opens the device instead of a file.
bool IsDeviceName(std::string_view stem) {
  const std::string lower = AsciiLower(stem.substr(0, stem.find('.')));
  static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
  if (std::find(kPlain.begin(), kPlain.end(), lower) != kPlain.end()) return true;
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
         lower[3] <= '9';
}

// The longest beginning of at most `bytes` bytes that ends between characters.
std::string CutAtCharacter(std::string text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string SafeFileStem(std::string_view name) {
  std::string stem = ReplaceControls(Cp1252ToUtf8(name), '_');
  for (char& c : stem)
    if (std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos) c = '_';
  for (char& c : stem) {
    if (c != '.') break;
    c = '_';
  }
  if (stem.empty()) return "unnamed";
  if (IsDeviceName(stem)) stem.insert(0, "_");
  return CutAtCharacter(std::move(stem), kMaxStemBytes);
}

std::vector<std::string> BookmarkFileStems(const std::vector<TBookmarkNode>& bookmarks) {
  std::vector<std::string> stems;
  stems.reserve(bookmarks.size());
  std::unordered_set<std::string> taken;
  // The next suffix to try for each stem, so that a list of thousands of
  // equal names takes no more than one try each.
  std::unordered_map<std::string, int> nextSuffix;
  for (const TBookmarkNode& bookmark : bookmarks) {
    const std::string base = SafeFileStem(bookmark.Name);
    std::string stem = base;
    int& n = nextSuffix.try_emplace(AsciiLower(base), 2).first->second;
    while (!taken.insert(AsciiLower(stem)).second) stem = base + "-" + std::to_string(n++);
    stems.push_back(std::move(stem));
  }
  return stems;
}

std::string PrintableName(std::string_view name) { return ReplaceControls(Cp1252ToUtf8(name), '?'); }

}  // namespace rastik
