// The account of one player start: its state (the signed-in user, the cloud list, what the
// screens show of the cloud's work), and the start of user tracking and the cloud list.
import { createAccountState, type AccountState } from "./account-state";
import { startCloudListFetching } from "./cloud-list";
import { loadBackendClient, type BackendClient } from "./client";
import { localVersionStorage, readVersions } from "./cloud-versions";
import { startUserTracking } from "./signed-in-user";

export interface AccountOptions {
  /** The backend client, or null without one set. */
  client(): BackendClient | null;
}

export interface Account extends AccountState {
  /** Starts user tracking and the cloud list; the returned function ends both. */
  start(): () => void;
}

export function createAccount({ client }: AccountOptions): Account {
  const versionStorage = localVersionStorage();
  const state = createAccountState({
    client,
    versionStorage,
    knownVersions: readVersions(versionStorage),
  });
  return {
    ...state,
    start() {
      // The list starts empty before the first user answer can arrive.
      const stopList = startCloudListFetching(state);
      let stopUser: (() => void) | null = null;
      let ended = false;
      // The user is known once the service's client has loaded (at once without a backend).
      void loadBackendClient().then(() => {
        if (!ended) stopUser = startUserTracking(state);
      });
      return () => {
        ended = true;
        stopUser?.();
        stopList();
      };
    },
  };
}
