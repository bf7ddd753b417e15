// The service's own browser client, in a file of its own so the pages load it only once they
// have a backend to reach: a coach who keeps the player local never loads it.
import { createClient as createServiceClient, type SupabaseClient } from "@supabase/supabase-js";

// The service's browser defaults, with the PKCE sign-in flow of its browser client.
export const makeServiceClient = (url: string, key: string): SupabaseClient =>
  createServiceClient(url, key, { auth: { flowType: "pkce" } });
