import { renderToString } from "preact-render-to-string";
import { beforeEach, describe, expect, it } from "vitest";
import type { ComponentChildren } from "preact";
import type { Library } from "../library/library";
import { LibraryContext } from "../screens/app/app-context";
import { testLibrary } from "../testing/library-fakes";
import { type BackendClient } from "./client";
import {
  CloudHeader,
  CloudPlaylistsSection,
  CloudUploadButton,
  CloudUploadStatus,
  SyncedMark,
  WideCloudUploadButton,
} from "./cloud-components";
import type { CloudPlaylistRow } from "./cloud-rows";
import { previewUser } from "./signed-in-user";
import { createAccountState, type AccountState } from "./account-state";
import { AccountContext } from "./account-context";

const row = (id: string, name: string): CloudPlaylistRow => ({
  id,
  name,
  created_at: "",
  track_order: [],
  tracks: [
    { id: `${id}-1`, title: "One", duration: 60 },
    { id: `${id}-2`, title: "Two", duration: 30 },
    { id: `${id}-3`, title: "Three", duration: 15 },
  ],
});

let client: BackendClient | null;
let account: AccountState;
let library: Library;
beforeEach(() => {
  library = testLibrary();
  client = {} as BackendClient;
  account = createAccountState({ client: () => client });
  account.signedInUser.value = previewUser;
  account.cloudPlaylists.value = [row("a", "Floor"), row("b", "Beam")];
});

/** Drawn as the player screen draws it: inside the page's library. */
const render = (children: ComponentChildren) =>
  renderToString(
    <LibraryContext.Provider value={library}>
      <AccountContext.Provider value={account}>{children}</AccountContext.Provider>
    </LibraryContext.Provider>,
  );

const text = (html: string) =>
  html
    .replace(/<[^>]+>/g, " ")
    .replace(/\s+/g, " ")
    .trim();

describe("cloud header", () => {
  it.each([
    ["signed in with a backend", true, true, "2 cloud Sync"],
    ["no user", false, true, ""],
    ["no backend", true, false, ""],
  ])("%s", (_case, user, backend, shown) => {
    account.signedInUser.value = user ? previewUser : null;
    client = backend ? ({} as BackendClient) : null;
    expect(text(render(<CloudHeader layout="wide" />))).toBe(shown);
  });
});

describe("cloud cards", () => {
  it("list only cloud playlists not saved locally; the local one is marked synced", () => {
    library.savedPlaylists.value = [{ id: "b", name: "Beam", tracks: [] }];
    const html = render(<CloudPlaylistsSection layout="compact" onSendToSession={() => {}} />);
    expect(text(html)).toBe(
      "Cloud Playlists Floor 3 tracks | 1:45 1. One 1:00 2. Two 0:30 +1 more tracks Send to Session",
    );
    expect(text(render(<SyncedMark playlistId="b" layout="compact" />))).toBe("Synced to cloud");
    expect(render(<SyncedMark playlistId="mine" layout="wide" />)).toBe("");
  });

  it("spin and disable the download button of the playlist being downloaded only", () => {
    account.downloadingPlaylistId.value = "b";
    const html = render(<CloudPlaylistsSection layout="wide" onSendToSession={() => {}} />);
    const buttons = html.match(/<button[^>]*cloud-download[^>]*>.*?<\/button>/g) ?? [];
    expect(buttons).toHaveLength(2);
    expect(
      buttons.map((button) => [button.includes("disabled"), button.includes("cloud-spin")]),
    ).toEqual([
      [false, false],
      [true, true],
    ]);
  });

  it("render nothing when every cloud playlist is saved", () => {
    library.savedPlaylists.value = [
      { id: "a", name: "Floor", tracks: [] },
      { id: "b", name: "Beam", tracks: [] },
    ];
    expect(render(<CloudPlaylistsSection layout="wide" onSendToSession={() => {}} />)).toBe("");
  });
});

describe("upload on a local card", () => {
  const mine = { id: "mine", name: "Mine" };

  it("shows the file going up and holds the button until done", () => {
    account.uploadProgress.value = new Map([["mine", { done: 1, total: 5, saving: false }]]);
    expect(text(render(<CloudUploadStatus playlistId="mine" />))).toBe("Uploading 2 of 5");
    const button = render(<CloudUploadButton playlist={mine} />);
    expect(button).toContain("disabled");
    expect(button).toContain('aria-label="Upload to cloud"');
    expect(render(<CloudUploadStatus playlistId="other" />)).toBe("");
  });

  it("offers the wide card's button only to a signed-in coach", () => {
    account.signedInUser.value = null;
    expect(render(<WideCloudUploadButton playlist={mine} />)).toBe("");
    account.signedInUser.value = previewUser;
    expect(render(<WideCloudUploadButton playlist={mine} />)).toContain("Upload to cloud");
  });
});
