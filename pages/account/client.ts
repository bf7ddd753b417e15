// The one backend client of a page load, or none when no backend is set (in Settings or the build).
import { signal } from "@preact/signals-core";
import type { SupabaseClient } from "@supabase/supabase-js";
import { buildConfig, type BackendConfig } from "./config";

export type BackendClient = SupabaseClient;

type MakeClient = (url: string, key: string) => BackendClient;

/** Makes a getter that creates the client on first use and hands out that same one afterwards. */
export function sharedClientOf(
  config: BackendConfig,
  make: MakeClient,
): () => BackendClient | null {
  let shared: BackendClient | null = null;
  return () => {
    if (config.url === null || config.anonKey === null) return null;
    shared ??= make(config.url, config.anonKey);
    return shared;
  };
}

// The service's library, once loaded; a signal, so the screens show the cloud when it arrives.
const libraryShared = signal<(() => BackendClient | null) | null>(null, {
  name: "backendLibrary",
});
let loading: Promise<void> | null = null;

/**
 * Loads the service's client when this page has a backend (set in Settings or by the build);
 * resolves at once without one. Every caller that is about to ask the service awaits it first.
 */
export function loadBackendClient(): Promise<void> {
  if (buildConfig.url === null || buildConfig.anonKey === null) return Promise.resolve();
  loading ??= import("./service-client").then(
    ({ makeServiceClient }) => {
      libraryShared.value = sharedClientOf(buildConfig, makeServiceClient);
    },
    (error: unknown) => {
      // Tried again on the next request.
      loading = null;
      console.error("The cloud client could not load:", error);
    },
  );
  return loading;
}

/** The shared backend client, or null without configuration. Callers bring their own fallback. */
export function sharedClient(): BackendClient | null {
  return libraryShared.value?.() ?? null;
}

export function isBackendConfigured(): boolean {
  return sharedClient() !== null;
}
