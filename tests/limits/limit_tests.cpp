// Whole-process runs of each program on a file large enough to be read in
// chunks, under an address-space limit of 1.5 x what its one-thread run needs
// and with threads refused: each writes its one-thread circle file. Under a
// limit that the one-thread run does not fit, a run on threads fails as it
// does. And the thread policy itself where no thread may start.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "built_programs.h"
#include "chunk_reader.h"
#include "fault_run.h"
#include "programs.h"
#include "threads.h"

namespace {

namespace fs = std::filesystem;

// Everything of a run that reaches the user.
struct Outcome {
  int status = -1;  // 128 + the signal when one ended it
  std::string out, err, circle;
  bool wrote = false;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Outcome& o) {
  return stream << "status " << o.status << ", out \"" << o.out << "\", err \"" << o.err << "\", "
                << (o.wrote ? "circle \"" + o.circle + "\"" : "no circle");
}

struct Limits {
  rlim_t address_space = RLIM_INFINITY;  // bytes
  bool refuse_threads = false;           // by RLIMIT_NPROC; as "nobody" when run by root, whom it does not bind
};

// A run of `binary` in `dir` with CIRCLES_THREADS=threads and nothing else in its environment.
Outcome run(const std::string& binary, const fs::path& dir, const programs::Program& program, const char* threads,
            const Limits& limits) {
  fs::remove(dir / program.circle_file);
  const passwd* nobody = getpwnam("nobody");
  const bool as_nobody = limits.refuse_threads && geteuid() == 0;
  if (as_nobody && nobody == nullptr) return {};
  const std::string setting = std::string("CIRCLES_THREADS=") + threads;
  char* const argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  char* const envp[] = {const_cast<char*>(setting.c_str()), nullptr};
  const pid_t child = fork();
  if (child == 0) {  // only calls that are safe after fork until the exec
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(121);
    if (as_nobody && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
      _exit(122);
    // Not one more process or thread of this user may start.
    const rlimit one{1, 1}, space{limits.address_space, limits.address_space};
    if (limits.refuse_threads && setrlimit(RLIMIT_NPROC, &one) != 0) _exit(123);
    if (setrlimit(RLIMIT_AS, &space) != 0) _exit(124);
    execve(argv[0], argv, envp);
    _exit(125);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return {};
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = faults::slurp(dir / "out.txt");
  outcome.err = faults::slurp(dir / "err.txt");
  outcome.wrote = fs::exists(dir / program.circle_file);
  if (outcome.wrote) outcome.circle = faults::slurp(dir / program.circle_file);
  return outcome;
}

// A million points in CR LF lines, which every program reads: above the size
// from which a file is read in chunks.
std::string big_point_file() {
  constexpr int count = 1000000;
  std::string text = std::to_string(count) + "\r\n";
  std::uint64_t state = 25;
  const auto coordinate = [&] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return std::to_string(static_cast<std::int64_t>(state >> 33) % 2000000001 - 1000000000);
  };
  for (int i = 0; i < count; ++i) text += coordinate() + " " + coordinate() + "\r\n";
  return text;
}

class Limited : public testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    base_ = faults::place_nobody_can_reach();
    if (!base_) return;
    scratch_ = new faults::ScratchDir(*base_);
    const std::string text = big_point_file();
    ASSERT_GE(text.size(), common::default_parallel_from);
    faults::spill(scratch_->path / "points.txt", text);
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  static inline std::optional<fs::path> base_;
  static inline faults::ScratchDir* scratch_ = nullptr;
};

TEST_P(Limited, OneThreadBytesUnderLimits) {
  ASSERT_NE(scratch_, nullptr) << "no directory that \"nobody\" can reach";
  const programs::Program& program = *programs::find(GetParam());
  const fs::path dir = scratch_->path / program.name;
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms::all);  // "nobody" writes its circle file there
  fs::create_symlink(scratch_->path / "points.txt", dir / program.point_file);
  // As "nobody" (threads refused as root) it runs a copy: the build may lie where only we reach.
  const std::string binary = faults::copy_nobody_can_run(built_programs.at(GetParam()), dir);

  const Outcome reference = run(binary, dir, program, "1", {});
  ASSERT_EQ(reference.status, 0) << reference;
  // The least address space the one-thread run succeeds in, to within 5 %.
  rlim_t fails = rlim_t{1} << 20, succeeds = rlim_t{16} << 30;
  ASSERT_EQ(run(binary, dir, program, "1", {succeeds, false}), reference);
  while (succeeds - fails > fails / 20) {
    const auto middle = static_cast<rlim_t>(std::sqrt(static_cast<double>(fails) * static_cast<double>(succeeds)));
    (run(binary, dir, program, "1", {middle, false}) == reference ? succeeds : fails) = middle;
  }
  const rlim_t limit = succeeds + succeeds / 2;

  const struct {
    const char* threads;
    Limits limits;
  } cases[] = {
      {"8", {limit, false}},  {"256", {limit, false}}, {"8", {RLIM_INFINITY, true}},
      {"256", {limit, true}}, {"", {limit, false}},  // the default thread count
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(binary, dir, program, c.threads, c.limits), reference)
        << c.threads << " threads, address space " << c.limits.address_space
        << (c.limits.refuse_threads ? ", threads refused" : "");

  // Where one thread does not fit, a run on threads fails with its message
  // and status, unless its own way fits.
  const Outcome too_little = run(binary, dir, program, "1", {fails, false});
  EXPECT_NE(too_little.status, 0) << too_little;
  for (const char* threads : {"8", "256"}) {
    const Outcome outcome = run(binary, dir, program, threads, {fails, false});
    EXPECT_TRUE(outcome == too_little || outcome == reference) << threads << " threads: " << outcome;
  }
}

// In a process that may start no thread, a thread fails to start as
// std::system_error, for_each_range runs every part on the caller's thread
// and the chunk reader sends the run to one thread.
TEST(ThreadsRefused, PartsRunOnTheCallerAndChunksGoToOneThread) {
  const passwd* nobody = getpwnam("nobody");
  ASSERT_TRUE(geteuid() != 0 || nobody != nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
      _exit(10);
    const rlimit one{1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(11);
    try {
      common::Thread refused([] {}, 1 << 16);
      _exit(12);
    } catch (const std::system_error&) {
    }
    std::vector<std::int64_t> sizes(5, 0);
    common::for_each_range(5, 0, 50,
                           [&](unsigned index, std::int64_t start, std::int64_t stop) { sizes[index] = stop - start; });
    if (sizes != std::vector<std::int64_t>(5, 10)) _exit(13);
    struct Ignore final : common::ChunkJob {
      void prepare(std::size_t) override {}
      void parse(std::size_t, std::uint64_t, std::string_view) override {}
      bool take(std::size_t) override { return true; }
    } job;
    common::MemoryByteSource source("1 2 3 4 5 6");
    common::RunOptions options;
    options.threads = 3;
    options.chunk_size = 2;
    try {
      common::read_in_chunks(source, options, true, common::cut_after_blank, job);
      _exit(14);
    } catch (const common::NoCut&) {
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "exit " << WEXITSTATUS(status) << " (10: no \"nobody\", 11: no limit, 12: a thread started, "
      << "13: a part missing, 14: the reader went on)";
}

std::vector<std::string> built_names() {
  std::vector<std::string> names;
  for (const programs::Program& program : programs::all)
    if (built_programs.count(program.name) != 0) names.push_back(program.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, Limited, testing::ValuesIn(built_names()),
                         [](const testing::TestParamInfo<std::string>& name) { return name.param; });

}  // namespace
