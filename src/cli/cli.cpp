#include "cli/cli.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "cli/cli_args.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "common/error.h"

namespace rastik::cli {
namespace {

constexpr std::string_view kProgramHelp = R"(Usage: rastik-cli COMMAND [OPTIONS] ARGUMENTS

The textures of a game's archive as picture files and back, for whole
bookmark lists at once: the work of Rastik's window, without a window.

Commands:
  info ARCHIVE [LIST.bml]          the archive's size and the list's bookmarks
  export ARCHIVE LIST.bml DIR      one picture file per bookmark
  import ARCHIVE LIST.bml DIR      the pictures back into the archive
  decode ARCHIVE --offset N ...    one texture, without a list
  scan ARCHIVE --palettes|--tim2   places that look like palettes or TIM2 pictures

'rastik-cli COMMAND --help' tells more of each. Options may stand before or
after the arguments; '--' ends them. Numbers are decimal, or hexadecimal
after an h (h1A40 is 6720), as in the Go to dialog.

Exit status: 0 when everything asked was done; 1 when something failed
(the rest was done, or an import was left out whole); 2 for bad usage or an
input that cannot be read, when nothing was written.
)";

constexpr std::string_view kInfoHelp = R"(Usage: rastik-cli info ARCHIVE [LIST.bml]

Prints the size of the archive in bytes. With a bookmark list, prints a
line for each bookmark: its offset, its size (width x height in pixels),
its depth (bits per pixel), the bytes its texture takes, where the archive
stores its palette (where Open TM2 finds it; - for nowhere), whether the
texture lies inside the archive (yes, partly, no; empty for a size of 0),
and its name.

Options:
  -h, --help   this text
)";

constexpr std::string_view kExportHelp = R"(Usage: rastik-cli export ARCHIVE LIST.bml DIR [--format png|bmp|tm2]

Writes one picture file per bookmark into DIR, which is made when it does
not exist: the texture at the bookmark's place with the bookmark's palette,
the very bytes the window's Export PNG, Save BMP or Export TM2 writes with
that bookmark selected. Each file is named after its bookmark: characters
a file name cannot hold become _, and a name already taken (letter case
aside) gets -2, -3 and so on. A file of that name is replaced. A bookmark
whose texture does not lie inside the archive is not exported.

Options:
  --format F   png (the default), bmp or tm2
  -h, --help   this text
)";

constexpr std::string_view kImportHelp =
    R"(Usage: rastik-cli import ARCHIVE LIST.bml DIR [-o OUT] [--format F] [--nearest] [--keep-going]

Reads back the picture each bookmark has in DIR, under the name export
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

Options:
  -o, --output OUT  write the archive to OUT and leave ARCHIVE as it is
  --format F        look only for files of one format: png, bmp or tm2
  --nearest         every pixel of a BMP or PNG picture becomes the palette
                    entry nearest to its colour, whatever its index
  --keep-going      import the other pictures when one fails, and write them
  -h, --help        this text
)";

constexpr std::string_view kDecodeHelp =
    R"(Usage: rastik-cli decode ARCHIVE --offset N --size WxH --bpp 4|8 [--palette-at N | --act FILE] -o FILE

Writes the texture at one place of the archive as a picture file, the bytes
the window's export writes after Go to: PNG, BMP or TIM2 by the ending of
FILE (.png, .bmp, .tm2). The texture must lie inside the archive.

Options:
  --offset N         where the texture starts, in bytes
  --size WxH         its width and height in pixels, as 128x64
  --bpp 4|8          its depth in bits per pixel
  --palette-at N     the palette stored in the archive at N, as Get palette
                     reads it
  --act FILE         the palette of a Photoshop colour table (.act)
                     (with neither, the grey ramp)
  -o, --output FILE  the picture file to write
  -h, --help         this text
)";

constexpr std::string_view kScanHelp = R"(Usage: rastik-cli scan ARCHIVE --palettes|--tim2 [--bpp 4|8] [--bml OUT]

Searches the whole archive and prints one line per place found.

