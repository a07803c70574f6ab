// The commands over a bookmark list: info, export and import.
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "bookmarks/bookmark_file.h"
#include "bookmarks/bookmark_names.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "common/error.h"
#include "common/hex_unit.h"
#include "palette/find_palette.h"
#include "palette/stored_palette.h"
#include "pictures/bookmark_batch.h"
#include "texture/texture_codec.h"

namespace rastik::cli {
namespace {

// Left-aligned columns, two spaces apart; the last one is not padded.
void PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
  // Widths need every row before the first is printed. They count bytes, not characters, so text
  // that may hold multi-byte UTF-8 belongs in the last column, which is not padded.
  std::vector<std::size_t> widths;
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], row[c].size());
    }
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      out << row[c];
      // A 6-byte cell in a column 8 wide gets 8 - 6 + 2 = 4 spaces.
      if (c + 1 < row.size()) out << std::string(widths[c] - row[c].size() + 2, ' ');
    }
    out << '\n';
  }
}

const char* PlaceWord(TexturePlace place) {
  switch (place) {
    case TexturePlace::kInside: return "yes";
    case TexturePlace::kPartly: return "partly";
    case TexturePlace::kOutside: return "no";
    case TexturePlace::kEmpty: return "empty";
  }
  // Reached only by a value that is none of the enumerators; the switch has no default.
  return "";
}

// Where the archive stores a bookmark's palette, as Open TM2 looks for it;
// bookmarks that share a palette are looked up once.
class PaletteLocator {
 public:
  // Keeps a reference, so the archive must outlive the locator. It must not change meanwhile
  // either, as remembered offsets are not looked up again.
  explicit PaletteLocator(const TextureBuffer& archive) : archive_(archive) {}
  std::string Find(const TBookmarkNode& bookmark) {
    if (bookmark.Bpp != 4 && bookmark.Bpp != 8) return "-";
    // The depth is part of the key because the search depends on it: the same colours are looked
    // for with a different entry count at 4 and at 8 bits. A palette that was not found stays in
    // the map as an empty optional, so a failed search is not repeated either.
    const auto [it, fresh] = found_.try_emplace({bookmark.Bpp, bookmark.Palette});
    if (fresh)
      it->second = FindPalette(archive_, bookmark.Palette,
                               bookmark.Bpp == 4 ? kFourBitPaletteEntries : kPaletteEntries, bookmark.Bpp);
    return it->second ? FormatHexOffset(*it->second) : "-";
  }

 private:
  const TextureBuffer& archive_;
  std::map<std::pair<std::int32_t, Palette>, std::optional<std::int32_t>> found_;
};

void MakeFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder's presence decides, not the error code: create_directories also returns false for a
  // folder that was there already. With no error code to quote, the message falls back on a file
  // having the name.
  if (!std::filesystem::is_directory(folder))
    throw InputError(folder, "Cannot make the folder: " + (ec ? ec.message() : "a file has its name"));
}

// Import only reads from its folder, so a missing one is refused here, not made.
void NeedFolder(const std::string& folder) {
  if (!std::filesystem::is_directory(folder)) throw InputError(folder, "No such folder");
}

// Nothing means the option was not given, which the callers read differently: export falls back on
// PNG, import accepts a file of any of the formats. An unknown name throws, so it is never taken
// for a missing option.
std::optional<ExportFormat> FormatOption(const ParsedArgs& args) {
  const std::string* name = args.Value("format");
  if (!name) return std::nullopt;
  if (const std::optional<ExportFormat> format = ExportFormatNamed(*name)) return format;
  throw UsageError("--format takes png, bmp or tm2, not '" + *name + "'");
}

std::string Changed(const ArchiveChange::Difference& changed) {
  std::string text = std::to_string(changed.bytes) + (changed.bytes == 1 ? " byte changed" : " bytes changed");
  // With first and last equal there is a single offset to name, so "at" takes the place of a
  // range.
  if (changed.first == changed.last) return text + " at " + FormatHexOffset(static_cast<std::int32_t>(changed.first));
  return text + ", " + FormatHexOffset(static_cast<std::int32_t>(changed.first)) + " to " +
         FormatHexOffset(static_cast<std::int32_t>(changed.last));
}

// One line of the import report.
std::string ReportLine(const ImportedPicture& picture, bool anyFormat) {
  switch (picture.outcome) {
    case ImportOutcome::kImported: return "imported   " + picture.path + "  " + Changed(picture.changed);
    case ImportOutcome::kUnchanged: return "unchanged  " + picture.path;
    case ImportOutcome::kFailed: return "failed     " + picture.path;
    // Leaves the switch because the wording of this case also depends on anyFormat.
    case ImportOutcome::kMissing: break;
  }
  if (!anyFormat) return "missing    " + picture.path;
  // No single file was asked for, so the extension gives way to the list of those accepted:
  // "pics/wall.png" is reported as "pics/wall (.png, .bmp or .tm2)".
  return "missing    " + std::filesystem::path(picture.path).replace_extension().string() + " (.png, .bmp or .tm2)";
}

}  // namespace

