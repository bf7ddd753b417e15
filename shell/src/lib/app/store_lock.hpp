#pragma once
// One player per data store, whatever desktop session or bus it was started in: an exclusive
// flock on a lock file in the store, held for the player's whole life, as browsers lock a
// profile. The kernel drops it when the process ends, however it ends.

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace rivo::app {

/// Another process holds the lock: another player has the store open.
struct StoreInUse {};

/// The lock could not be taken for another reason (no folder can be made, no file opened).
struct StoreLockError {
  std::string description;
};

class StoreLock {
public:
  /// Creates the lock file's folder when missing, then locks the file without waiting.
  static std::variant<StoreLock, StoreInUse, StoreLockError> take(const std::string &lock_file);

  /// As take, but a holder that has said it is leaving is waited for, up to `patience`: a
  /// player started again just after a quit opens once the last one has let go.
  static std::variant<StoreLock, StoreInUse, StoreLockError>
  take_after_leaving(const std::string &lock_file, std::chrono::milliseconds patience);

  /// Says to a later start that this player is closing and will let go soon.
  void mark_leaving();

  StoreLock(StoreLock &&other) noexcept;
  StoreLock &operator=(StoreLock &&other) noexcept;
  StoreLock(const StoreLock &) = delete;
  StoreLock &operator=(const StoreLock &) = delete;
  /// Gives the lock up.
  ~StoreLock();

private:
  explicit StoreLock(int descriptor) : m_descriptor(descriptor) {}
  int m_descriptor = -1;
};

/// Makes `folder` (and its parents) when missing and removes everything inside it. Only the
/// holder of the store's lock may call it: another player's files live there otherwise. Nothing
/// on success, else what went wrong.
std::optional<std::string> empty_folder(const std::string &folder);

} // namespace rivo::app
