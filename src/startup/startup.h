#pragma once

#include <cstdint>
#include <string_view>

#include "core/sprite_table.h"

namespace wellenfloh {

// The program: banner, memory check, sprites, graphics, title, game.
void Main();

void StartUp();
void LoadSprite(std::string_view name, uint16_t size, SpriteId slot);
void InitGraphics();

// Runs program (the whole game unless told otherwise) on machine, from a
// fresh play record, and returns its exit code.
class Backend;
struct Machine;
int RunProgram(Machine& machine, void (*program)() = Main);

}  // namespace wellenfloh
