/*
 * Guards a store folder with an flock on a file, held for as long as the owning object keeps its
 * descriptor open, and empties folders on request. Expected failures come back as values rather
 * than exceptions, with "in use" kept apart from real errors.
 */
#include "app/store_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace rivo::app {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> make_folder(const fs::path &folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return "cannot make " + folder.string() + ": " + error.message();
  return std::nullopt;
}

} // namespace

std::variant<StoreLock, StoreInUse, StoreLockError> StoreLock::take(const std::string &lock_file) {
  // `open` can create the file but not its folder, so the folder comes first.
  if (auto error = make_folder(fs::path(lock_file).parent_path())) return StoreLockError{*error};
  // Close-on-exec: a helper process started later must not keep the store locked after us.
  const int descriptor = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) {
    return StoreLockError{"cannot open " + lock_file + ": " + std::strerror(errno)};
  }
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for its holder.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    // Saved before `close`, which may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) return StoreInUse{};
    return StoreLockError{"cannot lock " + lock_file + ": " + std::strerror(error)};
  }
  return StoreLock(descriptor);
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
