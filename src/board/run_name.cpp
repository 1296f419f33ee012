/*
 * Decides whether typed text can stand as a run's name, and gives it back normalised. RunName
 * turns away overlong input, has Utf16Of check and convert the UTF-8, normalises, and only then
 * tests length, categories and ends, so the rules hold for exactly the text returned. A failure at
 * any step gives nothing, without saying which.
 */
#include "board/run_name.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <vector>

namespace wellenfloh {
namespace {

constexpr uint32_t kAllowed =
    U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_ZS_MASK;

// typed as UTF-16, or nothing if it is no well-formed UTF-8.
std::optional<icu::UnicodeString> Utf16Of(const std::string& typed) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, typed.data(), static_cast<int32_t>(typed.size()), &status);
  // The first call only measures: without a buffer it reports an overflow and the length needed,
  // so that one error is expected.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::vector<UChar> units(static_cast<size_t>(length) + 1);
  // ICU functions return at once if status already holds a failure, so the overflow has to be
  // cleared.
  status = U_ZERO_ERROR;
  u_strFromUTF8(units.data(), length + 1, nullptr, typed.data(), static_cast<int32_t>(typed.size()),
                &status);
  if (U_FAILURE(status)) return std::nullopt;
  return icu::UnicodeString(units.data(), length);
}

}  // namespace

std::optional<std::string> RunName(const std::string& typed) {
  // Longer than any name in any form: not worth normalising.
  if (typed.size() > 4 * 4 * kLongestRunName) return std::nullopt;
  const std::optional<icu::UnicodeString> text = Utf16Of(typed);
  if (!text) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  const icu::UnicodeString name = nfc->normalize(*text, status);
  if (U_FAILURE(status)) return std::nullopt;
  // Counted after NFC: an e followed by U+0301 is one code point here, not two.
  const int32_t points = name.countChar32();
  if (points < 1 || points > kLongestRunName) return std::nullopt;
  for (int32_t i = 0; i < name.length(); i = name.moveIndex32(i, 1)) {
    if ((U_GET_GC_MASK(name.char32At(i)) & kAllowed) == 0) return std::nullopt;
  }
  const auto isSpace = [](UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_ZS_MASK) != 0; };
  // Stepping back by a code point, not a unit, keeps a surrogate pair at the end whole.
  if (isSpace(name.char32At(0)) || isSpace(name.char32At(name.moveIndex32(name.length(), -1)))) {
    return std::nullopt;
  }
  std::string utf8;
  name.toUTF8String(utf8);
  return utf8;
}

}  // namespace wellenfloh
