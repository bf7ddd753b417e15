// What the player page starts for accounts: user tracking and the cloud list.
import { startCloudListFetching } from "./cloud-list";
import { loadBackendClient } from "./client";
import { startUserTracking } from "./signed-in-user";

/** Call once when the player page starts; the returned function ends both. */
export function startAccount(): () => void {
  // The list starts empty before the first user answer can arrive.
  const stopList = startCloudListFetching();
  let stopUser: (() => void) | null = null;
  let ended = false;
  // The user is known once the service's client has loaded (at once without a backend).
  void loadBackendClient().then(() => {
    if (!ended) stopUser = startUserTracking();
  });
  return () => {
    ended = true;
    stopUser?.();
    stopList();
  };
}
