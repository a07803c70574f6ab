#pragma once

#include <string>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "cli/cli_args.h"
#include "cli/cli_output.h"
#include "texture/texture_buffer.h"

namespace rastik::cli {

// The sub-commands. Each gets its words checked against its own options and
// its count of arguments, and returns the exit status.
int RunInfo(const ParsedArgs& args, const Output& output);
int RunExport(const ParsedArgs& args, const Output& output);
int RunImport(const ParsedArgs& args, const Output& output);
int RunDecode(const ParsedArgs& args, const Output& output);
int RunScan(const ParsedArgs& args, const Output& output);

// The inputs every command starts from; InputError when they cannot be read.
TextureBuffer ReadArchive(const std::string& path);
std::vector<TBookmarkNode> ReadList(const std::string& path);

}  // namespace rastik::cli
