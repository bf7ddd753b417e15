import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { COACH } from "../../e2e/backend/fixtures";
import { STAND_IN_KEY, startStandIn, type StandIn } from "../../e2e/backend/server";
import { createAccountState, type AccountState } from "./account-state";
import { sharedClientOf, type BackendClient } from "./client";
import { startCloudListFetching } from "./cloud-list";
import { readBackendConfig } from "./config";
import { handleSignOut, previewUser, startUserTracking } from "./signed-in-user";
import { testClient } from "../testing/test-client";

describe("backend keys", () => {
  it.each([
    ["true", true],
    ["TRUE", false],
    ["1", false],
    [" true", false],
    [undefined, false],
  ])("preview %j is %s", (value, preview) => {
    expect(readBackendConfig({ NEXT_PUBLIC_V0_PREVIEW: value }).preview).toBe(preview);
  });

  it.each([
    ["both set", true, "http://b", "k"],
    ["no address", false, undefined, "k"],
    ["empty key", false, "http://b", ""],
    ["neither", false, undefined, undefined],
  ])("%s: a client exists = %s", (_case, exists, url, key) => {
    const make = vi.fn(() => ({}) as BackendClient);
    const client = sharedClientOf(
      readBackendConfig({
        NEXT_PUBLIC_SUPABASE_URL: url,
        NEXT_PUBLIC_SUPABASE_ANON_KEY: key,
      }),
      make,
    );
    const first = client();
    expect(first !== null).toBe(exists);
    expect(client()).toBe(first);
    expect(make).toHaveBeenCalledTimes(exists ? 1 : 0);
  });
});

describe("user tracking against the stand-in", () => {
  let backend: StandIn;
  let client: BackendClient;
  let source: () => BackendClient | null;
  let account: AccountState;
  const stops: (() => void)[] = [];

  beforeAll(async () => {
    backend = await startStandIn({ port: 0 });
  });
  afterAll(() => backend.close());
  beforeEach(() => {
    client = testClient(backend.url, STAND_IN_KEY);
    source = () => client;
    account = createAccountState({ client: () => source() });
  });
  afterEach(() => {
    stops.splice(0).forEach((stop) => stop());
  });

  it("follows sign-in and sign-out, and fetches the cloud list for a new user", async () => {
    stops.push(startCloudListFetching(account), startUserTracking(account, { preview: false }));
    // Queued behind the tracking's own user query.
    await client.auth.getUser();
    expect(account.signedInUser.value).toBeNull();
    expect(account.cloudPlaylists.value).toEqual([]);

    await client.auth.signInWithPassword(COACH);
    await vi.waitFor(() => expect(account.signedInUser.value?.email).toBe(COACH.email));
    await vi.waitFor(() => expect(account.cloudPlaylists.value).toHaveLength(2));

    const navigate = vi.fn(() => Promise.resolve("rendered" as const));
    await handleSignOut(account, { navigate });
    expect(navigate).toHaveBeenCalledWith("/login");
    await vi.waitFor(() => expect(account.signedInUser.value).toBeNull());
    // A sign-out event leaves the list; leaving the player page is what ends it.
    expect(account.cloudPlaylists.value).toHaveLength(2);
  });

  it("stops following once the player page is gone", async () => {
    const stop = startUserTracking(account, { preview: false });
    stop();
    await client.auth.signInWithPassword(COACH);
    expect(account.signedInUser.value).toBeNull();
  });

  it("uses the preview user without asking the service", () => {
    const before = backend.requests.length;
    stops.push(startUserTracking(account, { preview: true }));
    expect(account.signedInUser.value).toBe(previewUser);
    expect(previewUser.id).toBe("v0-preview-user");
    expect(backend.requests.length).toBe(before);
  });

  it("does nothing without a client", async () => {
    source = () => null;
    stops.push(startCloudListFetching(account), startUserTracking(account, { preview: false }));
    const navigate = vi.fn(() => Promise.resolve("rendered" as const));
    await handleSignOut(account, { navigate });
    expect(navigate).not.toHaveBeenCalled();
    expect(account.signedInUser.value).toBeNull();
  });
});
