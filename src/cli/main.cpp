// rastik-cli: the core's work from the command line, with no window and no
// display.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  return rastik::cli::RunCli(words, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
