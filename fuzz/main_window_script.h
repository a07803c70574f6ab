#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The byte form of the main window fuzzer's input, shared with the seed
// writer. An input is a sequence of steps; a step is one byte for what the
// user does, then the bytes of its answers:
//   an action (kind 0 to kActions.size() - 1)   file, a, b, c, d
//     file: the file a file dialog chooses (kFiles[file % size]), or Cancel
//           when file % 8 == 7;
//     a, b, c: Go to's offset, width and height (kNumbers), a is also the
//           Get palette text; d: odd for 4 bpp, d % 16 == 15 cancels Go to,
//           d % 16 == 14 cancels Get palette;
//   a list event (the kinds after them)   row, and for a rename the text
//     (kNumbers);
//   a Find window event (the kinds after those)   row: the window (row % 4:
//     palettes, TIM2 pictures, textures of dictionaries, textures found
//     without headers) and the listed row it picks (row / 4 % 8).
namespace rastik::fuzz::script {

// The File and Edit menus' actions, then those of History, View, Image and
// Find, then View > Layout's, then the dictionaries', then Snap to texture
// and Find textures, then the kept work's, then the palette candidate steps
// (each added last, so that earlier ones keep their bytes).
inline constexpr std::array<const char*, 52> kActions = {
    "AddAction",       "UpdateAction",      "OpenAction",         "SaveAction",        "MoveUpAction",
    "MoveDownAction",  "RemoveAction",      "ClearAction",        "OpenBMP",           "SaveBMP",
    "GotoAction",      "GetPalette",        "OpenTXDAction",      "SaveTXDAction",     "OpenActAction",
    "FileExitAction",  "OpenTM2Action",     "UndoAction",         "RedoAction",        "OffsetOnAction",
    "OffsetBackAction", "RowOnAction",      "TextureOnAction",    "PageOnAction",      "WidthMoreAction",
    "WidthDoubleAction", "WidthHalveAction", "HeightDoubleAction", "HeightHalveAction", "DepthAction",
    "PaletteOnAction", "PaletteBackAction", "ZoomInAction",       "ZoomFitAction",     "ExportPngAction",
    "ImportPngAction", "ExportTm2Action",   "FindPalettesAction", "FindTim2Action",    "LayoutSwizzledAction",
    "LayoutLinearAction", "LayoutLinearHighAction", "LayoutNative4Action", "NextLayoutAction",
    "FindDictionariesAction", "RebuildLevelsAction", "SnapAction", "FindRawTexturesAction",
    "RestoreWorkAction", "DiscardWorkAction", "CandidateOnAction", "CandidateBackAction"};

// View > Layout's items, by the layout's stored code.
inline constexpr std::array<const char*, 4> kLayoutActions = {"LayoutSwizzledAction", "LayoutLinearAction",
                                                              "LayoutLinearHighAction", "LayoutNative4Action"};

enum ListEvent : std::uint8_t {
  kClick = kActions.size(),
  kDoubleClick,
  kRightClick,
  kRename,      // an accepted in-place edit
  kKey,         // kKeys[row % 8] pressed in the list
  kCtrlClick,   // on the selected entry: clears the selection
  kDblClickEvent,  // the list's double-click event without a mouse
  kFinderStop,     // the Stop button
  kFinderClose,    // the window closed
  kFinderPick,     // a listed row applied (palettes) or added (TIM2 pictures, textures)
  kFinderAddAll,   // Add all (TIM2 pictures, textures; palettes: as kFinderPick)
  kFinderWait,     // the search left to end, its report arrived
  kKinds
};

// Small sizes, the ends of the signed 32-bit range, sizes the surface cannot
// take, and texts that are not numbers. Sizes that make surfaces of hundreds
// of megabytes (512 to 65536 a side, or 2^28 x 4) are left out: the program
// takes them, but they only make the run slow and hit the fuzzer's memory
// limit, as the picture area keeps a copy of the surface.
inline constexpr std::array<const char*, 32> kNumbers = {
    "0",     "1",      "2",      "3",          "4",           "15",        "16",  "17",
    "31",    "32",     "64",     "100",        "128",         "255",       "256", "512",
    "-1",    "-16",    "65536",  "2147483647", "-2147483648", "46341",     "h0",  "h1000",
    "h6000", "h22C00", "h3FFF0", "h7FFFFFFF",  "hFFFFFFFF",   "",          "abc", "99999999999"};

// Names in the fuzzer's folder: made at start, missing, a folder, or written
// by the saves (removed before each input).
inline constexpr std::array<const char*, 31> kFiles = {
    "demo.txd",  "empty.txd",   "short.txd",   "missing.txd", ".",          "demo.bml",  "huge.bml",
    "odd.bml",   "cut.bml",     "magic.bml",   "empty.bml",   "demo.act",   "short.act", "indexed.bmp",
    "rgb.bmp",   "mono.bmp",    "cut.bmp",     "junk.bmp",    "demo.tm2",   "eight.tm2", "cut.tm2",
    "version.tm2", "out/out.txd", "out/out.bmp", "out/out.bml", "no/such/folder/x.txd", "out/out.png",
    "out/out.tm2", "demo-tim2.txd", "demo-ps2.txd", "demo-raw.txd"};

inline constexpr std::uint8_t kCancelFile = 7;

template <typename Table>
constexpr std::uint8_t IndexOf(const Table& table, std::string_view name) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == name) return static_cast<std::uint8_t>(i);
  return 0xFF;
}

// The byte that makes a file dialog choose `name`.
constexpr std::uint8_t FileByte(std::string_view name) {
  const std::uint8_t i = IndexOf(kFiles, name);
  for (unsigned v = i; v < 256; v += kFiles.size())
    if (v % 8 != kCancelFile) return static_cast<std::uint8_t>(v);
  return i;
}

}  // namespace rastik::fuzz::script
