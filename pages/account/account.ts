// What the player page starts for accounts: user tracking and the cloud list.
import { startCloudListFetching } from "./cloud-list";
import { startUserTracking } from "./session";

/** Call once when the player page starts; the returned function ends both. */
export function startAccount(): () => void {
  // The list starts empty before the first user answer can arrive.
  const stopList = startCloudListFetching();
  const stopUser = startUserTracking();
  return () => {
    stopUser();
    stopList();
  };
}
