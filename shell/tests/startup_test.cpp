/*
 * Starts a program whose application context is broken and judges its end by exit status and
 * standard error alone. Each test runs a shell command through run_capturing_stderr and hands the
 * Outcome to expect_one_fatal_line.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace {

struct Outcome {
  // Stays -1 when the pipe cannot be opened, and is -1 again when the shell is ended by a signal,
  // so neither can pass for an exit with 101.
  int status = -1;
  std::string stderr_text;
};

Outcome run_capturing_stderr(const std::string &command) {
  Outcome outcome;
  // The order of the redirections matters: standard error takes over the pipe before standard
  // output is discarded. Reversed, both would end in /dev/null.
  FILE *pipe = popen((command + " 2>&1 1>/dev/null").c_str(), "r");
  if (!pipe) return outcome;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) outcome.stderr_text += buffer.data();
  const int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

// The product's fatal start-up: status 101 and exactly one line on standard error.
void expect_one_fatal_line(const Outcome &outcome, const std::string &text) {
  EXPECT_EQ(outcome.status, 101);
  // On empty text size() - 1 wraps round to npos, which equals a failed find, and the one-line
  // check below would pass.
  ASSERT_FALSE(outcome.stderr_text.empty());
  EXPECT_EQ(outcome.stderr_text.find('\n'), outcome.stderr_text.size() - 1)
      << "expected exactly one line, got: " << outcome.stderr_text;
  EXPECT_NE(outcome.stderr_text.find(text), std::string::npos) << outcome.stderr_text;
}

// No display: if a window were attempted the run would fail differently.
const std::string k_without_display = "env -u DISPLAY -u WAYLAND_DISPLAY ";

TEST(Startup, FailingContextGeneratorEndsWith101AndOneLine) {
  expect_one_fatal_line(run_capturing_stderr(k_without_display + FAILING_START),
                        "application context failed with a fatal error");
}

TEST(Startup, IncompleteContextEndsWith101BeforeAnyToolkitCall) {
  const std::pair<const char *, const char *> cases[] = {
      {"no-pages", "no page files"},
      {"no-window", "no window configured"},
  };
  for (const auto &[fault, text] : cases) {
    SCOPED_TRACE(fault);
    expect_one_fatal_line(run_capturing_stderr(k_without_display + FAILING_START + " " + fault),
                          text);
  }
}

} // namespace
