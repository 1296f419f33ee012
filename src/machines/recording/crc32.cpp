// The CRC-32 of zip, PNG and zlib, so that any tool can check it. The page
// goes through it at the end of every frame, 128,000 bytes: ISA-L's
// carry-less multiplication takes a page in about 3 microseconds, zlib's
// tables in about 30, a table a byte at a time in 300.

#include "machines/recording/recording_file.h"

#if defined(WELLENFLOH_CRC32_ISAL)
#include <isa-l/crc.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#elif defined(WELLENFLOH_CRC32_ZLIB)
#include <zlib.h>

#include <algorithm>
#else
#include <array>
#endif

namespace wellenfloh {

#if defined(WELLENFLOH_CRC32_ISAL)

namespace {

#if defined(__x86_64__)
__attribute__((target("avx"))) void ClearUpperHalvesWithAvx() { _mm256_zeroupper(); }
#endif

// ISA-L's CRC for AVX-512 leaves the upper halves of the vector registers in
// use (it ends without vzeroupper), and every SSE instruction after it pays
// for that: the sound synth's took 1.6 times as long. Clearing them costs
// nothing.
void ClearUpperHalvesOfVectors() {
#if defined(__x86_64__)
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  if (avx) ClearUpperHalvesWithAvx();
#endif
}

}  // namespace

uint32_t Crc32(const void* bytes, size_t size, uint32_t previous) {
  const uint32_t crc = crc32_gzip_refl(previous, static_cast<const unsigned char*>(bytes), size);
  ClearUpperHalvesOfVectors();
  return crc;
}

#elif defined(WELLENFLOH_CRC32_ZLIB)

uint32_t Crc32(const void* bytes, size_t size, uint32_t previous) {
  uLong crc = previous;
  const auto* p = static_cast<const Bytef*>(bytes);
  // zlib counts in uInt; a page or a file is far below, but stay exact.
  while (size > 0) {
    const auto chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, p, chunk);
    p += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

#else

namespace {

// Table k gives what a byte does to the remainder k bytes further on, so
// that eight bytes are taken at once.
using SlicingTables = std::array<std::array<uint32_t, 256>, 8>;

SlicingTables MakeSlicingTables() {
  SlicingTables tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (size_t k = 1; k < tables.size(); ++k) {
    for (uint32_t n = 0; n < 256; ++n) {
      const uint32_t before = tables[k - 1][n];
      tables[k][n] = tables[0][before & 0xFF] ^ (before >> 8);
    }
  }
  return tables;
}

uint32_t LittleWord(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t Crc32(const void* bytes, size_t size, uint32_t previous) {
  static const SlicingTables t = MakeSlicingTables();
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t c = ~previous;
  for (; size >= 8; p += 8, size -= 8) {
    const uint32_t low = c ^ LittleWord(p);
    const uint32_t high = LittleWord(p + 4);
    c = t[7][low & 0xFF] ^ t[6][low >> 8 & 0xFF] ^ t[5][low >> 16 & 0xFF] ^ t[4][low >> 24] ^
        t[3][high & 0xFF] ^ t[2][high >> 8 & 0xFF] ^ t[1][high >> 16 & 0xFF] ^ t[0][high >> 24];
  }
  for (; size > 0; ++p, --size) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return ~c;
}

#endif

}  // namespace wellenfloh
