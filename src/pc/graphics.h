#pragma once

#include <cstdint>
#include <string_view>

#include "pc/colors.h"
#include "pc/image_block.h"

namespace wellenfloh {

// The graphics library the game was written against: EGA 640 x 200 in 16
// colours with two display pages. Every call before a successful InitGraph
// ends the program with the library's "not initialized" line and code 1.

constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 200;
constexpr int16_t kPageCount = 2;

enum GraphicsDriver : int16_t { EGA = 3 };
enum GraphicsMode : int16_t { EGALo = 0 };
enum FillPattern : int16_t { SolidFill = 1 };
enum TextFont : int16_t { DefaultFont = 0 };
enum TextDirection : int16_t { HorizDir = 0 };
enum PutMode : int16_t { NormalPut = 0, NotPut = 4 };

// Memory the EGA driver and the library's work buffer take from the heap when
// graphics start, as the real driver file and default buffer did.
constexpr uint16_t kGraphicsDriverBytes = 5554;
constexpr uint16_t kGraphicsWorkBufferBytes = 4096;

void InitGraph(int16_t& driver, int16_t& mode, std::string_view driverPath);
void RestoreCrtMode();

void SetActivePage(int16_t page);
void SetVisualPage(int16_t page);

void SetFillStyle(FillPattern pattern, int16_t color);
void SetColor(int16_t color);
void SetTextStyle(TextFont font, TextDirection direction, int16_t size);

// text is in code page 437.
void OutTextXY(int16_t x, int16_t y, std::string_view text);

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ImageBlock block);
void PutImage(int16_t x, int16_t y, ImageBlock block, PutMode mode);

}  // namespace wellenfloh
