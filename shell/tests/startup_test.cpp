#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int status = -1;
  std::string stderr_text;
};

Outcome run_capturing_stderr(const std::string &command) {
  Outcome outcome;
  FILE *pipe = popen((command + " 2>&1 1>/dev/null").c_str(), "r");
  if (!pipe) return outcome;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) outcome.stderr_text += buffer.data();
  const int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

TEST(Startup, FailingContextGeneratorEndsWith101AndOneLine) {
  // No display: if a window were attempted the run would fail differently.
  const Outcome outcome =
      run_capturing_stderr(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + FAILING_START);
  EXPECT_EQ(outcome.status, 101);
  ASSERT_FALSE(outcome.stderr_text.empty());
  EXPECT_EQ(outcome.stderr_text.find('\n'), outcome.stderr_text.size() - 1)
      << "expected exactly one line, got: " << outcome.stderr_text;
  EXPECT_NE(outcome.stderr_text.find("application context failed with a fatal error"),
            std::string::npos)
      << outcome.stderr_text;
}

} // namespace
