#pragma once

#include <ostream>
#include <span>
#include <string>

namespace rastik::cli {

// Exit statuses: everything asked was done; something failed (the rest was
// done, or an import was taken back whole); the command line was wrong or an
// input could not be read, and nothing was written.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs rastik-cli with these words (the program's name left out): results
// go to `out`, errors to `err` as "rastik-cli: FILE: message", and progress
// lines to `err` only when `showProgress` (standard error is a terminal).
int RunCli(std::span<const std::string> words, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace rastik::cli
