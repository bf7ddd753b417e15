namespace rivo::shell {
// The test build: WebKitWebDriver may start and drive the window.
extern const bool k_allow_automation = true;
} // namespace rivo::shell
