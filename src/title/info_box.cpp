#include "title/info_box.h"

#include <string_view>

#include "core/game_state.h"
#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/services.h"

namespace wellenfloh {
namespace {

constexpr int16_t kBoxLeft = 100, kBoxTop = 75, kBoxRight = 500, kBoxBottom = 175;
constexpr int16_t kBoxColor = Blue;

constexpr auto kHeading = Cp437("WELLENFLOH - Information");
constexpr auto kLine1 = Cp437("Ein spannendes Unterwasserspiel.");
constexpr auto kLine2 = Cp437("Als Fisch ist es Ihre Aufgabe, durch das");
constexpr auto kLine3 = Cp437("gefährliche Korallenriff zu schwimmen !");
constexpr auto kLine4 = Cp437("Achten Sie dabei auf Meeresungeheuer und");
constexpr auto kLine5 = Cp437("vermeiden Sie den Kontakt mit Schlingpflanzen !");
constexpr auto kLine6 = Cp437("Indem Sie Quallen und anderes fressen,");
constexpr auto kLine7 = Cp437("erreichen Sie Punkte ! - Viel Spaß !!!");
constexpr auto kPrompt = Cp437("Taste drücken...");

struct BoxText {
  int16_t X, Y;
  int16_t Color;
  std::string_view Text;
};

// Light red heading, white description, yellow prompt; the longest line ends
// at x 495, inside the box.
constexpr BoxText kInfoTexts[] = {
    {120, 80, LightRed, kHeading}, {120, 90, White, kLine1},  {120, 100, White, kLine2},
    {120, 110, White, kLine3},     {120, 120, White, kLine4}, {120, 130, White, kLine5},
    {120, 140, White, kLine6},     {120, 150, White, kLine7}, {120, 162, Yellow, kPrompt},
};

}  // namespace

void ShowInfoBox() {
  // The box is modal: the tune stops with everything else.
  NoSound();

  const uint16_t saveSize = ImageSize(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  const ImageBlock InfoSaveBlock = Allocate(saveSize);
  GetImage(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, InfoSaveBlock);

  SetFillStyle(SolidFill, kBoxColor);
  Bar(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  SetTextStyle(DefaultFont, HorizDir, 1);
  for (const BoxText& line : kInfoTexts) {
    SetColor(line.Color);
    OutTextXY(line.X, line.Y, line.Text);
  }

  // One character only: the second character of a cursor key stays waiting
  // for the menu.
  GameState.LastKey = ReadKey();

  PutImage(kBoxLeft, kBoxTop, InfoSaveBlock, NormalPut);
  Release(InfoSaveBlock, saveSize);
}

}  // namespace wellenfloh
