// Content fuzz: mutates the real scenes and templates and runs the game headless on each
// mutation for a few frames. Every run must end in a clean refusal (status 1 with a message)
// or a running game (status 0); a signal, a sanitizer report or a hang is a failure.
//
//   fuzz_content --game build/furrow --content content [--seed N] [--runs N] [--frames N]
//                [--timeout SECONDS] [--jobs N] [--keep DIR] [--only RUN]
//
// Run i of seed s always makes the same mutation, so `--seed s --only i` repeats a failure;
// with --keep the mutated file, the game's output and the command are kept for each failure.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Defaults hold for every flag that is not given. An empty `keep` turns off saving failures, and a
// negative `only` means every run index is taken.
struct Options {
  std::string game, content, keep;
  unsigned long long seed = 1;
  int runs = 300, frames = 8, jobs = 2, only = -1;
  double timeout = 60;
};

// Reads in binary so the bytes come back unchanged, which restoring a content file relies on. A
// file that can't be opened yields an empty string, not an error.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// The place of a value inside a document, as a list of keys and indices.
struct Step {
  std::string key;
  int index = -1;  // >= 0: an array element
};
using Path = std::vector<Step>;

// Walks the document parent first and records a path for every value, containers as well as
// leaves. `at` is one shared path that is pushed and popped around each child, so it leaves as it
// came in. For {"a":[5]} the result is three paths: the empty one for the root, a, and a[0].
void Collect(const Json& j, Path& at, std::vector<Path>& out) {
  out.push_back(at);
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      at.push_back({it.key(), -1});
      Collect(it.value(), at, out);
      at.pop_back();
    }
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i) {
      at.push_back({"", static_cast<int>(i)});
      Collect(j[i], at, out);
      at.pop_back();
    }
  }
}

// The path must have been collected from this document in its present shape. On a mutable value,
// operator[] creates a missing key or array slot instead of failing, so a stale path would quietly
// add nulls.
Json& At(Json& root, const Path& p) {
  Json* j = &root;
  for (const Step& s : p) j = s.index >= 0 ? &(*j)[static_cast<size_t>(s.index)] : &(*j)[s.key];
  return *j;
}

// Gives forms such as items[3].x: a dot goes before a key only when something precedes it, and an
// index never gets one.
std::string PathText(const Path& p) {
  std::string out;
  for (const Step& s : p) {
    if (s.index >= 0) {
      out += '[';
      out += std::to_string(s.index);
      out += ']';
    } else {
      if (!out.empty()) out += '.';
      out += s.key;
    }
  }
  return out.empty() ? "(the whole file)" : out;
}

// A marker the text-level mutations replace after the document is written.
const char* const Marker = "\x01fuzz-splice\x01";

