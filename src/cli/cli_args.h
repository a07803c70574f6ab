#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rastik::cli {

// An option a command takes: --name, or -s where it has a short name. The
// rest says how the command's help shows it: `value` names what it takes
// (none for a flag), `help` is its lines in the table of options, and the
// usage line writes it bare when `required`, in brackets otherwise. An
// option with `orNext` and the one after it are one choice there: "a|b"
// when it must be made, "[a | b]" when it may.
struct KnownOption {
  std::string_view name;
  char shortName = 0;
  std::string_view value = {};
  std::string_view help = {};
  bool required = false;
  bool orNext = false;

  bool TakesValue() const { return !value.empty(); }
};

// The words of a command line, taken apart.
struct ParsedArgs {
  std::vector<std::string> positionals;
  std::map<std::string, std::string, std::less<>> options;  // by long name; "" for a flag

  bool Has(std::string_view name) const { return options.find(name) != options.end(); }
  const std::string* Value(std::string_view name) const {
    const auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
  }
};

// A command line that does not say what to do; the text says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options may stand before, between or after the other words, as
// "--name value", "--name=value", "-s value" or "-svalue"; a value may
// begin with "-" (an offset of -16). "--" ends the options, and "-" alone
// is a word like any other. An option given twice keeps its last value.
// Throws UsageError for an unknown option, a value given to a flag, or a
// missing value.
ParsedArgs ParseArgs(std::span<const std::string> words, std::span<const KnownOption> known);

// Numbers as the Go to dialog reads them: decimal, or hexadecimal after an
// h. A signed one may have a minus sign, as an offset in the dialog may.
// Throws UsageError naming the option for any other text.
std::int32_t SignedNumber(std::string_view option, std::string_view text);
std::int32_t UnsignedNumber(std::string_view option, std::string_view text);

// "WxH" (or "WXH"), each side a number of at least 1.
struct Size {
  std::int32_t width;
  std::int32_t height;
};
Size ParseSize(std::string_view option, std::string_view text);

// 4 or 8.
std::int32_t ParseDepth(std::string_view option, std::string_view text);

}  // namespace rastik::cli
