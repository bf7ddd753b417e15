// The three build-time keys of the pages. Each is read by its literal name so the page build
// writes the value in; the shipped build leaves all three unset.

export interface BackendConfig {
  /** Address of the backend project, or null when unset or empty. */
  url: string | null;
  /** The project's public anonymous key, or null when unset or empty. */
  anonKey: string | null;
  preview: boolean;
}

export interface RawBackendKeys {
  NEXT_PUBLIC_SUPABASE_URL?: string;
  NEXT_PUBLIC_SUPABASE_ANON_KEY?: string;
  NEXT_PUBLIC_V0_PREVIEW?: string;
}

const present = (value: string | undefined): string | null =>
  typeof value === "string" && value.length > 0 ? value : null;

export function readBackendConfig(keys: RawBackendKeys): BackendConfig {
  return {
    url: present(keys.NEXT_PUBLIC_SUPABASE_URL),
    anonKey: present(keys.NEXT_PUBLIC_SUPABASE_ANON_KEY),
    // Only the exact word switches preview on; "TRUE" or "1" do not.
    preview: keys.NEXT_PUBLIC_V0_PREVIEW === "true",
  };
}

/**
 * The backend the page uses: the one the player's shell hands it (set in Settings, or the build's
 * keys; null when the coach chose local only), else, outside the player's window, the build's.
 */
export function backendInUse(handed: unknown, build: BackendConfig): BackendConfig {
  if (handed === undefined) return build;
  const given = (handed ?? {}) as { url?: unknown; anonKey?: unknown };
  const text = (value: unknown) => (typeof value === "string" ? value : undefined);
  const chosen = readBackendConfig({
    NEXT_PUBLIC_SUPABASE_URL: text(given.url),
    NEXT_PUBLIC_SUPABASE_ANON_KEY: text(given.anonKey),
  });
  return { ...chosen, preview: build.preview };
}

const keysOfTheBuild: BackendConfig = readBackendConfig({
  NEXT_PUBLIC_SUPABASE_URL: import.meta.env.NEXT_PUBLIC_SUPABASE_URL,
  NEXT_PUBLIC_SUPABASE_ANON_KEY: import.meta.env.NEXT_PUBLIC_SUPABASE_ANON_KEY,
  NEXT_PUBLIC_V0_PREVIEW: import.meta.env.NEXT_PUBLIC_V0_PREVIEW,
});

/** What the shell handed this page load, read once: a change in Settings loads the page again. */
export const buildConfig: BackendConfig = backendInUse(
  (globalThis as { __rivoBackend?: unknown }).__rivoBackend,
  keysOfTheBuild,
);

export const MISSING_CONFIGURATION_MESSAGE =
  "Missing Supabase environment variables. Add NEXT_PUBLIC_SUPABASE_URL and NEXT_PUBLIC_SUPABASE_ANON_KEY in v0 environment variables.";