// Nested text too deep to build as a value (the writer would recurse as deep as it goes).
std::string DeepText(std::mt19937_64& rng, std::string& what) {
  static const int depths[] = {65, 300, 5000, 80000};
  int depth = depths[rng() % 4];
  std::string open, close;
  switch (rng() % 3) {
    case 0:
      what = "an array nested " + std::to_string(depth) + " deep";
      open = "[";
      close = "]";
      break;
    case 1:
      what = "an object nested " + std::to_string(depth) + " deep";
      open = "{\"a\":";
      close = "}";
      break;
    default:
      what = "a chain of " + std::to_string(depth) + " children";
      open = "{\"children\":[";
      close = "]}";
      break;
  }
  std::string text;
  // The extra 2 is room for the longest innermost value, "{}". A chain of 65 children takes 65 *
  // (13 + 2) + 2 = 977 bytes.
  text.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + 2);
  for (int i = 0; i < depth; ++i) text += open;
  // The children chain ends in an empty object so that its last child is an object like the
  // others; the two plain nestings end in the number 1.
  text += close == "]}" ? "{}" : "1";
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// Applies one mutation somewhere in `doc`; returns what it did. `splice` receives text for the
// marker when the mutation is made at the text level.
std::string Mutate(Json& doc, std::mt19937_64& rng, std::string& splice) {
  // Paths are collected afresh on each call because an earlier mutation may have removed or
  // reshaped what they pointed to. The root is in the list too, so the whole document can be the
  // target, and `paths` is never empty.
  std::vector<Path> paths;
  Path at;
  Collect(doc, at, paths);
  const Path& p = paths[rng() % paths.size()];
  Json& v = At(doc, p);
  // Taken before any change, since the description must name the place as it was when it was
  // picked.
  std::string where = PathText(p);
  static const double numbers[] = {0, -1, -1e9, 1e9, 1e30, -1e30, 1e300, 2147483648.0, -2147483649.0, 1e-30, 65536, 0.5};
  switch (rng() % 10) {
    case 0:
    case 1: {
      double n = numbers[rng() % (sizeof numbers / sizeof numbers[0])];
      v = n;
      return where + " = " + Json(n).dump();
    }
    case 2:
      v = nullptr;
      return where + " = null";
    case 3: {
      static const Json others[] = {"", "?", Json::array(), Json::object(), true, 7, "../../../../etc/passwd"};
      const Json& o = others[rng() % (sizeof others / sizeof others[0])];
      v = o;
      return where + " = " + o.dump();
    }
    case 4: {
      // The root has an empty path and so no parent to erase it from; the run goes on with the
      // document as it is.
      if (p.empty()) return "nothing (the root stays)";
      Json& parent = At(doc, Path(p.begin(), p.end() - 1));
      if (p.back().index >= 0) parent.erase(static_cast<size_t>(p.back().index));
      else parent.erase(p.back().key);
      return where + " removed";
    }
    case 5:
      if (v.is_array()) v = Json::array();
      else if (v.is_object()) v = Json::object();
      else v = Json::array();
      return where + " emptied";
    case 6: {
      // A scalar, an object or an empty array has no element to repeat, so it is wrapped instead:
      // 7 becomes [7,7].
      if (!v.is_array() || v.empty()) {
        v = Json::array({v, v});
        return where + " made a pair";
      }
      int copies = 1 + static_cast<int>(rng() % 50);
      // A copy, not a reference: push_back may move the array's storage, and a reference into it
      // would dangle on the next pass of the loop.
      Json element = v[rng() % v.size()];
      for (int i = 0; i < copies; ++i) v.push_back(element);
      return where + ": an element copied " + std::to_string(copies) + " times";
    }
    case 7: {
      std::string what;
      splice = DeepText(rng, what);
      // The marker stands in for the deep text until the document has been dumped. A non-empty
      // `splice` also tells the caller to stop mutating, so no later mutation can remove or
      // duplicate the marker.
      v = Marker;
      return where + " = " + what;
    }
    case 8: {
      const Path& q = paths[rng() % paths.size()];
      // The source is copied out before the target is assigned, because either may lie inside the
      // other. With the root as source and a.b as target, a.b receives a full copy of the old
      // document, which is deeper but still finite.
      Json copy = At(doc, q);
      Json& target = At(doc, p);
      target = std::move(copy);
      return where + " = the value of " + PathText(q);
    }
    default:
      // The result is stored as a double even if the number was an integer: 12 turns into -12.0 or
      // 1200000.0.
      if (v.is_number()) {
        double n = v.get<double>() * (rng() % 2 ? -1.0 : 1e5);
        v = n;
        return where + " scaled to " + Json(n).dump();
      }
      v = std::string(10000, 'x');
      return where + " = a 10,000-character string";
  }
}

// The order matters: main uses these values as indices into its array of four counts and prints
// the counts by position.
enum class Verdict { Running, Refused, Crashed, Hung };

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::Running: return "running";
    case Verdict::Refused: return "refused";
    case Verdict::Crashed: return "CRASHED";
    case Verdict::Hung: return "HUNG";
  }
  return "?";
}

struct Result {
  int run = 0;
  std::string file, mutation, command;
  Verdict verdict = Verdict::Running;
  std::string detail;
};

