// A game killed at any moment (kill -9, a phone reclaiming memory, a dying battery) loses
// nothing it was told was saved, and never leaves a file that needs setting aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/platform/settings_store.h"
#include "tests/platform/test_support.h"

namespace furrow {
namespace {

// What frame `f` of the writer stores: a counter, cash that follows it, a record whose size
// changes, and a key that comes and goes.
void WriteFrame(SettingsStore& s, int f) {
  s.SetInt("frame", f);
  s.SetInt("TotalCash", f * 10);
  s.SetString("Tiles", std::string(static_cast<size_t>(100 + (f * 37) % 3000), static_cast<char>('a' + f % 26)));
  if (f % 3 == 0) s.DeleteKey("odd");
  else s.SetFloat("odd", static_cast<float>(f) * 0.5f);
}

// Plays from the stored frame on, writing and flushing every frame and telling the parent
// each frame that was acknowledged; runs until it is killed.
[[noreturn]] void Writer(const std::string& path, int out) {
  SettingsStore s;
  if (!s.Open(path)) _exit(3);
  for (int f = s.GetInt("frame") + 1;; ++f) {
    WriteFrame(s, f);
    if (!s.Flush()) _exit(4);
    if (write(out, &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(5);
  }
}

TEST(SettingsStoreKills, AHundredKillsDuringPlayLoseNoAcknowledgedWrite) {
  testing::TempDir dir;
  std::string path = dir.File("settings.db");
  std::mt19937 rng(20261223);
  int acknowledged = 0, corrupt = 0, lost = 0;
  for (int kill = 0; kill < 100; ++kill) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Writer(path, fds[1]);
    }
    close(fds[1]);
    // Let it write a few frames, then kill it at a random moment, mid-flush as likely as not.
    int frames = static_cast<int>(rng() % 20);
    for (int i = 0, f = 0; i < frames && read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f); ++i)
      acknowledged = f;
    usleep(rng() % 3000);
    ::kill(pid, SIGKILL);
    for (int f = 0; read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);) acknowledged = f;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);

    SettingsStore s;
    ASSERT_TRUE(s.Open(path));
    if (!s.Condition().setAsideAs.empty()) ++corrupt;
    int f = s.GetInt("frame");
    if (f < acknowledged) ++lost;
    // A frame's writes land together or not at all.
    SettingsStore expected;
    WriteFrame(expected, f);
    EXPECT_EQ(s.GetInt("TotalCash"), expected.GetInt("TotalCash")) << "frame " << f;
    EXPECT_EQ(s.GetString("Tiles"), expected.GetString("Tiles")) << "frame " << f;
    EXPECT_EQ(s.HasKey("odd"), f > 0 && expected.HasKey("odd")) << "frame " << f;
    acknowledged = f;
  }
  EXPECT_EQ(corrupt, 0);
  EXPECT_EQ(lost, 0);
  EXPECT_GT(acknowledged, 100) << "the writers got to write";
}

}  // namespace
}  // namespace furrow
