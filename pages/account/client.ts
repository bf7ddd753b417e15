// The one backend client of a page load, or none when no backend is set (in Settings or the build).
import { createClient as createServiceClient, type SupabaseClient } from "@supabase/supabase-js";
import { buildConfig, type BackendConfig } from "./config";

export type BackendClient = SupabaseClient;

type MakeClient = (url: string, key: string) => BackendClient;

// The service's browser defaults, with the PKCE sign-in flow of its browser client.
const makeServiceClient: MakeClient = (url, key) =>
  createServiceClient(url, key, { auth: { flowType: "pkce" } });

/** Makes a getter that creates the client on first use and hands out that same one afterwards. */
export function sharedClientOf(
  config: BackendConfig,
  make: MakeClient = makeServiceClient,
): () => BackendClient | null {
  let shared: BackendClient | null = null;
  return () => {
    if (config.url === null || config.anonKey === null) return null;
    shared ??= make(config.url, config.anonKey);
    return shared;
  };
}

// The backend may be set in Settings at run time, so every build carries the service's client.
let source: () => BackendClient | null = sharedClientOf(buildConfig, makeServiceClient);

/** The shared backend client, or null without configuration. Callers bring their own fallback. */
export function createClient(): BackendClient | null {
  return source();
}

export function isBackendConfigured(): boolean {
  return createClient() !== null;
}

/** Lets a test stand another client (or none) in for the build's; returns the undo. */
export function replaceClientSource(next: () => BackendClient | null): () => void {
  const previous = source;
  source = next;
  return () => {
    source = previous;
  };
}
