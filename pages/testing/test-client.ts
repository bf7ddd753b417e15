// A real backend client for unit tests in Node 20, which has no WebSocket of its own; the tests
// never open the realtime connection.
import { createClient as createServiceClient } from "@supabase/supabase-js";
import type { BackendClient } from "../account/client";

class NoWebSocket {
  constructor() {
    throw new Error("realtime is not used by the player");
  }
}

export function testClient(url: string, key: string): BackendClient {
  return createServiceClient(url, key, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: NoWebSocket as never },
  });
}
