// The one backend client of a page load, or none when the build carries no backend keys.
import { createClient as createServiceClient, type SupabaseClient } from "@supabase/supabase-js";
import { buildConfig, type BackendConfig } from "./config";

export type BackendClient = SupabaseClient;

type MakeClient = (url: string, key: string) => BackendClient;

// The service's browser defaults, with the PKCE sign-in flow of its browser client.
const makeServiceClient: MakeClient = (url, key) =>
  createServiceClient(url, key, { auth: { flowType: "pkce" } });

// Decided when the pages are built: a build without the backend keys leaves the service's client
// library out of the page set instead of loading it on every start.
const buildMake: MakeClient | null =
  import.meta.env.NEXT_PUBLIC_SUPABASE_URL && import.meta.env.NEXT_PUBLIC_SUPABASE_ANON_KEY
    ? makeServiceClient
    : null;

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

let source: () => BackendClient | null = buildMake
  ? sharedClientOf(buildConfig, buildMake)
  : () => null;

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
