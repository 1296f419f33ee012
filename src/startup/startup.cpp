/*
 * Runs the whole game inside one call of RunProgram, which resets the shared records and turns a
 * ProgramEnd thrown anywhere below it into an exit code. Main fills SpriteTable before it switches
 * to graphics, so a start-up error is still written on the text screen. The title comes after
 * both, since it draws from that table.
 */
#include "startup/startup.h"

#include "core/game_state.h"
#include "pc/cp437.h"
#include "pc/dos_file.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/services.h"
#include "play/level_sequence.h"
#include "title/title_screen.h"

namespace wellenfloh {
namespace {

constexpr int32_t kMemoryNeeded = 45000;

constexpr auto kBanner = Cp437("KNOPFWERKE Software & CO.");
constexpr auto kCopyright = Cp437("(C) 1991 Knopfwerke. Alle Rechte vorbehalten.");
constexpr auto kNoMemory = Cp437("Fehler: Zu wenig Arbeitsspeicher !!!");
constexpr auto kNoMemoryHint =
    Cp437("Das Spiel benötigt ca. 45K Speicher zusätzlich seiner Programmgröße ...");
constexpr auto kFileMissingStart = Cp437("Fehler: Datei ");
constexpr auto kFileMissingEnd = Cp437(" fehlt !!!");
constexpr auto kCannotRun = Cp437("Spiel kann nicht ausgeführt werden ...");

}  // namespace

SpriteTableRecord SpriteTable{};

void LoadSprite(std::string_view name, uint16_t size, SpriteId slot) {
  DosFile file;
  if (!file.Reset(name)) {
    WriteLine();
    WriteText(kFileMissingStart);
    WriteText(name);
    WriteLine(kFileMissingEnd);
    WriteLine(kCannotRun);
    WriteLine();
    EndProgram(0);
  }
  ImageBlock block = Allocate(size);
  // The run-time leaves a fresh block as it finds it; a short file would leave
  // old bytes in the picture, so the block starts out zero.
  std::fill(block.Bytes, block.Bytes + block.Size, 0);
  SpriteTable.Slots[slot] = block;
  // The division rounds down, so the added record covers the remainder: a size of two and a half
  // records asks for three.
  file.BlockRead(block, static_cast<uint16_t>(size / kRecordBytes + 1));
  file.Close();
}

void StartUp() {
  WriteLine();
  WriteLine(kBanner);
  WriteLine(kCopyright);
  WriteLine();
  if (FreeMemory() < kMemoryNeeded) {
    WriteLine();
    WriteLine(kNoMemory);
    WriteLine(kNoMemoryHint);
    WriteLine();
    EndProgram(0);
  }
  // The slot number also indexes kSpriteFiles, so its entries must stand in SpriteId order.
  for (int16_t slot = Spr01; slot < kSpriteCount; ++slot) {
    LoadSprite(kSpriteFiles[slot].Name, kSpriteFiles[slot].Bytes, static_cast<SpriteId>(slot));
  }
}

void InitGraphics() {
  int16_t driver = EGA;
  int16_t mode = EGALo;
  InitGraph(driver, mode, "C:\\TURBO");
}

void Main() {
  StartUp();
  InitGraphics();
  TitleScreen();
  PlayGame();
  RestoreCrtMode();
  EndProgram(0);
}

int RunProgram(Machine& machine, void (*program)()) {
  // Outlives the try block, so the handler's NoSound still runs within this scope.
  MachineScope scope(machine);
  GameState = GameStateRecord{};
  SpriteTable = SpriteTableRecord{};
  try {
    program();
  } catch (const ProgramEnd& end) {
    // The program may end in mid-tune, and a started tone sounds on until it is stopped.
    NoSound();
    return end.Code;
  }
  return 0;
}

}  // namespace wellenfloh
