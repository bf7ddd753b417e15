#include "app/run.hpp"

#include "platform/shell.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

namespace rivo::app {
namespace {

constexpr std::size_t k_context_thread_stack = 8 * 1024 * 1024;
constexpr const char *k_context_thread_name = "rivo-ctx-create"; // at most 15 characters

struct ContextJob {
  const ContextGenerator *generate;
  std::optional<ApplicationContext> context;
};

void *create_context(void *argument) {
  auto *job = static_cast<ContextJob *>(argument);
  try {
    job->context = (*job->generate)();
  } catch (...) {
    // Reported by the main thread after the join: no context means the generator failed.
  }
  return nullptr;
}

ApplicationContext build_context_on_own_thread(const ContextGenerator &generate) {
  ContextJob job{&generate, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, k_context_thread_stack);
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, create_context, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    shell::exit_fatal(std::string("fatal error: unable to create thread with 8MiB stack: ") +
                      std::strerror(error));
  }
  pthread_setname_np(thread, k_context_thread_name);
  pthread_join(thread, nullptr);

  if (!job.context) {
    shell::exit_fatal(
        "the generated application context failed with a fatal error during its creation");
  }
  return std::move(*job.context);
}

} // namespace

void run_with(const ContextGenerator &generate) {
  // Lives until the process ends, since run_shell never returns: the window shell's callbacks
  // keep pointers into it.
  const ApplicationContext context = build_context_on_own_thread(generate);
  shell::run_shell(context);
}

} // namespace rivo::app
