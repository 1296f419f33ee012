// wellenfloh-spritec INPUT.xpm OUTPUT.SPR: turns one of our XPM pictures into
// the sprite file the game loads.

#include <iostream>
#include <string_view>
#include <vector>

#include "spritec.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return wellenfloh::spritec::RunSpritec(args, std::cerr);
}