TextureBuffer ReadArchive(const std::string& path) {
  TextureBuffer archive;
  try {
    archive.LoadFromFile(path);
  } catch (const Error& e) {
    // An Error left as it is would reach RunCli without the file's name; as an InputError it is
    // reported with the path and ends in kExitUsage.
    throw InputError(path, e.what());
  }
  return archive;
}

std::vector<TBookmarkNode> ReadList(const std::string& path) {
  try {
    return ReadBookmarkFile(path);
  } catch (const Error& e) {
    throw InputError(path, e.what());
  }
}

namespace {

int RunInfo(const ParsedArgs& args, const Output& output) {
  const std::string& archivePath = args.positionals[0];
  const TextureBuffer archive = ReadArchive(archivePath);
  std::vector<TBookmarkNode> list;
  // Both inputs are read before the first line is printed, so an unreadable list leaves standard
  // output empty.
  if (args.positionals.size() > 1) list = ReadList(args.positionals[1]);

  output.out << archivePath << ": " << archive.Size() << " bytes\n";
  if (args.positionals.size() < 2) return kExitDone;
  output.out << args.positionals[1] << ": " << list.size() << (list.size() == 1 ? " bookmark\n" : " bookmarks\n");
  if (list.empty()) return kExitDone;

  std::vector<std::vector<std::string>> rows{
      {"offset", "size", "depth", "layout", "bytes", "palette at", "inside", "name"}};
  {
    // The line lives in a block of its own: its destructor wipes it from the terminal before
    // PrintTable writes there.
    ProgressLine progress(output, "looking for palettes");
    PaletteLocator palettes(archive);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const TBookmarkNode& b = list[i];
      const ViewState view = ViewOf(b);
      // The cells follow the order of the heading row above. The name comes last, where its length
      // and its multi-byte characters cannot push other columns out of line.
      rows.push_back({FormatHexOffset(b.Offset), std::to_string(b.Width) + "x" + std::to_string(b.Height),
                      std::to_string(b.Bpp), std::string(LayoutWord(view.Layout())),
                      std::to_string(TextureByteCount(view)), palettes.Find(b),
                      PlaceWord(WhereTextureLies(view, archive.Size())), PrintableName(b.Name)});
      progress.Count(i + 1, list.size());
    }
  }
  PrintTable(output.out, rows);
  return kExitDone;
}

int RunExport(const ParsedArgs& args, const Output& output) {
  const std::string& archivePath = args.positionals[0];
  const std::string& folder = args.positionals[2];
  const ExportFormat format = FormatOption(args).value_or(ExportFormat::kPng);
  const TextureBuffer archive = ReadArchive(archivePath);
  const std::vector<TBookmarkNode> list = ReadList(args.positionals[1]);
  // Made only after the format, the archive and the list have proved good, so bad input leaves no
  // new folder behind.
  MakeFolder(folder);

  // Declared outside the block so that the results outlast the progress line, which must be wiped
  // before they are printed.
  std::vector<ExportedPicture> pictures;
  {
    ProgressLine progress(output, "exporting");
    pictures = ExportBookmarks(archive, list, folder, format,
                               [&](std::size_t done, std::size_t total) { progress.Count(done, total); });
  }
  std::size_t written = 0;
  for (const ExportedPicture& picture : pictures) {
    // An empty error text is the sign of success. One failed picture does not stop the report of
    // the others.
    if (!picture.error.empty()) {
      output.Fail(picture.path, picture.error);
      continue;
    }
    output.out << "exported  " << picture.path << '\n';
    ++written;
  }
  output.out << written << " of " << pictures.size() << " pictures written to " << folder << '\n';
  // An empty list gives 0 of 0, which counts as done.
  return written == pictures.size() ? kExitDone : kExitFailed;
}

