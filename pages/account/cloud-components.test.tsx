import { renderToString } from "preact-render-to-string";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { ComponentChildren } from "preact";
import type { Library } from "../library/library";
import { LibraryContext } from "../screens/app/app-context";
import { testLibrary } from "../testing/library-fakes";
import { replaceClientSource, type BackendClient } from "./client";
import {
  CloudHeader,
  CloudPlaylistsSection,
  CloudUploadButton,
  CloudUploadStatus,
  SyncedMark,
  WideCloudUploadButton,
} from "./cloud-components";
import { uploadProgress } from "./cloud-upload";
import { cloudPlaylists } from "./cloud-list";
import { downloadingPlaylistId } from "./cloud-playlists";
import type { CloudPlaylistRow } from "./cloud-rows";
import { previewUser, signedInUser } from "./signed-in-user";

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

let restore: () => void;
let library: Library;
beforeEach(() => {
  library = testLibrary();
  restore = replaceClientSource(() => ({}) as BackendClient);
  signedInUser.value = previewUser;
  cloudPlaylists.value = [row("a", "Floor"), row("b", "Beam")];
  downloadingPlaylistId.value = null;
});
afterEach(() => restore());

/** Drawn as the player screen draws it: inside the page's library. */
const render = (children: ComponentChildren) =>
  renderToString(<LibraryContext.Provider value={library}>{children}</LibraryContext.Provider>);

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
    signedInUser.value = user ? previewUser : null;
    restore();
    restore = replaceClientSource(() => (backend ? ({} as BackendClient) : null));
    expect(text(renderToString(<CloudHeader layout="wide" />))).toBe(shown);
  });
});

describe("cloud cards", () => {
  it("list only cloud playlists not saved locally; the local one is marked synced", () => {
    library.savedPlaylists.value = [{ id: "b", name: "Beam", tracks: [] }];
    const html = render(<CloudPlaylistsSection layout="compact" onSendToSession={() => {}} />);
    expect(text(html)).toBe(
      "Cloud Playlists Floor 3 tracks | 1:45 1. One 1:00 2. Two 0:30 +1 more tracks Send to Session",
    );
    expect(text(renderToString(<SyncedMark playlistId="b" layout="compact" />))).toBe(
      "Synced to cloud",
    );
    expect(renderToString(<SyncedMark playlistId="mine" layout="wide" />)).toBe("");
  });

  it("spin and disable the download button of the playlist being downloaded only", () => {
    downloadingPlaylistId.value = "b";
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
  afterEach(() => {
    uploadProgress.value = new Map();
  });

  it("shows the file going up and holds the button until done", () => {
    uploadProgress.value = new Map([["mine", { done: 1, total: 5, saving: false }]]);
    expect(text(renderToString(<CloudUploadStatus playlistId="mine" />))).toBe("Uploading 2 of 5");
    const button = render(<CloudUploadButton playlist={mine} />);
    expect(button).toContain("disabled");
    expect(button).toContain('aria-label="Upload to cloud"');
    expect(renderToString(<CloudUploadStatus playlistId="other" />)).toBe("");
  });

  it("offers the wide card's button only to a signed-in coach", () => {
    signedInUser.value = null;
    expect(render(<WideCloudUploadButton playlist={mine} />)).toBe("");
    signedInUser.value = previewUser;
    expect(render(<WideCloudUploadButton playlist={mine} />)).toContain("Upload to cloud");
  });
});
