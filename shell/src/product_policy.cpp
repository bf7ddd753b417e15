/*
 * Defines automation as off; without `extern`, this `const` would have internal linkage.
 */
namespace rivo::shell {
extern const bool k_allow_automation = false;
}