// Runs the game with `args` in `env`; its output goes to `log`.
Verdict RunGame(const Options& o, const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::string& log, std::string& detail) {
  // Everything the child needs is made before the fork: the workers are threads, and a
  // child of a threaded program may only make plain system calls.
  std::vector<char*> argv, envp;
  argv.push_back(const_cast<char*>(o.game.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    // The child leads its own process group, so that a timeout can kill it together with any
    // processes it started.
    setpgid(0, 0);
    execve(o.game.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. Status 127 is neither 0 nor 1, so a game that can't be
    // started is reported as a crash with that status. _exit skips the exit handlers and stream
    // buffers inherited from the parent.
    _exit(127);
  }
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    // WNOHANG makes the wait return at once, which leaves room for the clock check; the 5 ms sleep
    // below keeps the loop from spinning.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > o.timeout) {
      kill(-pid, SIGKILL);
      // The group kill finds nothing if the child has not yet reached setpgid, so the child is
      // also killed by its own id. The blocking waitpid after it reaps the process, so no zombie
      // is left.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      detail = "no end after " + std::to_string(static_cast<int>(o.timeout)) + " s";
      return Verdict::Hung;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The log is searched before the status is looked at, because an undefined-behaviour report by
  // default lets the program carry on and it may still exit with 0.
  std::string out = ReadText(log);
  if (out.find("AddressSanitizer") != std::string::npos || out.find("runtime error:") != std::string::npos ||
      out.find("LeakSanitizer") != std::string::npos) {
    detail = "a sanitizer report";
    return Verdict::Crashed;
  }
  if (WIFSIGNALED(status)) {
    detail = std::string("signal ") + strsignal(WTERMSIG(status));
    return Verdict::Crashed;
  }
  int code = WEXITSTATUS(status);
  if (code == 0) return Verdict::Running;
  // Status 1 alone is not enough for a refusal: the log must also contain the game's "furrow: "
  // prefix, otherwise the run counts as a crash.
  if (code == 1 && out.find("furrow: ") != std::string::npos) return Verdict::Refused;
  detail = "exit status " + std::to_string(code) + (code == 1 ? " without a message" : "");
  return Verdict::Crashed;
}

// Returns false on an unknown flag, a bad number or a missing --game or --content. A flag with no
// value reads as an empty string, which makes the number parsers throw into the catch below.
bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    try {
      if (a == "--game") o.game = next();
      else if (a == "--content") o.content = next();
      else if (a == "--keep") o.keep = next();
      else if (a == "--seed") o.seed = std::stoull(next());
      else if (a == "--runs") o.runs = std::stoi(next());
      else if (a == "--frames") o.frames = std::stoi(next());
      else if (a == "--jobs") o.jobs = std::max(1, std::stoi(next()));
      else if (a == "--only") o.only = std::stoi(next());
      else if (a == "--timeout") o.timeout = std::stod(next());
      else return false;
    } catch (...) {
      return false;
    }
  }
  return !o.game.empty() && !o.content.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::cerr << "usage: fuzz_content --game BIN --content DIR [--seed N] [--runs N] [--frames N] [--timeout S] "
                 "[--jobs N] [--keep DIR] [--only RUN]\n";
    return 2;
  }
  // A non-empty environment value wins over the command line, as it is applied after the flags are
  // parsed.
  if (const char* s = std::getenv("FURROW_FUZZ_SEED"); s && *s) o.seed = std::stoull(s);
  if (const char* s = std::getenv("FURROW_FUZZ_RUNS"); s && *s) o.runs = std::stoi(s);

  std::vector<fs::path> files;
  for (const char* sub : {"scenes", "templates"})
    for (auto& e : fs::recursive_directory_iterator(fs::path(o.content) / sub))
      if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(fs::relative(e.path(), o.content));
  // Directory iteration has no fixed order, and runs pick files and scenes by random index.
  // Sorting both lists is what lets a seed and run number select the same ones again.
  std::sort(files.begin(), files.end());
  std::vector<std::string> scenes;
  for (auto& e : fs::directory_iterator(fs::path(o.content) / "scenes")) scenes.push_back(e.path().stem().string());
  std::sort(scenes.begin(), scenes.end());
  if (files.empty() || scenes.empty()) {
    std::cerr << "fuzz_content: no scenes or templates under " << o.content << "\n";
    return 2;
  }

  const char* tmp = std::getenv("FURROW_TEST_TMP");
  // The process id in the name keeps fuzzers that run side by side out of each other's trees.
  fs::path scratch = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().string()) /
                     ("furrow-fuzz-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  std::vector<std::string> baseEnv;
  // Inherited values of these are dropped so that no name appears twice in the child's
  // environment. The content path is added per run, and the data directory is passed as an
  // argument instead.
  const std::vector<std::string> ours = {"SDL_AUDIODRIVER", "SDL_VIDEODRIVER", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                                         "FURROW_CONTENT", "FURROW_DATA_DIR"};
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (std::find(ours.begin(), ours.end(), name) == ours.end()) baseEnv.push_back(entry);
  }
  baseEnv.push_back("SDL_AUDIODRIVER=dummy");
  baseEnv.push_back("SDL_VIDEODRIVER=dummy");
  // A sanitizer report must not look like a refusal: it gets its own status.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* old = std::getenv(name);
    // Goes after the caller's own options, so that this exit code is the one that holds:
    // detect_leaks=0 becomes detect_leaks=0:exitcode=86.
    baseEnv.push_back(std::string(name) + "=" + (old && *old ? std::string(old) + ":" : "") + "exitcode=86");
  }

  std::vector<int> todo;
  for (int i = 0; i < o.runs; ++i)
    if (o.only < 0 || o.only == i) todo.push_back(i);
  // Sized before the threads start and never resized. Each worker takes an index from the atomic
  // counter and writes only that slot, so no lock is needed.
  std::vector<Result> results(todo.size());
  std::atomic<size_t> next{0};
  auto worker = [&](int w) {
    // Each worker has its own full copy of the content, since a mutated file must not be seen by a
    // game that another worker is running.
    fs::path tree = scratch / ("w" + std::to_string(w));
    fs::create_directories(tree);
    fs::copy(o.content, tree / "content", fs::copy_options::recursive);
    for (size_t k; (k = next++) < todo.size();) {
      Result& r = results[k];
      r.run = todo[k];
      // The generator depends only on the seed and the run number, not on the worker or on earlier
      // runs: seed 1, run 7 gives 1000010. Adding, removing or reordering a draw below changes
      // what every existing run number stands for.
      std::mt19937_64 rng(o.seed * 1000003ULL + static_cast<unsigned long long>(r.run));
      const fs::path& rel = files[rng() % files.size()];
      r.file = rel.string();
      std::string original = ReadText(fs::path(o.content) / rel);
      Json doc = Json::parse(original);
      std::string splice;
      int count = 1 + static_cast<int>(rng() % 3);
      // One to three mutations are applied in turn to the same document, ending early once a
      // splice has been made.
      for (int m = 0; m < count && splice.empty(); ++m) {
        if (m > 0) r.mutation += "; ";
        r.mutation += Mutate(doc, rng, splice);
      }
      std::string text = doc.dump(1);
      if (!splice.empty()) {
        std::string quoted = Json(Marker).dump();
        // The quotes around the marker are replaced along with it, so the deep text lands as a
        // JSON value and not inside a string.
        text.replace(text.find(quoted), quoted.size(), splice);
      }
      WriteText(tree / "content" / rel, text);
      // A mutated scene is loaded itself; for a template, a random scene is loaded instead, at the
      // cost of one more draw.
      std::string scene = rel.parent_path().filename() == "scenes" ? rel.stem().string() : scenes[rng() % scenes.size()];
      std::string level = std::to_string(1 + rng() % 20);
      fs::path data = tree / "data";
      // Anything a previous run left in the data directory would make the outcome depend on run
      // order.
      fs::remove_all(data);
      std::vector<std::string> args = {"--headless", "--data-dir", data.string(), "--scene", scene, "--level", level,
                                       "--frames", std::to_string(o.frames)};
      std::vector<std::string> env = baseEnv;
      env.push_back("FURROW_CONTENT=" + (tree / "content").string());
      r.command = "FURROW_CONTENT=<mutated content> " + o.game;
      for (const std::string& a : args) r.command += " " + a;
      fs::path log = tree / "log.txt";
      r.verdict = RunGame(o, args, env, log.string(), r.detail);
      if ((r.verdict == Verdict::Crashed || r.verdict == Verdict::Hung) && !o.keep.empty()) {
        fs::path keep = fs::path(o.keep) / ("seed" + std::to_string(o.seed) + "-run" + std::to_string(r.run));
        fs::create_directories(keep);
        WriteText(keep / rel.filename(), text);
        fs::copy_file(log, keep / "log.txt", fs::copy_options::overwrite_existing);
        WriteText(keep / "what.txt", r.file + ": " + r.mutation + "\n" + r.command + "\n");
      }
      // Puts back the unmutated text, taken from the source content, so that the worker's next run
      // again has exactly one changed file.
      WriteText(tree / "content" / rel, original);
    }
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < o.jobs; ++w) threads.emplace_back(worker, w);
  for (auto& t : threads) t.join();
  fs::remove_all(scratch);

  int counts[4] = {};
  for (const Result& r : results) {
    ++counts[static_cast<int>(r.verdict)];
    if (r.verdict == Verdict::Crashed || r.verdict == Verdict::Hung)
      std::cout << VerdictName(r.verdict) << " (" << r.detail << "): run " << r.run << " of seed " << o.seed << ": "
                << r.file << ": " << r.mutation << "\n";
  }
  // Printed from the results in run order after all workers have joined, so the report doesn't
  // depend on which thread finished first.
  std::cout << "content fuzz, seed " << o.seed << ", " << results.size() << " runs: " << counts[0] << " running, "
            << counts[1] << " refused, " << counts[2] << " crashed, " << counts[3] << " hung\n";
  return counts[2] + counts[3] == 0 ? 0 : 1;
}
