/*
 * Compiles the generated rows into a static table and exposes a read-only view.
 */
#include "platform/session_keys.hpp"

namespace rivo::shell {
namespace {

constexpr SessionKeyRow k_rows[] = {
#include "platform/session_keys.inc"
};

} // namespace

std::span<const SessionKeyRow> session_key_rows() { return k_rows; }

} // namespace rivo::shell
