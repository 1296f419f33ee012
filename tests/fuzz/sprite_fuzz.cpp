// Fuzz target: any bytes as a sprite file.
//
// Input: byte 0 picks the slot (its catalogue name and block size), the rest
// is the file. LoadSprite loads it into a block that ends exactly where the
// heap's arena ends, so that a read past the block leaves the arena's memory
// and the address sanitizer sees it. The block must hold the file's first
// bytes and zeros after a short file. It is then drawn at places on and
// around every clipping edge in both put modes; so are the file's bytes as a
// block of exactly their own length, which then also takes a GetImage of the
// rectangle its header claims.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "pc/heap.h"
#include "pc/image_block.h"
#include "reliability/sprite_drawing.h"
#include "startup/startup.h"
#include "support/test_machine.h"

namespace {

using namespace wellenfloh;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "sprite fuzz: %s\n", what.c_str());
  std::abort();
}

void Draw(ImageBlock block, uint8_t checkedPlace) {
  const std::string fault = test::DrawEverywhere(block, checkedPlace);
  if (!fault.empty()) Finding(fault);
}

struct Fixture {
  test::TempDir dir;
  std::unique_ptr<test::TestMachine> machine = std::make_unique<test::TestMachine>();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const auto slot = static_cast<SpriteId>(size > 0 ? data[0] % kSpriteCount : 0);
  const uint8_t* file = size > 0 ? data + 1 : data;
  const size_t fileSize = size > 0 ? size - 1 : 0;
  const SpriteFile& entry = kSpriteFiles[slot];
  fixture.dir.Write(entry.Name, std::vector<uint8_t>(file, file + fileSize));

  // A fresh arena of exactly the block's size.
  fixture.machine->machine.Memory = Heap(entry.Bytes);
  LoadSprite(entry.Name, entry.Bytes, slot);
  const ImageBlock loaded = SpriteTable[slot];
  if (loaded.Size != entry.Bytes) Finding("the block is not of the catalogue size");
  const size_t taken = std::min<size_t>(fileSize, entry.Bytes);
  if (std::memcmp(loaded.Bytes, file, taken) != 0) Finding("the block differs from the file");
  if (std::any_of(loaded.Bytes + taken, loaded.Bytes + loaded.Size,
                  [](uint8_t b) { return b != 0; })) {
    Finding("the block's rest after a short file is not zero");
  }
  const uint8_t checkedPlace = fileSize > 4 ? file[4] : 0;
  Draw(loaded, checkedPlace);

  // The bytes as a block of their own length, in an allocation of exactly
  // that size.
  const auto rawSize = static_cast<uint16_t>(std::min<size_t>(fileSize, UINT16_MAX));
  std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize]);
  std::memcpy(raw.get(), file, rawSize);
  const ImageBlock block{raw.get(), rawSize};
  Draw(block, checkedPlace);
  if (rawSize >= kImageHeaderBytes) {
    const int32_t right = std::min<int32_t>(raw[0] | raw[1] << 8, INT16_MAX);
    const int32_t bottom = std::min<int32_t>(raw[2] | raw[3] << 8, INT16_MAX);
    GetImage(0, 0, static_cast<int16_t>(right), static_cast<int16_t>(bottom), block);
    PutImage(0, 0, block, NormalPut);
  }
  return 0;
}
