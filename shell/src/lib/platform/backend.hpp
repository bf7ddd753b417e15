#pragma once
// Picks the one window shell backend at build time (RIVO_SHELL_BACKEND in CMake).

#include "platform/shell.hpp"

#if defined(RIVO_SHELL_GTK)
#include "platform/gtk/gtk.shell.hpp"
namespace rivo::shell {
using window_backend = gtk::GtkShell;
}
#else
#error "no window shell backend selected"
#endif
