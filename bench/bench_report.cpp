// The run report: building its "settings" object from every stored key. Linear in the number
// of keys (100,000 keys once took 24 s when each key searched the ones before it).
#include <benchmark/benchmark.h>

#include <string>

#include "app/report.h"
#include "engine/platform/settings_store.h"

namespace {

void BM_ReportSettings(benchmark::State& state) {
  furrow::SettingsStore store;  // memory only
  for (int i = 0; i < state.range(0); ++i) store.SetInt("key" + std::to_string(i), i);
  for (auto _ : state) {
    auto report = furrow::MakeReport(furrow::RunFacts{}, store);
    benchmark::DoNotOptimize(report);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReportSettings)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
