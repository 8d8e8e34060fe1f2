// A physics step of the tractor with the disk cultivator working, over a field of 2,000 tile
// triggers and over bare ground; the field's step should cost at most 1.5 times the bare one.
// The ratio comes out of one run as the counter "field_over_bare".
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/game/fieldwork/disk_rig.h"

using namespace furrow;

namespace {
// Seconds per frame (one fixed step) while the rig drives a wide circle.
double StepSeconds(test::DiskRig& rig, int frames) {
  rig.vc->set_throttleInput(0.7f);
  rig.vc->set_steerInput(0.15f);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) rig.engine.Frame(0.02f);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}
}  // namespace

static void BM_DiskCultivatorStep(benchmark::State& state) {
  test::DiskRig rig(state.range(0) ? 50 : 0, state.range(0) ? 40 : 0);
  rig.vc->set_throttleInput(0.7f);
  rig.vc->set_steerInput(0.15f);
  for (auto _ : state) rig.engine.Frame(0.02f);
}
BENCHMARK(BM_DiskCultivatorStep)->Arg(0)->Arg(1)->ArgName("field");

// Both rigs in one run, interleaved in rounds so a busy machine weighs on both alike.
static void BM_FieldOverBareGround(benchmark::State& state) {
  test::DiskRig bare;
  test::DiskRig field(50, 40);
  double bareTime = 0, fieldTime = 0;
  for (auto _ : state) {
    bareTime += StepSeconds(bare, 200);
    fieldTime += StepSeconds(field, 200);
  }
  state.counters["field_over_bare"] = fieldTime / bareTime;
  state.counters["bare_us"] = bareTime / static_cast<double>(state.iterations()) * 1e6;
  state.counters["field_us"] = fieldTime / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_FieldOverBareGround)->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
