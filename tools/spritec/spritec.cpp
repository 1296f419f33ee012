/*
 * Turns one XPM picture into one sprite file. The output name picks the slot before anything is
 * read; the text is then parsed, compiled for that slot and written through a temporary file. The
 * helpers report trouble by throwing SpriteError, which RunSpritec turns into a message and exit
 * code 1.
 */
#include "spritec.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "sprite_catalog.h"
#include "xpm.h"

namespace wellenfloh::spritec {
namespace {

// Binary mode passes carriage returns through; Xpm2Lines drops them later. An empty file gives an
// empty string, which ParseXpm refuses.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SpriteError("cannot open " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw SpriteError("cannot read " + path.string());
  return text.str();
}

void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Written beside the target first, so that a failed write leaves no
  // half-made sprite file under the real name.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check has to follow it. A failed open or write shows up
    // in the same check.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw SpriteError("cannot write " + path.string());
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    throw SpriteError("cannot write " + path.string());
  }
}

}  // namespace

int RunSpritec(std::span<const std::string_view> args, std::ostream& err) {
  constexpr const char* kName = "wellenfloh-spritec";
  if (args.size() != 2) {
    err << "usage: " << kName << " INPUT.xpm OUTPUT.SPR\n"
        << "  OUTPUT's file name picks the sprite: 01.SPR to 14.SPR, DRACHE.SPR or HAI.SPR\n";
    return 1;
  }
  const std::filesystem::path input{std::string(args[0])};
  const std::filesystem::path output{std::string(args[1])};
  const SpriteSlot* slot = FindSlotByFileName(output.filename().string());
  if (slot == nullptr) {
    err << kName << ": " << output.string() << ": not one of the game's sprite files "
        << "(01.SPR to 14.SPR, DRACHE.SPR, HAI.SPR)\n";
    return 1;
  }
  try {
    const IndexedPicture picture = ReadXpmPicture(ReadWholeFile(input));
    // CompileSprite finishes before WriteWholeFile starts, so a refused picture leaves the disk as
    // it was.
    WriteWholeFile(output, CompileSprite(*slot, picture));
  } catch (const SpriteError& e) {
    err << kName << ": " << input.string() << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace wellenfloh::spritec
