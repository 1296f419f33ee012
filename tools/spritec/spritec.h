#pragma once

// The sprite compiler's command line: wellenfloh-spritec INPUT.xpm OUTPUT.SPR
// The slot is picked by the output file's name (05.SPR, DRACHE.SPR, ...).

#include <ostream>
#include <span>
#include <string_view>

namespace wellenfloh::spritec {

// Runs the compiler on the arguments after the program name. Returns the exit
// code: 0 when the sprite file was written, 1 on any refusal (reported on err;
// the output file is then left untouched).
int RunSpritec(std::span<const std::string_view> args, std::ostream& err);

}  // namespace wellenfloh::spritec
