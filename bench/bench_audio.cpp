// Cost of the game's music: the 20 s loop made whole (what a scene load paid before it was
// made in pieces), its first piece alone (what a scene load pays now), and the whole loop in
// pieces, with the dearest piece (what one frame pays at most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/audio/score.h"
#include "game/platform/sound_bank.h"

using namespace furrow;

namespace {

void BM_MusicWhole(benchmark::State& state) {
  const Score score = SoundBank::MusicScore();
  for (auto _ : state) benchmark::DoNotOptimize(MakeScore(score));
}
BENCHMARK(BM_MusicWhole)->Unit(benchmark::kMillisecond);

void BM_MusicFirstPiece(benchmark::State& state) {
  const Score score = SoundBank::MusicScore();
  std::vector<float> out(score.frames, 0.0f);
  for (auto _ : state) {
    ScorePieces pieces(score);
    benchmark::DoNotOptimize(pieces.MakeNext(out.data()));
  }
}
BENCHMARK(BM_MusicFirstPiece)->Unit(benchmark::kMicrosecond);

void BM_MusicInPieces(benchmark::State& state) {
  const Score score = SoundBank::MusicScore();
  std::vector<float> out(score.frames, 0.0f);
  double dearest = 0.0;
  int64_t count = 0;
  for (auto _ : state) {
    ScorePieces pieces(score);
    for (size_t made = 0; made < out.size(); ++count) {
      const auto start = std::chrono::steady_clock::now();
      made = pieces.MakeNext(out.data());
      dearest = std::max(dearest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.SetItemsProcessed(count);
  state.counters["dearest_piece_us"] = dearest;
}
BENCHMARK(BM_MusicInPieces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
