#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace wellenfloh {

// What one upload may cost the board. The largest recording it takes is the
// reader's (kLargestRecording).

// The longest game a replay is let run, in virtual time: a whole game of
// both levels takes a few minutes, one left in the menu for hours proves
// nothing worth the CPU.
inline constexpr int64_t kLongestVerifiedGameMs = 60LL * 60 * 1000;
// The CPU seconds and the memory a replay may take, and how long it may take
// on the clock however busy the machine.
inline constexpr int kVerifyCpuSeconds = 20;
inline constexpr size_t kVerifyMemoryBytes = size_t{512} * 1024 * 1024;
inline constexpr auto kVerifyWallTime = std::chrono::seconds(60);

// Uploads a client may make: a burst of kUploadBurst, then one every
// kUploadEvery.
inline constexpr int kUploadBurst = 10;
inline constexpr auto kUploadEvery = std::chrono::seconds(30);
// The uploads taken at once, each held in memory until it is stored: at
// most this many of the largest recording.
inline constexpr int kUploadsAtOnce = 32;
// When a client refused for it may try again.
inline constexpr auto kBusyRetry = std::chrono::seconds(5);
// How long a client may take to send its whole upload, and to send or read
// any part of a request or an answer.
inline constexpr auto kUploadTime = std::chrono::seconds(30);
inline constexpr auto kSocketTimeout = std::chrono::seconds(10);

// The connections served at once, and the requests one may make before the
// board closes it.
inline constexpr size_t kConnectionThreads = 256;
inline constexpr size_t kKeepAliveRequests = 1000;

// The most runs a page of the list holds.
inline constexpr int64_t kLongestPage = 100;

}  // namespace wellenfloh
