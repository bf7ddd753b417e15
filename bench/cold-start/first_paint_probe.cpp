// Starts a program and watches the X screen from inside this process (one XGetImage of one pixel
// per sample, so the watching does not load the machine): prints the time to the program's first
// paint, then, after a settle time, the resident memory of the program and everything it started.
// With PROBE_TEXT_ROW=Y it also waits, after the first paint, for white text to be drawn on screen
// row Y (one XGetImage of that row per sample): the player's screens, not just its background.
//
//   first_paint_probe X Y SETTLE_MS program [args...]
//   → "first_paint_ms=2210 text_ms=2390 rss_kib=541234"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <dirent.h>

namespace {

// The page's dark colours, where the toolkit alone leaves the window light and the empty screen
// is pure black.
bool painted(unsigned long pixel) {
  const unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  return (r | g | b) != 0 && r < 0x40 && g < 0x40 && b < 0x40;
}

bool white(unsigned long pixel) {
  const unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  return r > 0xd0 && g > 0xd0 && b > 0xd0;
}

// Text on the row: enough white pixels between the window's light edges.
constexpr int k_row_from = 20, k_row_width = 760, k_text_pixels = 10;

bool text_on_row(Display *display, Window root, int y) {
  XImage *image = XGetImage(display, root, k_row_from, y, k_row_width, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  int count = 0;
  for (int x = 0; x < k_row_width; ++x) count += white(XGetPixel(image, x, 0)) ? 1 : 0;
  XDestroyImage(image);
  return count >= k_text_pixels;
}

long field_after_name(const std::string &stat, int index) {
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string value;
  for (int i = 0; i <= index; ++i) rest >> value;
  return std::atol(value.c_str());
}

// Resident memory of `root` and every process beneath it, from /proc.
long tree_resident_kib(pid_t root) {
  std::map<long, std::vector<long>> children;
  DIR *proc = opendir("/proc");
  while (dirent *entry = readdir(proc)) {
    const long pid = std::atol(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (std::getline(stat, line)) children[field_after_name(line, 1)].push_back(pid);
  }
  closedir(proc);
  long kib = 0;
  std::vector<long> pending{root};
  while (!pending.empty()) {
    const long pid = pending.back();
    pending.pop_back();
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) kib += std::atol(line.c_str() + 6);
    }
    for (long child : children[pid]) pending.push_back(child);
  }
  return kib;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: first_paint_probe X Y SETTLE_MS program [args...]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), settle_ms = std::atoi(argv[3]);
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  double first_paint_ms = -1;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    XImage *image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    const bool done = image && painted(XGetPixel(image, 0, 0));
    if (image) XDestroyImage(image);
    if (done) {
      first_paint_ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  double text_ms = -1;
  const char *text_row = std::getenv("PROBE_TEXT_ROW");
  if (first_paint_ms >= 0 && text_row) {
    const int row = std::atoi(text_row);
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      if (text_on_row(display, root, row)) {
        text_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  long rss_kib = 0;
  if (first_paint_ms >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    rss_kib = tree_resident_kib(child);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  std::printf("first_paint_ms=%.0f text_ms=%.0f rss_kib=%ld\n", first_paint_ms, text_ms, rss_kib);
  return first_paint_ms >= 0 ? 0 : 1;
}
