#include "play/level_sequence.h"

#include <string>
#include <string_view>

#include "core/boss_shots.h"
#include "core/game_state.h"
#include "core/keys.h"
#include "core/run_observer.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/services.h"
#include "play/boss_encounter.h"
#include "play/keyboard_shots.h"
#include "play/object_field.h"
#include "play/status_line.h"
#include "timing/background_tune.h"
#include "timing/frame_pacing.h"

namespace wellenfloh {
namespace {

constexpr int16_t kLevelFrames = 500;
constexpr int16_t kLastLevel = 2;

// Messages stand in cyan with a light cyan copy 2 pixels up and left.
constexpr int16_t kMessageSize = 2;
constexpr int16_t kMessageShadow = Cyan;
constexpr int16_t kMessageLight = LightCyan;
constexpr int16_t kLevelMessageX = 130;
constexpr int16_t kGameOverX = 180;
constexpr int16_t kMessageY = 100;

constexpr auto kLevelMessageStart = Cp437("*** Teil ");
constexpr auto kLevelMessageEnd = Cp437(" fertig ***");
constexpr auto kGameOver = Cp437("*** GAME OVER ***");

bool NoFishLeft() { return GameState.Lives <= 0; }

// The scene the title left behind becomes the start of level 1.
void SetUpGame() {
  for (int16_t n = 1; n <= kStartingObjectCount; ++n)
    GameState.Objects[n] = kStartingObjects[n - 1];
  GameState.BossY = 500;
  GameState.ObjectCount = kStartingObjectCount;
  GameState.Ammo = 0;
  GameState.ShotCount = 0;
  GameState.PlayerY = 50;
  GameState.Lives = 3;
  GameState.Score = 0;
  GameState.PlayerX = 0;
  DrawPlayer();
  SetFillStyle(SolidFill, kWaterColor);
  GameState.Speed = 10;
  GameState.Part = 1;
  NoSound();
}

// Ends on Esc, after 500 frames or with the last fish.
void PlayLevel() {
  int16_t frame = 0;
  DrawStatusLine();
  // The water that ended the level before covered the fish.
  if (GameState.Part > 1) DrawPlayer();
  BeginLoop("level");
  do {
    StartFrame();
    frame += 1;
    TuneStep(frame);
    AdvanceObjects();
    HandleInput();
    SpawnObject();
    HandleInput();
    WaitFrameEnd(3);
  } while (GameState.LastKey != kKeyEsc && frame != kLevelFrames && !NoFishLeft());
}

void ShowMessage(int16_t x, std::string_view text) {
  SetTextStyle(DefaultFont, HorizDir, kMessageSize);
  SetColor(kMessageShadow);
  OutTextXY(x, kMessageY, text);
  SetColor(kMessageLight);
  OutTextXY(x - 2, kMessageY - 2, text);
}

// The tune once from its first step; keys wait in the buffer.
void Pause() {
  BeginLoop("pause");
  for (int16_t k = 1; k <= kTuneSteps; ++k) {
    StartFrame();
    TuneStep(k);
    WaitFrameEnd(3);
  }
}

void FinishLevel() {
  std::string message(kLevelMessageStart);
  message += std::to_string(GameState.Part);
  message += std::string_view(kLevelMessageEnd);
  ShowMessage(kLevelMessageX, message);
  Pause();
  Bar(0, 0, kScreenWidth - 1, kScreenHeight);
  GameState.Part += 1;
}

}  // namespace

void PlayGame() {
  BossShotTable boss{};
  const BossShotsNotice notice(boss);
  SetUpGame();
  do {
    PlayLevel();
    if (!NoFishLeft() && GameState.Part == 1) BossFight(boss);
    if (!NoFishLeft()) FinishLevel();
  } while (GameState.Part <= kLastLevel && !NoFishLeft());
  if (NoFishLeft()) {
    ShowMessage(kGameOverX, kGameOver);
    Pause();
  }
  NoSound();
}

}  // namespace wellenfloh
