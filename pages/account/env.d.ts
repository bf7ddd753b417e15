/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly NEXT_PUBLIC_SUPABASE_URL?: string;
  readonly NEXT_PUBLIC_SUPABASE_ANON_KEY?: string;
  readonly NEXT_PUBLIC_V0_PREVIEW?: string;
  /** Set only in the test build: exposes the account state to the end-to-end tests. */
  readonly VITE_RIVO_AUTOMATION_HOOKS?: string;
}
