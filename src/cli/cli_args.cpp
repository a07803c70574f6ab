/*
 * Splits a command line into options and plain words, and turns option texts into checked numbers.
 * ParseArgs goes through the words once, left to right, and files each option under its long name,
 * so that both spellings share one entry. The number readers take one text each, test it before
 * converting it, and throw a UsageError that names the option when it does not fit.
 */
#include "cli/cli_args.h"

#include <algorithm>

#include "common/hex_unit.h"

namespace rastik::cli {
namespace {

// The result points into the caller's table and is good only as long as that table is.
const KnownOption* FindLong(std::span<const KnownOption> known, std::string_view name) {
  const auto it = std::find_if(known.begin(), known.end(), [&](const KnownOption& s) { return s.name == name; });
  return it == known.end() ? nullptr : &*it;
}

const KnownOption* FindShort(std::span<const KnownOption> known, char name) {
  const auto it = std::find_if(known.begin(), known.end(), [&](const KnownOption& s) { return s.shortName == name; });
  return it == known.end() ? nullptr : &*it;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

ParsedArgs ParseArgs(std::span<const std::string> words, std::span<const KnownOption> known) {
  ParsedArgs parsed;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // What follows is copied unread, so a file whose name begins with "-" can still be given.
    if (word == "--") {
      parsed.positionals.insert(parsed.positionals.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                words.end());
      break;
    }
    if (word.size() < 2 || word[0] != '-') {
      parsed.positionals.push_back(word);
      continue;
    }

    const KnownOption* option = nullptr;
    std::string written;               // the option as the user wrote it, for messages
    std::optional<std::string> value;  // given in the same word
    if (word.starts_with("--")) {
      // Only the first "=" splits: "--output=a=b" has the value "a=b". "--output=" gives an empty
      // value, which still counts as given.
      const std::size_t equals = word.find('=');
      written = word.substr(0, equals);
      option = FindLong(known, std::string_view(written).substr(2));
      if (equals != std::string::npos) value = word.substr(equals + 1);
    } else {
      written = word.substr(0, 2);
      option = FindShort(known, word[1]);
      // The rest of the word is the value, so short flags cannot be joined: "-hx" is refused as a
      // value given to -h.
      if (word.size() > 2) value = word.substr(2);
    }
    if (!option) throw UsageError("unknown option " + Quoted(written));
    if (!option->TakesValue()) {
      if (value) throw UsageError("option " + Quoted(written) + " takes no value");
      parsed.options[std::string(option->name)] = "";
      continue;
    }
    if (!value) {
      if (i + 1 == words.size()) throw UsageError("option " + Quoted(written) + " needs a value");
      // The next word is taken whatever it looks like, even "--"; moving i keeps the loop from
      // reading it again as an option.
      value = words[++i];
    }
    parsed.options[std::string(option->name)] = *value;
  }
  return parsed;
}

std::int32_t SignedNumber(std::string_view option, std::string_view text) {
  if (!IsSignedNumber(text))
    throw UsageError(std::string(option) + " takes a number (decimal, or hexadecimal after h), not " +
                     Quoted(text));
  return StrToNum(text);
}

std::int32_t UnsignedNumber(std::string_view option, std::string_view text) {
  if (!IsUnsignedNumber(text))
    throw UsageError(std::string(option) + " takes a number of 0 or more (decimal, or hexadecimal after h), not " +
                     Quoted(text));
  return StrToNum(text);
}

Size ParseSize(std::string_view option, std::string_view text) {
  // Made once, ahead of the checks, because a missing "x" and a bad side give the same message.
  const UsageError wrong(std::string(option) + " takes a width and a height of at least 1, as 128x64, not " +
                         Quoted(text));
  const std::size_t by = text.find_first_of("xX");
  if (by == std::string_view::npos) throw wrong;
  const auto side = [&](std::string_view digits) {
    // Unreadable text counts as 0 and so meets the same refusal as a real 0. "128x64" splits at
    // index 3 into "128" and "64".
    const std::int32_t value = IsUnsignedNumber(digits) ? StrToNum(digits) : 0;
    if (value < 1) throw wrong;
    return value;
  };
  return {side(text.substr(0, by)), side(text.substr(by + 1))};
}

std::int32_t ParseDepth(std::string_view option, std::string_view text) {
  const std::int32_t bpp = IsUnsignedNumber(text) ? StrToNum(text) : 0;
  if (bpp != 4 && bpp != 8) throw UsageError(std::string(option) + " takes 4 or 8, not " + Quoted(text));
  return bpp;
}

}  // namespace rastik::cli
