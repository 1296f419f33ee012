#pragma once

#include <string>

namespace wellenfloh {

// The loudness the player sets on the machine, in percent and steps of 10,
// and mute. Percent follows the ear: the wave's height grows with its cube,
// as desktop volume controls do, so that every step sounds alike; 50 % is a
// square wave at a ninth of full scale, comfortable in headphones, where
// the PC speaker's full swing would be harsh.
struct Loudness {
  static constexpr int kStep = 10, kDefaultPercent = 50;

  int Percent = kDefaultPercent;
  bool Muted = false;

  // Louder and Softer change the percent by a step within 0 to 100, and end
  // the mute.
  void Louder();
  void Softer();
  void ToggleMute() { Muted = !Muted; }

  // The wave's height, of full scale: 0 when muted.
  float Level() const;
  // The machine's note of it: "Lautstärke 50 %" or "Ton aus".
  std::string Mark() const;
};

}  // namespace wellenfloh
