// The signed-in user as the player page knows it, and sign-out.
import type { Navigator } from "../frame/router";
import type { AccountState } from "./account-state";
import { buildConfig } from "./config";

/** What the player reads of a user: only whether one is there. */
export interface SignedInUser {
  id: string;
  email?: string;
}

/** Stands for a signed-in user in preview mode; never sent to the backend. */
export const previewUser: SignedInUser = Object.freeze({
  id: "v0-preview-user",
  email: "preview@rivo-player.invalid",
});

export interface UserTrackingOptions {
  preview?: boolean;
}

/**
 * Follows the signed-in user while the player page is open: one user query plus the auth
 * subscription; whichever answers last decides. Returns the end of the tracking.
 */
export function startUserTracking(
  account: Pick<AccountState, "client" | "signedInUser">,
  options: UserTrackingOptions = {},
): () => void {
  const { signedInUser } = account;
  const preview = options.preview ?? buildConfig.preview;
  if (preview) {
    signedInUser.value = previewUser;
    return () => {};
  }
  const client = account.client();
  if (!client) return () => {};

  let ended = false;
  client.auth.getUser().then(
    ({ data, error }) => {
      if (!ended) signedInUser.value = error ? null : (data.user ?? null);
    },
    () => {
      if (!ended) signedInUser.value = null;
    },
  );
  const { data } = client.auth.onAuthStateChange((_event, session) => {
    if (!ended) signedInUser.value = session?.user ?? null;
  });
  return () => {
    ended = true;
    data.subscription.unsubscribe();
  };
}

/** Signs out and leaves the player for the login page; without a backend it does nothing. */
export async function handleSignOut(
  account: Pick<AccountState, "client">,
  navigator: Pick<Navigator, "navigate">,
): Promise<void> {
  const client = account.client();
  if (!client) return;
  try {
    await client.auth.signOut();
  } catch {
    // Not reported: the coach leaves for the login page either way.
  }
  await navigator.navigate("/login");
}
