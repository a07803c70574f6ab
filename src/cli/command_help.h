#pragma once

#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"

namespace rastik::cli {

// The option every command takes besides its own.
inline constexpr KnownOption kHelpOption{.name = "help", .shortName = 'h', .help = "this text"};

// What 'rastik-cli COMMAND --help' prints, made from the command's rows: the
// usage line, its paragraphs, and the table of its options, -h last.
std::string CommandHelp(const Command& command);

}  // namespace rastik::cli
