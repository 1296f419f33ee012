#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machines/shared/speaker_change.h"

namespace wellenfloh {

// The header of a 16-bit mono PCM WAV file of sampleCount samples. Up to the
// 4 GiB a RIFF file can say it holds, a plain WAV; past that, RF64, whose
// ds64 chunk carries the 64-bit sizes.
std::string WavHeader(uint64_t sampleCount, int sampleRate);

// The longest run a WAV file is written of: a day, some 8 GB of sound. A
// replay whose recording waits for weeks would fill any disk.
inline constexpr int64_t kLongestWavMicros = 24LL * 3600 * 1000000;

// The speaker log of a run, up to endMicros, as a 48 kHz WAV file, streamed
// to the file as it is rendered; false, with the reason in error, if the file
// cannot be written: the run is longer than kLongestWavMicros, it would not
// fit on the disk, or the writing failed (the part written is removed).
bool WriteSpeakerWav(const std::string& path, const std::vector<SpeakerChange>& log,
                     int64_t endMicros, std::string& error);

}  // namespace wellenfloh
