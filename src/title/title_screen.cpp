#include "title/title_screen.h"

#include <string_view>

#include "core/game_state.h"
#include "core/keys.h"
#include "core/sprite_table.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/services.h"
#include "timing/background_tune.h"
#include "timing/frame_pacing.h"
#include "title/info_box.h"
#include "title/start_animation.h"
#include "title/title_layout.h"

namespace wellenfloh {
namespace {

struct Place {
  int16_t X, Y;
};

// The four reef pictures of the lower half; play's first objects stand on
// exactly these places.
constexpr Place kReefPictures[] = {{0, 102}, {60, 102}, {510, 102}, {570, 102}};
constexpr Place kCornerPictures[] = {{0, 0}, {510, 0}};

constexpr auto kTitle = Cp437("WELLENFLOH");
constexpr auto kMaker = Cp437("    Knopfwerke WELLENFLOH");
constexpr auto kCopyright1 = Cp437("(C) 1991 Knopfwerke");
constexpr auto kCopyright2 = Cp437("Alle Rechte vorbehalten.");

constexpr auto kMenuText = Cp437("Spielbeginn    Information    Ende");

enum MenuEntry : int16_t { kStartGame = 1, kInformation = 2, kEnd = 3 };
constexpr int16_t kMenuEntries = 3;

// Each highlight text is drawn from the start of the bar text; its leading
// spaces, which draw nothing, carry the word to where it stands in the bar.
constexpr auto kHighlightStart = Cp437("Spielbeginn");
constexpr auto kHighlightInformation = Cp437("               Information");
constexpr auto kHighlightEnd = Cp437("                              Ende");

struct MenuHighlight {
  int16_t Left, Right;  // over the height of the menu bar
  std::string_view Text;
};

constexpr MenuHighlight kHighlights[kMenuEntries] = {
    {170, 258, kHighlightStart},
    {290, 378, kHighlightInformation},
    {410, 442, kHighlightEnd},
};

constexpr int16_t kMenuSwimmerStep = 3;
constexpr int16_t kSwimmerTurn = 540;  // past this x the swimmer starts again
constexpr int16_t kTitleFrames = 1000;

// Drawn on page 0 while the empty page 1 is shown, so the picture appears at
// once and complete.
void ComposeTitle() {
  SetActivePage(0);
  SetVisualPage(1);

  SetFillStyle(SolidFill, kWaterColor);
  Bar(0, 0, 639, 200);
  for (const Place& p : kReefPictures) PutImage(p.X, p.Y, SpriteTable[Spr05], NormalPut);
  for (const Place& p : kCornerPictures) PutImage(p.X, p.Y, SpriteTable[Spr03], NormalPut);

  SetTextStyle(DefaultFont, HorizDir, 5);
  SetColor(Cyan);
  OutTextXY(112, 12, kTitle);  // the shadow
  SetColor(LightCyan);
  OutTextXY(110, 10, kTitle);

  SetTextStyle(DefaultFont, HorizDir, 1);
  SetFillStyle(SolidFill, Cyan);
  SetColor(LightCyan);
  Bar(kNameBox.Left, kNameBox.Top, kNameBox.Right, kNameBox.Bottom);
  Rectangle(kNameBox.Left, kNameBox.Top, kNameBox.Right, kNameBox.Bottom);
  OutTextXY(175, 115, kMaker);
  OutTextXY(175, 125, kCopyright1);
  OutTextXY(175, 135, kCopyright2);

  SetVisualPage(0);
}

// The swimmer's x lives in PlayerY while the title runs; play sets it afresh.
void MoveMenuSwimmer() {
  int16_t& x = GameState.PlayerY;
  x += kMenuSwimmerStep;
  PutImage(x, kSwimmerY, SpriteTable[Spr01], NormalPut);
  if (x > kSwimmerTurn) {
    SetFillStyle(SolidFill, kWaterColor);
    Bar(x - 2, kSwimmerY, x + 100, 100);
    x = 1;
  }
}

void MoveHighlight(TitleState& title, int16_t step) {
  title.MenuSelection += step;
  if (title.MenuSelection < 1) title.MenuSelection = kMenuEntries;
  if (title.MenuSelection > kMenuEntries) title.MenuSelection = 1;
  DrawMenuBar();
  HighlightMenuItem(title);
  GameState.LastKey = 0;
}

void ChooseMenuEntry(TitleState& title) {
  switch (title.MenuSelection) {
    case kStartGame:
      title.MenuSelection = 0;
      break;
    case kInformation:
      ShowInfoBox();
      break;
    case kEnd:
      NoSound();
      RestoreCrtMode();
      EndProgram(0);
  }
  // Also drops the key that closed the information box.
  GameState.LastKey = 0;
}

// A key nobody acts on stays in LastKey until the next key replaces it.
void ActOnMenuKey(TitleState& title) {
  switch (GameState.LastKey) {
    case kKeyLeft:
      MoveHighlight(title, -1);
      break;
    case kKeyRight:
      MoveHighlight(title, +1);
      break;
    case kKeyEnter:
      ChooseMenuEntry(title);
      break;
  }
}

void RunMenu(TitleState& title) {
  GameState.PlayerY = 1;
  GameState.LastKey = 0;
  title.MenuSelection = kStartGame;
  title.TitleFrame = 1;
  DrawMenuBar();
  HighlightMenuItem(title);

  BeginLoop("menu");
  do {
    StartFrame();
    title.TitleFrame = title.TitleFrame >= kTitleFrames ? 1 : title.TitleFrame + 1;
    TuneStep(title.TitleFrame);
    MoveMenuSwimmer();
    if (KeyPressed()) GameState.LastKey = ReadKey();
    ActOnMenuKey(title);
    WaitFrameEnd(3);
  } while (title.MenuSelection != 0);
}

}  // namespace

void DrawMenuBar() {
  SetFillStyle(SolidFill, kWaterColor);
  Bar(kMenuBar.Left, kMenuBar.Top, kMenuBar.Right, kMenuBar.Bottom);
  SetColor(Magenta);
  OutTextXY(kMenuTextX, kMenuTextY, kMenuText);
}

void HighlightMenuItem(const TitleState& title) {
  SetFillStyle(SolidFill, Magenta);
  SetColor(kWaterColor);
  if (title.MenuSelection < 1 || title.MenuSelection > kMenuEntries) return;
  const MenuHighlight& h = kHighlights[title.MenuSelection - 1];
  Bar(h.Left, kMenuBar.Top, h.Right, kMenuBar.Bottom);
  OutTextXY(kMenuTextX, kMenuTextY, h.Text);
}

void TitleScreen() {
  TitleState title;
  ComposeTitle();
  RunMenu(title);
  PlayStartAnimation(title);
}

}  // namespace wellenfloh
