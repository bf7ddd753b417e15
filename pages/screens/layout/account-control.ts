// What the rail's account button and the compact Settings' account card offer, the same in both
// layouts: nothing without a backend, "Sign Out" with a signed-in coach, "Sign In" otherwise (the
// same press ends on the login page). Framework-free.
export type AccountControl = { label: "Sign Out" | "Sign In" } | null;

export function accountControl(backendConfigured: boolean, signedIn: boolean): AccountControl {
  if (!backendConfigured) return null;
  return { label: signedIn ? "Sign Out" : "Sign In" };
}
