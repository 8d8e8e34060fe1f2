// Settings store: the cost of one frame's batch of writes followed by the end-of-frame flush,
// which runs on the main thread. Goal: under 1 ms at the 99th percentile.
//
// Each repetition is a single frame, so the statistics over the repetitions (mean, median,
// p99, p99.9, max) are per-frame numbers. The tail above p99 is SQLite's automatic checkpoint
// (every 1000 pages of log), which copies the log into the file and syncs it. The store lives in a temp folder on the same disk as the
// player's data folder would be; set FURROW_BENCH_DIR to measure somewhere else.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"

namespace {

namespace fs = std::filesystem;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // Nearest rank: the smallest value with at least p of the samples at or below it.
  std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::min(v.size(), std::max<std::size_t>(rank, 1)) - 1];
}
double P99(const std::vector<double>& v) { return Percentile(v, 0.99); }
double P999(const std::vector<double>& v) { return Percentile(v, 0.999); }
double Max(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("FURROW_BENCH_DIR");
    m_path = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
             ("furrow-bench-settings-" + std::to_string(::getpid()));
    fs::create_directories(m_path);
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  fs::path m_path;
};

BenchDir& Dir() {
  static BenchDir dir;
  return dir;
}

// One store for all repetitions, so the file grows and checkpoints as it does in play.
furrow::SettingsStore& FrameStore() {
  static furrow::SettingsStore* store = [] {
    auto* s = new furrow::SettingsStore();
    s->Open(Dir().File("frames.db"));
    // A store with some history: the game's keys plus a field of saved tiles.
    for (int i = 0; i < 500; ++i) s->SetString("tile" + std::to_string(i), "{\"state\":1,\"crop\":2}");
    s->Flush();
    return s;
  }();
  return *store;
}

// Each frame measured on its own, with the tail of the distribution reported.
#define FRAME_BENCHMARK(fn)                 \
  BENCHMARK(fn)                             \
      ->Iterations(1)                       \
      ->Repetitions(3000)                   \
      ->ReportAggregatesOnly(true)          \
      ->ComputeStatistics("p99", P99)       \
      ->ComputeStatistics("p99.9", P999)    \
      ->ComputeStatistics("max", Max)       \
      ->Unit(benchmark::kMicrosecond)

// 20 changed keys: counters, toggles and a couple of JSON records, as a busy frame writes.
void BM_FrameWritesThenFlush(benchmark::State& state) {
  furrow::SettingsStore& store = FrameStore();
  static int frame = 0;
  std::vector<std::string> intKeys, floatKeys, stringKeys;
  for (int i = 0; i < 12; ++i) intKeys.push_back("Catagory0ElementLock" + std::to_string(i));
  for (int i = 0; i < 4; ++i) floatKeys.push_back("Toggle" + std::to_string(i));
  for (int i = 0; i < 4; ++i) stringKeys.push_back("tile" + std::to_string(i * 97));
  for (auto _ : state) {
    ++frame;
    for (const auto& k : intKeys) store.SetInt(k, frame);
    for (const auto& k : floatKeys) store.SetFloat(k, static_cast<float>(frame) * 0.5f);
    for (const auto& k : stringKeys)
      store.SetString(k, "{\"state\":" + std::to_string(frame % 5) + ",\"crop\":2,\"frame\":" +
                             std::to_string(frame) + "}");
    if (!store.Flush()) state.SkipWithError("flush failed");
  }
}
FRAME_BENCHMARK(BM_FrameWritesThenFlush);

// A frame that changed one toggle (the common case on a settings screen).
void BM_SingleWriteThenFlush(benchmark::State& state) {
  furrow::SettingsStore& store = FrameStore();
  static int frame = 0;
  for (auto _ : state) {
    store.SetFloat("IsSoundAuio", static_cast<float>(++frame & 1));
    if (!store.Flush()) state.SkipWithError("flush failed");
  }
}
FRAME_BENCHMARK(BM_SingleWriteThenFlush);

// Start-up: opening a store of `range(0)` values and loading them all into the cache.
void BM_OpenStore(benchmark::State& state) {
  const std::string path = Dir().File("open-" + std::to_string(state.range(0)) + ".db");
  {
    furrow::SettingsStore s;
    s.Open(path);
    for (int i = 0; i < state.range(0); ++i) s.SetString("tile" + std::to_string(i), "{\"state\":1,\"crop\":2}");
  }
  for (auto _ : state) {
    furrow::SettingsStore s;
    s.Open(path);
    benchmark::DoNotOptimize(s.HasKey("tile0"));
  }
}
BENCHMARK(BM_OpenStore)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  furrow::Log::SetStderrLevel(furrow::LogLevel::Warning);  // keep the "loaded N values" lines out
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete &FrameStore();  // flush and close before the folder goes
  return 0;
}
