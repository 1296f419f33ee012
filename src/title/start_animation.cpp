#include "title/start_animation.h"

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/services.h"
#include "timing/background_tune.h"
#include "timing/frame_pacing.h"
#include "title/title_layout.h"

namespace wellenfloh {
namespace {

constexpr auto kStartText = Cp437("START TEIL 1");

constexpr int16_t kDartStep = 5;
constexpr int16_t kSwimmerGone = 540;
constexpr int16_t kDotsPerFrame = 20;

// The name box with the two rows above it: sinking two rows a frame, the
// copy paints over the rows the box leaves behind.
constexpr ScreenBox kStartBox = {kNameBox.Left, kNameBox.Top - 2, kNameBox.Right, kNameBox.Bottom};

void AnnounceLevel() {
  SetFillStyle(SolidFill, Cyan);
  // Inside the outline, which stays.
  Bar(kNameBox.Left + 1, kNameBox.Top + 1, kNameBox.Right - 1, kNameBox.Bottom - 1);
  SetColor(LightCyan);
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(210, 120, kStartText);
  SetFillStyle(SolidFill, kWaterColor);
  Bar(kMenuBar.Left, kMenuBar.Top, kMenuBar.Right, kMenuBar.Bottom);
}

// Water-coloured dots eat into the lettering. The generator is seeded from
// the time of day in every frame, before its dots.
void CrumbleLettering() {
  Randomize();
  for (int16_t dot = 0; dot < kDotsPerFrame; ++dot) {
    const int16_t rx = Random(400);
    const int16_t ry = Random(40);
    Bar(110 + rx, 10 + ry, 113 + rx, 12 + ry);
  }
}

void DartOff(TitleState& title) {
  int16_t& x = GameState.PlayerY;
  BeginLoop("start-dots");
  do {
    StartFrame();
    ++title.MenuSelection;
    TuneStep(title.MenuSelection);
    CrumbleLettering();
    x += kDartStep;
    PutImage(x, kSwimmerY, SpriteTable[Spr01], NormalPut);
    WaitFrameEnd(3);
  } while (x <= kSwimmerGone);
  Bar(x - 5, kSwimmerY, x + 100, 100);
  Bar(110, 10, 510, 50);
}

// A water-coloured stroke one column left of where the left picture stood
// at step c, tidying the edge its diagonal trail would leave.
void DrawGlideStroke(int16_t c) { Line(2 * c - 1, c + 30, 2 * c - 1, c + 40); }

void GlideDiagonally(TitleState& title) {
  int16_t c = 0;
  title.MenuSelection = 1;
  SetColor(kWaterColor);
  BeginLoop("start-glide");
  do {
    StartFrame();
    ++title.MenuSelection;
    TuneStep(title.MenuSelection);
    DrawGlideStroke(c);
    c += 2;
    PutImage(2 * c, c, SpriteTable[Spr03], NormalPut);
    PutImage(510 - 2 * c, c, SpriteTable[Spr03], NormalPut);
    WaitFrameEnd(3);
  } while (c != 58);
  DrawGlideStroke(c);
}

void GlideTogether() {
  BeginLoop("start-join");
  for (int16_t c = 1; c <= 14; ++c) {
    StartFrame();
    TuneStep(c);
    PutImage(116 + 3 * c, 58, SpriteTable[Spr03], NormalPut);
    PutImage(394 - 3 * c, 58, SpriteTable[Spr03], NormalPut);
    WaitFrameEnd(3);
  }
}

// The right picture sinks at x 348, 4 pixels left of where it arrived. Play
// takes both pictures over as scenery: its first two "O" objects start
// 7 pixels right of where they come to rest.
void SinkWithTheBox() {
  const ScreenBox& box = kStartBox;
  const ImageBlock StartBoxBlock = Allocate(ImageSize(box.Left, box.Top, box.Right, box.Bottom));
  GetImage(box.Left, box.Top, box.Right, box.Bottom, StartBoxBlock);
  BeginLoop("start-sink");
  for (int16_t c = 29; c <= 75; ++c) {
    StartFrame();
    TuneStep(c - 29);
    PutImage(158, 2 * c, SpriteTable[Spr03], NormalPut);
    PutImage(348, 2 * c, SpriteTable[Spr03], NormalPut);
    PutImage(box.Left, 2 * c + 52, StartBoxBlock, NormalPut);
    WaitFrameEnd(3);
  }
  Release(StartBoxBlock, ImageSize(box.Left, box.Top, box.Right, box.Bottom));
}

}  // namespace

void PlayStartAnimation(TitleState& title) {
  AnnounceLevel();
  DartOff(title);
  GlideDiagonally(title);
  GlideTogether();
  SinkWithTheBox();
}

}  // namespace wellenfloh
