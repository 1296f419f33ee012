/*
 * Paints the fish and the score band straight from GameState; nothing here notices changes, so
 * callers redraw after altering position, score, lives or speed.
 */
#include "play/status_line.h"

#include <cstdio>

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/colors.h"
#include "pc/graphics.h"

namespace wellenfloh {

namespace {

constexpr int16_t kStatusBandColor = Blue;
constexpr int16_t kStatusTextColor = LightMagenta;
constexpr int16_t kStatusBandBottom = 8;

}  // namespace

void DrawPlayer() { PutImage(GameState.PlayerX, GameState.PlayerY, SpriteTable[Spr01], NormalPut); }

void DrawStatusLine() {
  SetFillStyle(SolidFill, kStatusBandColor);
  Bar(0, 0, kScreenWidth - 1, kStatusBandBottom);
  // Bar wipes elsewhere use whatever fill is current, so without this they would paint in the
  // band's blue.
  SetFillStyle(SolidFill, kWaterColor);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(kStatusTextColor);
  // Six characters hold every 16-bit value, minus sign included.
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, " Punkte:%6d  Fische:%6d  Geschwindigkeit:%6d",
                    GameState.Score, GameState.Lives, GameState.Speed);
  // From row 1, the 8-pixel font ends on row 8, the band's last.
  OutTextXY(1, 1, {text, static_cast<size_t>(length)});
}

}  // namespace wellenfloh
