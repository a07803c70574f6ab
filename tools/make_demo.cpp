// Writes the demo files that the README's walkthrough uses: the archive, its
// bookmark list, a palette, a TIM2 picture, a small archive with a TIM2
// file inside, one with two PS2 texture dictionaries inside and one of
// textures without headers. Everything in them is drawn by tools/demo.
#include <cstdio>
#include <exception>

#include "demo/demo_data.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "samples";
  try {
    rastik::demo::WriteDemoFiles(rastik::demo::MakeDemoSet(), folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo: %s\n", e.what());
    return 1;
  }
  std::printf("wrote demo.txd, demo.bml, demo.act, demo.tm2, demo-tim2.txd, demo-ps2.txd and demo-raw.txd in %s\n",
              folder.c_str());
  return 0;
}
