// Costs of the graphics library and of the headless machine's virtual time.

#include <benchmark/benchmark.h>

#include <vector>

#include "machines/headless/headless_backend.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/services.h"
#include "timing/frame_pacing.h"

namespace wellenfloh {
namespace {

struct OpenMachine {
  OpenMachine() : machine(backend), scope(machine) {
    int16_t driver = EGA, mode = EGALo;
    InitGraph(driver, mode, "C:\\TURBO");
  }
  HeadlessBackend backend{HeadlessBackend::Options{}};
  Machine machine;
  MachineScope scope;
};

void BM_PutImageDragon(benchmark::State& state) {
  OpenMachine m;
  // The dragon's block: 232 x 160 pixels, 18566 bytes.
  std::vector<uint8_t> dragon(18566, 0x5A);
  dragon[0] = 231;
  dragon[1] = 0;
  dragon[2] = 159;
  dragon[3] = 0;
  const ImageBlock block{dragon.data(), static_cast<uint16_t>(dragon.size())};
  for (auto _ : state) {
    PutImage(400, 40, block, NormalPut);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutImageDragon);

void BM_BarFullScreen(benchmark::State& state) {
  OpenMachine m;
  SetFillStyle(SolidFill, 9);
  for (auto _ : state) {
    Bar(0, 0, 639, 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BarFullScreen);

// One virtual hour of paced frames with nothing to do; the counter gives how
// many times faster than real time the headless machine runs.
void BM_HeadlessHourOfFrames(benchmark::State& state) {
  double virtualSeconds = 0;
  for (auto _ : state) {
    OpenMachine m;
    while (m.backend.NowMicros() < 3600LL * 1000000) {
      StartFrame();
      WaitFrameEnd(3);
    }
    virtualSeconds += m.backend.NowMicros() / 1e6;
  }
  state.counters["x_real_time"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessHourOfFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wellenfloh
