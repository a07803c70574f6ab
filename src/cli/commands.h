#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "cli/cli_args.h"
#include "cli/cli_output.h"
#include "texture/texture_buffer.h"

namespace rastik::cli {

// A sub-command: its words, what its help says, and what runs it. It gets
// its words checked against its own options and its count of arguments,
// and returns the exit status.
struct Command {
  std::string_view name;
  std::string_view about;                // the help's paragraphs between the usage line and the options
  std::span<const KnownOption> options;  // -h and --help aside
  std::span<const std::string_view> arguments;
  std::size_t required;  // of the arguments, the first ones
  int (*run)(const ParsedArgs& args, const Output& output);
};

// The commands over a bookmark list (list_commands.cpp) and over the
// archive alone (view_commands.cpp).
extern const Command kInfoCommand;
extern const Command kExportCommand;
extern const Command kImportCommand;
extern const Command kDecodeCommand;
extern const Command kScanCommand;

// The inputs every command starts from; InputError when they cannot be read.
TextureBuffer ReadArchive(const std::string& path);
std::vector<TBookmarkNode> ReadList(const std::string& path);

}  // namespace rastik::cli
