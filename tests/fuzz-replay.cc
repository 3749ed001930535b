// Every fuzz harness over its seed corpus (fuzz/corpus/NAME/) and over every
// input that ever made it fail (fuzz/regressions/NAME/), in every build: the
// harnesses' own entry points, compiled in with the normal compiler (see
// tests/CMakeLists.txt), so a mended fault cannot come back unnoticed.
// Each input runs in a process of its own, as a fuzzer would first meet it:
// a harness reports a fault by ending the process.
#include "fuzz-replay.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct harness {
  const char *name;
  portkit_replay::entry one;
  portkit_replay::initializer init;
};

// The files of DIR, sorted; none when it does not exist.
std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> files;
  if (DIR *d = opendir(dir.c_str())) {
    while (const dirent *e = readdir(d))
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool read_all(const std::string &path, std::vector<uint8_t> *out) {
  FILE *fp = fopen(path.c_str(), "rb");
  if (fp == nullptr) return false;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) out->insert(out->end(), buf, buf + n);
  const bool ok = ferror(fp) == 0;
  fclose(fp);
  return ok;
}

// The wait status of a child that ran H's initialiser and then INPUT.
int replay(const harness &h, const std::vector<uint8_t> &input) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (h.init != nullptr) {
      int argc = 1;
      char name[] = "fuzz-replay";
      char *args[] = {name, nullptr};
      char **argv = args;
      h.init(&argc, &argv);
    }
    h.one(input.data(), input.size());
    _exit(0);
  }
  int status = -1;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

// Every seed and regression input of harness H, each in a fresh process.
void replay_all(const harness &h) {
  const std::string dir = PORTKIT_FUZZ_DIR;
  std::vector<std::string> inputs = files_in(dir + "/corpus/" + h.name);
  ASSERT_FALSE(inputs.empty()) << "no seed corpus in " << dir << "/corpus/" << h.name;
  for (const std::string &path : files_in(dir + "/regressions/" + h.name)) inputs.push_back(path);
  for (const std::string &path : inputs) {
    std::vector<uint8_t> input;
    ASSERT_TRUE(read_all(path, &input)) << path;
    const int status = replay(h, input);
    if (WIFSIGNALED(status))
      ADD_FAILURE() << path << ": the harness ended by signal " << WTERMSIG(status);
    else
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << path << ": the harness ended with wait status " << status;
  }
}

class FuzzReplay : public ::testing::Test {
public:
  explicit FuzzReplay(harness h) : h_(h) {}
  void TestBody() override { replay_all(h_); }

private:
  harness h_;
};

} // namespace

// One test a harness, FuzzReplay.NAME_fuzz, registered as gtest's own
// TEST() registers: during static initialisation.
bool portkit_replay::add(const char *name, entry one, initializer init) {
  const harness h{name, one, init};
  ::testing::RegisterTest("FuzzReplay", name, nullptr, nullptr, __FILE__, __LINE__,
                          [h]() -> ::testing::Test * { return new FuzzReplay(h); });
  return true;
}
