/*
 * Picks the command named by the first word, runs it, and turns the outcome into an exit status.
 * RunCli answers the help and version words itself; for the rest it finds the command in kCommands
 * and passes the remaining words to RunCommand, which parses them against that command's options,
 * checks their count and calls its run function. A UsageError or InputError thrown on the way ends
 * up in RunCli, which words the message and chooses the status.
 */
#include "cli/cli.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>
#include <vector>

#include "cli/cli_args.h"
#include "cli/cli_output.h"
#include "cli/command_help.h"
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
  scan ARCHIVE --dictionaries      the textures of PS2 texture dictionaries

'rastik-cli COMMAND --help' tells more of each. Options may stand before or
after the arguments; '--' ends them. Numbers are decimal, or hexadecimal
after an h (h1A40 is 6720), as in the Go to dialog.

Exit status: 0 when everything asked was done; 1 when something failed
(the rest was done, or an import was left out whole); 2 for bad usage or an
input that cannot be read, when nothing was written.
)";

// Every command, found by the word that names it.
constexpr const Command* kCommands[] = {&kInfoCommand, &kExportCommand, &kImportCommand, &kDecodeCommand,
                                        &kScanCommand};

// The match is exact, letter case included. An unknown name gives null, which RunCli tests before
// it uses the result.
const Command* FindCommand(std::string_view name) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [&](const Command* c) { return c->name == name; });
  return it == std::end(kCommands) ? nullptr : *it;
}

int UnknownCommand(std::ostream& err, std::string_view name) {
  err << "rastik-cli: unknown command '" << name << "'\nTry 'rastik-cli --help'.\n";
  return kExitUsage;
}

int RunCommand(const Command& command, std::span<const std::string> words, const Output& output) {
  // The command's own options are a constant table, so a copy takes the help option; without it
  // ParseArgs would refuse -h as unknown.
  std::vector<KnownOption> options(command.options.begin(), command.options.end());
  options.push_back(kHelpOption);
  const ParsedArgs args = ParseArgs(words, options);
  // Asked before the arguments are counted, so that "export --help" works with no ARCHIVE.
  if (args.Has("help")) {
    output.out << CommandHelp(command);
    return kExitDone;
  }
  // The count of words given is also the index of the first one missing: export with only ARCHIVE
  // has 1, and arguments[1] is LIST.bml.
  if (args.positionals.size() < command.required)
    throw UsageError("missing " + std::string(command.arguments[args.positionals.size()]));
  if (args.positionals.size() > command.arguments.size())
    throw UsageError("one argument too many: '" + args.positionals[command.arguments.size()] + "'");
  // Past both checks, a run function may index its required arguments without testing, but must
  // test for optional ones.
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
    out << CommandHelp(*command);
    return kExitDone;
  }
  if (first == "--version") {
    out << "rastik-cli " << RASTIK_VERSION << '\n';
    return kExitDone;
  }
  const Command* command = FindCommand(first);
  if (!command) return UnknownCommand(err, first);

  const Output output{out, err, showProgress};
  // UsageError and InputError derive from std::runtime_error, so their handlers must stand before
  // the one for std::exception, which would turn their status 2 into 1.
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
