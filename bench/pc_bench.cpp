// Costs of the graphics library and of the headless machine's virtual time.

#include <benchmark/benchmark.h>

#include <vector>

#include "machines/headless/headless_backend.h"
#include "machines/shared/picture_scaler.h"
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

// The whole picture scaled into a window WIDTH wide at 4:3, as the window
// draws a frame that changed from top to bottom: at 1280 every column is a
// whole one, at 1000 the columns are blended too.
void BM_ScaleWholePicture(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
  PictureScaler scaler;
  scaler.Resize(width, height);
  Screen::Page page;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) page[y][x] = static_cast<uint8_t>((x / 8 + y / 3) & 15);
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (auto _ : state) {
    scaler.Draw(page, {0, 0, width, height}, reinterpret_cast<uint8_t*>(pixels.data()),
                width * static_cast<int>(sizeof(uint32_t)));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaleWholePicture)->Arg(1280)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
