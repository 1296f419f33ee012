/*
 * Holds the table of sprite slots with the picture shapes each accepts, and turns a picture into
 * the bytes of a slot's sprite file. A caller finds a slot by file name or walks the whole table,
 * then passes it with a picture to CompileSprite. That checks the shape, encodes the picture and
 * compares the block's size with the slot's. The table is constant, so pointers and spans into it
 * stay valid for the whole run.
 */
#include "sprite_catalog.h"

#include <array>
#include <cctype>

#include "sprite_encode.h"

namespace wellenfloh::spritec {
namespace {

// Shapes by slot. The eel may be 80 x 22 or 88 x 20; our eel is 80 x 22.
// The shark (never drawn) is ours at 288 x 86: 36 plane-row bytes x 86 rows.
constexpr std::array<PictureShape, 1> k01{{{13, 48}}};
// The first number is bytes per plane row, eight pixels to a byte, and the second is rows: 7 bytes
// hold up to 56 pixels, here over 47 rows.
constexpr std::array<PictureShape, 1> k02{{{7, 47}}};
constexpr std::array<PictureShape, 1> k03{{{16, 52}}};
constexpr std::array<PictureShape, 1> k04{{{12, 28}}};
constexpr std::array<PictureShape, 1> k05{{{8, 110}}};
constexpr std::array<PictureShape, 1> k06{{{5, 19}}};
constexpr std::array<PictureShape, 1> k07{{{8, 32}}};
constexpr std::array<PictureShape, 1> k08{{{11, 42}}};
constexpr std::array<PictureShape, 1> k09{{{12, 41}}};
constexpr std::array<PictureShape, 1> k10{{{7, 19}}};
constexpr std::array<PictureShape, 1> k11{{{7, 27}}};
// Both shapes come to the same area, 10 x 22 = 11 x 20 = 220 plane-row bytes.
constexpr std::array<PictureShape, 2> k12{{{10, 22}, {11, 20}}};
constexpr std::array<PictureShape, 1> k13{{{7, 38}}};
constexpr std::array<PictureShape, 1> k14{{{12, 50}}};
constexpr std::array<PictureShape, 1> kDrache{{{29, 160}}};
constexpr std::array<PictureShape, 1> kHai{{{36, 86}}};

constexpr std::array<SpriteSlot, kSpriteCount> kCatalog{{
    {Spr01, k01},
    {Spr02, k02},
    {Spr03, k03},
    {Spr04, k04},
    {Spr05, k05, false, true},
    {Spr06, k06},
    {Spr07, k07},
    {Spr08, k08},
    {Spr09, k09},
    {Spr10, k10},
    {Spr11, k11},
    {Spr12, k12},
    {Spr13, k13},
    {Spr14, k14},
    {SprDrache, kDrache},
    {SprHai, kHai, true},
}};

// Evaluated at compile time, so an entry moved out of place stops the build. It keeps an entry's
// index equal to its slot number.
constexpr bool InLoadingOrder() {
  for (int s = 0; s < kSpriteCount; ++s) {
    if (kCatalog[s].Slot != s) return false;
  }
  return true;
}
static_assert(InLoadingOrder(), "the catalogue lists the slots in loading order");

// Comparing lengths first keeps b[i] in range. The casts matter because toupper is undefined for
// negative char values.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string Describe(const PictureShape& shape) {
  return std::to_string(shape.MinWidth()) + " to " + std::to_string(shape.MaxWidth()) +
         " pixels wide and " + std::to_string(shape.Rows) + " rows high";
}

}  // namespace

// Cuts at the last dot and lower-cases the rest, so ABC.SPR would give abc.xpm. A name without a
// dot is kept whole, as rfind then returns npos.
std::string SpriteSlot::SourceName() const {
  std::string name(FileName().substr(0, FileName().rfind('.')));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + ".xpm";
}

std::span<const SpriteSlot> SpriteCatalog() { return kCatalog; }

// Returns null if no slot has that name.
const SpriteSlot* FindSlotByFileName(std::string_view fileName) {
  for (const SpriteSlot& slot : kCatalog) {
    if (SameNameIgnoringCase(slot.FileName(), fileName)) return &slot;
  }
  return nullptr;
}

// Returns an empty string if the picture fits, otherwise the reason as text for the user.
std::string CheckPictureFitsSlot(const SpriteSlot& slot, int width, int height) {
  if (width < 1 || height < 1) return "the picture is empty";
  // Rounds up to whole bytes: 96 pixels need 12, 97 need 13.
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  for (const PictureShape& shape : slot.Shapes) {
    if (width >= shape.MinWidth() && width <= shape.MaxWidth() && height == shape.Rows) return {};
  }
  // The first shape sets the area. With 12 x 50 = 600, a slot that takes any shape of the same
  // area would also accept 160 x 30 pixels, since 20 x 30 = 600.
  const size_t area =
      static_cast<size_t>(slot.Shapes.front().PlaneRowBytes) * slot.Shapes.front().Rows;
  if (slot.AnyShapeOfSameArea && rowBytes * static_cast<size_t>(height) == area) return {};

  std::string reason = std::string(slot.FileName()) + " needs a picture ";
  if (slot.AnyShapeOfSameArea) {
    reason += "whose plane-row bytes (ceil(width / 8)) times rows make " + std::to_string(area) +
              ", e.g. ";
  }
  for (size_t i = 0; i < slot.Shapes.size(); ++i) {
    if (i > 0) reason += " or ";
    reason += Describe(slot.Shapes[i]);
  }
  reason += "; this one is " + std::to_string(width) + " x " + std::to_string(height);
  return reason;
}

// Throws SpriteError on a misfit, so a returned block has exactly the slot's size.
std::vector<uint8_t> CompileSprite(const SpriteSlot& slot, const IndexedPicture& picture) {
  if (std::string reason = CheckPictureFitsSlot(slot, picture.Width, picture.Height);
      !reason.empty()) {
    throw SpriteError(reason);
  }
  std::vector<uint8_t> block = EncodeImageBlock(picture, !slot.NoSpareBytes);
  // The shape check doesn't look at the encoded length, which also depends on the spare bytes, so
  // the finished block is measured as well.
  if (block.size() != slot.Bytes()) {
    throw SpriteError(std::string(slot.FileName()) + " must be " + std::to_string(slot.Bytes()) +
                      " bytes, the block has " + std::to_string(block.size()));
  }
  return block;
}

}  // namespace wellenfloh::spritec
