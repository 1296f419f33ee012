#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "support/test_machine.h"

namespace wellenfloh::test {

// Puts these objects into the reef table, in order.
inline void SetObjects(const std::vector<WorldObject>& objects) {
  GameState.ObjectCount = static_cast<int16_t>(objects.size());
  for (size_t i = 0; i < objects.size(); ++i)
    GameState.Objects[static_cast<int16_t>(i + 1)] = objects[i];
}

// The kinds of the live objects, in table order.
inline std::string ObjectKinds() {
  std::string kinds;
  for (int16_t n = 1; n <= GameState.ObjectCount; ++n)
    kinds += static_cast<char>(GameState.Objects[n].Kind);
  return kinds;
}

// A machine in the middle of play: plain sprites loaded, each in its own
// colour, the screen all water with water as the fill, and the play record
// as a game starts but with an empty reef and the dragon out of reach.
class PlayMachine : public TestMachine {
 public:
  explicit PlayMachine(HeadlessBackend::Options options = {}) : TestMachine(std::move(options)) {
    LoadPlainSprites(dir);
    SetFillStyle(SolidFill, kWaterColor);
    Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    GameState = GameStateRecord{};
    GameState.PlayerX = 0;
    GameState.PlayerY = 50;
    GameState.Speed = 10;
    GameState.Lives = 3;
    GameState.BossY = 500;
    GameState.Part = 1;
  }

  static uint8_t Color(SpriteId slot) { return PlainSpriteColor(slot); }

  TempDir dir;
};

}  // namespace wellenfloh::test
