/*
 * Holds the constant table that pairs each gamepad control with a key or a typed text, and its
 * length.
 */
#include "machines/shared/pad_keys.h"

#include <iterator>

namespace wellenfloh {

const PadKey kPadKeys[] = {
    {PadControl::DpadUp, PcKey::Up, nullptr},
    {PadControl::DpadDown, PcKey::Down, nullptr},
    {PadControl::DpadLeft, PcKey::Left, nullptr},
    {PadControl::DpadRight, PcKey::Right, nullptr},
    {PadControl::StickUp, PcKey::Up, nullptr},
    {PadControl::StickDown, PcKey::Down, nullptr},
    {PadControl::StickLeft, PcKey::Left, nullptr},
    {PadControl::StickRight, PcKey::Right, nullptr},
    {PadControl::A, PcKey::Other, " "},
    {PadControl::Start, PcKey::Enter, nullptr},
    {PadControl::Back, PcKey::Esc, nullptr},
    {PadControl::RightShoulder, PcKey::Other, "+"},
    {PadControl::LeftShoulder, PcKey::Other, "-"},
};
// The header declares the array without a bound, so code that walks it needs this count.
const size_t kPadKeyCount = std::size(kPadKeys);

}  // namespace wellenfloh
