#include "app/store_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace rivo::app {
namespace {

namespace fs = std::filesystem;

// What a leaving holder writes into the lock file; a taker empties it.
constexpr std::string_view k_leaving = "leaving\n";

std::optional<std::string> make_folder(const fs::path &folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return "cannot make " + folder.string() + ": " + error.message();
  return std::nullopt;
}

bool holder_is_leaving(const std::string &lock_file) {
  const int descriptor = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (descriptor < 0) return false;
  char text[16] = {};
  const ssize_t length = ::pread(descriptor, text, sizeof text, 0);
  ::close(descriptor);
  return length == static_cast<ssize_t>(k_leaving.size()) &&
         std::string_view(text, static_cast<std::size_t>(length)) == k_leaving;
}

} // namespace

std::variant<StoreLock, StoreInUse, StoreLockError> StoreLock::take(const std::string &lock_file) {
  if (auto error = make_folder(fs::path(lock_file).parent_path())) return StoreLockError{*error};
  // Close-on-exec: a helper process started later must not keep the store locked after us.
  const int descriptor = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) {
    return StoreLockError{"cannot open " + lock_file + ": " + std::strerror(errno)};
  }
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) return StoreInUse{};
    return StoreLockError{"cannot lock " + lock_file + ": " + std::strerror(error)};
  }
  // A mark left by a player that ended before it let go says nothing about this one; one not
  // cleared only makes a later start wait while the lock is held.
  [[maybe_unused]] const int cleared = ::ftruncate(descriptor, 0);
  return StoreLock(descriptor);
}

std::variant<StoreLock, StoreInUse, StoreLockError>
StoreLock::take_after_leaving(const std::string &lock_file, std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (true) {
    auto taken = take(lock_file);
    if (!std::holds_alternative<StoreInUse>(taken)) return taken;
    if (!holder_is_leaving(lock_file) || std::chrono::steady_clock::now() >= give_up) {
      return taken;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void StoreLock::mark_leaving() {
  if (m_descriptor < 0) return;
  // Unwritten, a later start says the player is open, as it would without the mark.
  [[maybe_unused]] const ssize_t written =
      ::pwrite(m_descriptor, k_leaving.data(), k_leaving.size(), 0);
}

StoreLock::StoreLock(StoreLock &&other) noexcept : m_descriptor(other.m_descriptor) {
  // -1 marks an object that owns nothing, so the descriptor is closed only once.
  other.m_descriptor = -1;
}

StoreLock &StoreLock::operator=(StoreLock &&other) noexcept {
  if (this != &other) {
    // Closing gives up the lock held so far before the other one is taken over.
    if (m_descriptor >= 0) ::close(m_descriptor);
    m_descriptor = other.m_descriptor;
    other.m_descriptor = -1;
  }
  return *this;
}

StoreLock::~StoreLock() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

// Makes the folder if it is absent, then deletes its entries but keeps the folder itself. The
// first failure stops it, leaving later entries in place.
std::optional<std::string> empty_folder(const std::string &folder) {
  if (auto error = make_folder(folder)) return error;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    // Kept apart from `error`, which steers the loop and reports reading failures.
    std::error_code removal;
    fs::remove_all(entry->path(), removal);
    if (removal) return "cannot remove " + entry->path().string() + ": " + removal.message();
  }
  if (error) return "cannot read " + folder + ": " + error.message();
  return std::nullopt;
}

} // namespace rivo::app
