#include "cli/command_help.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace rastik::cli {
namespace {

// The table's texts line up two columns past its longest option, and never
// left of this column, where the short tables have always had them.
constexpr std::size_t kMinimumTextColumn = 15;

// How the usage line writes an option: by its short name where it has one.
std::string UsageWord(const KnownOption& option) {
  std::string word = option.shortName ? std::string{'-', option.shortName} : "--" + std::string(option.name);
  if (option.TakesValue()) word += " " + std::string(option.value);
  return word;
}

std::string UsageLine(const Command& command) {
  std::string line = "Usage: rastik-cli " + std::string(command.name);
  for (std::size_t i = 0; i < command.arguments.size(); ++i) {
    const std::string argument(command.arguments[i]);
    line += i < command.required ? " " + argument : " [" + argument + "]";
  }
  const std::span<const KnownOption> options = command.options;
  for (std::size_t i = 0; i < options.size(); ++i) {
    std::vector<std::string> choice{UsageWord(options[i])};
    const bool required = options[i].required;
    while (options[i].orNext && i + 1 < options.size()) choice.push_back(UsageWord(options[++i]));
    std::string words;
    for (const std::string& word : choice) words += (words.empty() ? "" : required ? "|" : " | ") + word;
    line += required ? " " + words : " [" + words + "]";
  }
  return line + "\n";
}

// "-o, --output FILE", as the table of options names it.
std::string TableName(const KnownOption& option) {
  std::string name = option.shortName ? std::string{'-', option.shortName, ',', ' '} : "";
  name += "--" + std::string(option.name);
  if (option.TakesValue()) name += " " + std::string(option.value);
  return name;
}

std::string OptionTable(std::span<const KnownOption> options) {
  std::size_t widest = 0;
  for (const KnownOption& option : options) widest = std::max(widest, TableName(option).size());
  const std::size_t column = std::max(kMinimumTextColumn, 2 + widest + 2);
  std::string table;
  for (const KnownOption& option : options) {
    std::string line = "  " + TableName(option);
    std::string_view help = option.help;
    for (;;) {
      const std::size_t end = help.find('\n');
      line.resize(column, ' ');
      table += line + std::string(help.substr(0, end)) + "\n";
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      line.clear();
    }
  }
  return table;
}

}  // namespace

std::string CommandHelp(const Command& command) {
  std::vector<KnownOption> options(command.options.begin(), command.options.end());
  options.push_back(kHelpOption);
  return UsageLine(command) + "\n" + std::string(command.about) + "\nOptions:\n" + OptionTable(options);
}

}  // namespace rastik::cli