// Everything happens in memory first: ImportBookmarks works on the loaded archive, and no archive
// file is written before SaveToFile near the end. Any return ahead of that leaves the files on
// disk as they were.
int RunImport(const ParsedArgs& args, const Output& output) {
  const std::string& archivePath = args.positionals[0];
  const std::string& folder = args.positionals[2];
  const std::string* outPath = args.Value("output");
  BatchImportOptions options;
  options.format = FormatOption(args);
  options.rule = args.Has("nearest") ? IndexRule::kNearestColour : IndexRule::kKeepIndices;
  options.keepGoing = args.Has("keep-going");
  // The parser lets an empty value through, from "--output=" for one. It is refused here, before
  // the archive is read and the pictures are worked on, not at the save.
  if (outPath && outPath->empty()) throw UsageError("-o needs a file name");
  TextureBuffer archive = ReadArchive(archivePath);
  const std::vector<TBookmarkNode> list = ReadList(args.positionals[1]);
  NeedFolder(folder);

  BatchImport result;
  {
    ProgressLine progress(output, "importing");
    result = ImportBookmarks(archive, list, folder, options,
                             [&](std::size_t done, std::size_t total) { progress.Count(done, total); });
  }
  std::size_t failed = 0;
  std::int64_t changedBytes = 0;
  for (const ImportedPicture& picture : result.pictures) {
    output.out << ReportLine(picture, !options.format) << '\n';
    // Only kFailed counts towards the exit status; a missing picture is reported, but the run can
    // still end in kExitDone.
    if (picture.outcome == ImportOutcome::kFailed) {
      output.Fail(picture.path, picture.error);
      ++failed;
    }
    changedBytes += picture.changed.bytes;
  }
  // This return comes before the save, so with -o no output file is written either.
  if (result.undone) {
    output.Fail(archivePath, "not written: " + std::to_string(failed) + " of " + std::to_string(list.size()) +
                                 " pictures failed, so none was imported (--keep-going imports the others)");
    return kExitFailed;
  }
  // Failures can still be counted here when --keep-going let the run go on: the good pictures are
  // saved, and the status tells that some were not.
  const int status = failed == 0 ? kExitDone : kExitFailed;
  // With -o the save goes ahead even when nothing changed, so that OUT exists after a successful
  // run.
  if (!result.Changed() && !outPath) {
    output.out << archivePath << ": no byte changed; the archive is left as it was\n";
    return status;
  }
  const std::string& target = outPath ? *outPath : archivePath;
  try {
    archive.SaveToFile(target);
  } catch (const Error& e) {
    // Caught here so that the message names the target, which may be OUT and not ARCHIVE. The
    // status is kExitFailed because the inputs were read well and only the writing went wrong.
    output.Fail(target, e.what());
    return kExitFailed;
  }
  output.out << target << ": written, " << changedBytes << (changedBytes == 1 ? " byte" : " bytes")
             << " changed\n";
  return status;
}

// The run functions read their positionals by these places: 0, 1 and 2. Info takes the first two
// names and requires one, so it must test for the list; export and import require all three.
constexpr std::string_view kListArguments[] = {"ARCHIVE", "LIST.bml", "DIR"};

// The names here must match those the run functions and FormatOption ask for, or an option would
// be accepted and then ignored. Help is left out because RunCommand and CommandHelp each add it.
constexpr KnownOption kExportOptions[] = {
    {.name = "format", .value = "F", .help = "png (the default), bmp or tm2"},
};

// An entry without a value text is a flag to ParseArgs, so giving "nearest" or "keep-going" a
// value text would make it take the next word.
constexpr KnownOption kImportOptions[] = {
    {.name = "output", .shortName = 'o', .value = "OUT", .help = "write the archive to OUT and leave ARCHIVE as it is"},
    {.name = "format", .value = "F", .help = "look only for files of one format: png, bmp or tm2"},
    {.name = "nearest",
     .help = "every pixel of a BMP or PNG picture becomes the palette\n"
             "entry nearest to its colour, whatever its index"},
    {.name = "keep-going", .help = "import the other pictures when one fails, and write them"},
};

}  // namespace

// The extern declaration in commands.h gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source file, and cli.cpp could not refer to it.
constinit const Command kInfoCommand = {
    "info",
    R"(Prints the size of the archive in bytes. With a bookmark list, prints a
line for each bookmark: its offset, its size (width x height in pixels),
its depth (bits per pixel), the bytes its texture takes, where the archive
stores its palette (where Open TM2 finds it; - for nowhere), whether the
texture lies inside the archive (yes, partly, no; empty for a size of 0),
and its name.
)",
    {},
    std::span(kListArguments).first(2),
    1,
    RunInfo};

constinit const Command kExportCommand = {
    "export",
    R"(Writes one picture file per bookmark into DIR, which is made when it does
not exist: the texture at the bookmark's place with the bookmark's palette,
the very bytes the window's Export PNG, Save BMP or Export TM2 writes with
that bookmark selected. Each file is named after its bookmark: characters
a file name cannot hold become _, and a name already taken (letter case
aside) gets -2, -3 and so on. A file of that name is replaced. A bookmark
whose texture does not lie inside the archive is not exported.
)",
    kExportOptions,
    kListArguments,
    3,
    RunExport};

constinit const Command kImportCommand = {
    "import",
    R"(Reads back the picture each bookmark has in DIR, under the name export
gives it (NAME.png, NAME.bmp or NAME.tm2; the kind is told by the file's
contents), and puts it over the bookmark's texture as the window's import
does: an index whose colour is unchanged stays as it was, so an untouched
picture changes no byte; a TIM2 picture also replaces the bookmark's palette
where the archive stores it. Prints, per bookmark, imported (with the bytes
that changed), unchanged, missing or failed, then writes the archive in
place: the old file is replaced only once the new one is written in full.
When no byte changed, the archive is not written.

All or nothing: when one picture fails, none is imported and the archive is
not written, unless --keep-going is given.
)",
    kImportOptions,
    kListArguments,
    3,
    RunImport};

}  // namespace rastik::cli
