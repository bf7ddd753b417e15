#include "platform/backend.hpp"

namespace rivo::shell {

// Defined by each executable: only the automation build allows WebDriver sessions.
extern const bool k_allow_automation;

Builder Builder::with_defaults() {
  Builder builder;
  builder.m_settings.allow_automation = k_allow_automation;
  return builder;
}

Builder &Builder::setup(SetupHook hook) {
  m_settings.setup = std::move(hook);
  return *this;
}

Error Builder::run(app::ApplicationContext context) && {
  return window_backend::run(std::move(m_settings), std::move(context));
}

} // namespace rivo::shell