Options:
  --palettes   places that look like the stored palette of an 8-bit texture
               (of a 4-bit one with --bpp 4), best first: offset and score
               (above 0, at most 1)
  --tim2       TIM2 pictures inside the archive that Open TM2 would take,
               lowest offset first: offset, size, depth and where the pixel
               rows start; with --bpp, only pictures of that depth
  --bml OUT    with --tim2: also write the pictures found as a bookmark list,
               one bookmark per picture with its size, depth and palette
  -h, --help   this text
)";

struct Command {
  std::string_view name;
  std::string_view help;
  std::vector<KnownOption> options;
  std::vector<std::string_view> arguments;
  std::size_t required;  // of the arguments, the first ones
  int (*run)(const ParsedArgs&, const Output&);
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"info", kInfoHelp, {}, {"ARCHIVE", "LIST.bml"}, 1, RunInfo},
      {"export", kExportHelp, {{"format", 0, true}}, {"ARCHIVE", "LIST.bml", "DIR"}, 3, RunExport},
      {"import",
       kImportHelp,
       {{"output", 'o', true}, {"format", 0, true}, {"nearest"}, {"keep-going"}},
       {"ARCHIVE", "LIST.bml", "DIR"},
       3,
       RunImport},
      {"decode",
       kDecodeHelp,
       {{"offset", 0, true},
        {"size", 0, true},
        {"bpp", 0, true},
        {"palette-at", 0, true},
        {"act", 0, true},
        {"output", 'o', true}},
       {"ARCHIVE"},
       1,
       RunDecode},
      {"scan", kScanHelp, {{"palettes"}, {"tim2"}, {"bpp", 0, true}, {"bml", 0, true}}, {"ARCHIVE"}, 1, RunScan},
  };
  return commands;
}

const Command* FindCommand(std::string_view name) {
  const auto& commands = Commands();
  const auto it = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
  return it == commands.end() ? nullptr : &*it;
}

int UnknownCommand(std::ostream& err, std::string_view name) {
  err << "rastik-cli: unknown command '" << name << "'\nTry 'rastik-cli --help'.\n";
  return kExitUsage;
}

int RunCommand(const Command& command, std::span<const std::string> words, const Output& output) {
  std::vector<KnownOption> options = command.options;
  options.push_back({"help", 'h', false});
  const ParsedArgs args = ParseArgs(words, options);
  if (args.Has("help")) {
    output.out << command.help;
    return kExitDone;
  }
  if (args.positionals.size() < command.required)
    throw UsageError("missing " + std::string(command.arguments[args.positionals.size()]));
  if (args.positionals.size() > command.arguments.size())
    throw UsageError("one argument too many: '" + args.positionals[command.arguments.size()] + "'");
  return command.run(args, output);
}

}  // namespace

int RunCli(std::span<const std::string> words, std::ostream& out, std::ostream& err, bool showProgress) {
  if (words.empty()) {
    err << "Usage: rastik-cli COMMAND [OPTIONS] ARGUMENTS\nTry 'rastik-cli --help'.\n";
    return kExitUsage;
  }
  const std::string& first = words[0];
  if (first == "--help" || first == "-h" || first == "help") {
    if (words.size() < 2) {
      out << kProgramHelp;
      return kExitDone;
    }
    const Command* command = FindCommand(words[1]);
    if (!command) return UnknownCommand(err, words[1]);
    out << command->help;
    return kExitDone;
  }
  if (first == "--version") {
    out << "rastik-cli " << RASTIK_VERSION << '\n';
    return kExitDone;
  }
  const Command* command = FindCommand(first);
  if (!command) return UnknownCommand(err, first);

  const Output output{out, err, showProgress};
  try {
    return RunCommand(*command, words.subspan(1), output);
  } catch (const UsageError& e) {
    err << "rastik-cli: " << command->name << ": " << e.what() << "\nTry 'rastik-cli " << command->name
        << " --help'.\n";
    return kExitUsage;
  } catch (const InputError& e) {
    output.Fail(e.File(), e.what());
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    err << "rastik-cli: " << kOutOfMemory << '\n';
    return kExitFailed;
  } catch (const std::exception& e) {
    err << "rastik-cli: " << e.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace rastik::cli
