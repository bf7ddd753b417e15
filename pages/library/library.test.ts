import { afterEach, describe, expect, it } from "vitest";
import type { Library, LibraryStartOptions } from "./library";
import {
  audioFile,
  flush,
  instantServices,
  testDatabase,
  testLibrary,
  track,
} from "../testing/library-fakes";

const stops: Array<() => void> = [];
afterEach(() => stops.splice(0).forEach((stop) => stop()));

const ids = (list: ReadonlyArray<{ id: string }>) => list.map((item) => item.id);
const names = (library: Library) => library.savedPlaylists.value.map((playlist) => playlist.name);

async function started(library: Library, options: LibraryStartOptions = {}): Promise<() => void> {
  const stop = library.start({
    persistence: { makeUrl: (file) => `blob:kept/${file.name}` },
    ...options,
  });
  stops.push(stop);
  const { queueLoaded, savedPlaylistsLoaded } = library.persistence;
  while (!queueLoaded.value || !savedPlaylistsLoaded.value) await flush();
  return stop;
}

describe("a library", () => {
  it("shares nothing with another: lists, report, refusal and notices stay where they happened", async () => {
    const changed = testLibrary();
    const other = testLibrary();
    await changed.imports.importPickedLooseFiles([
      audioFile("Floor.mp3"),
      audioFile("notes.txt", "text/plain"),
    ]);
    const full = { ...instantServices, room: () => Promise.resolve(0) };
    await changed.imports.importPickedPlaylistFiles([audioFile("Vault.mp3")], full);
    changed.playlists.createPlaylist("Beam");
    changed.queue.setQueue([track("q")]);

    expect(changed.importList.value.map((t) => t.fileName)).toEqual(["Floor.mp3"]);
    expect(names(changed)).toEqual(["Beam"]);
    expect(changed.report.skippedText.value).toBe("1 file skipped: notes.txt (not audio)");
    expect(changed.notices.lines.value).toEqual([
      expect.stringMatching(/^Not enough space on this device to keep "Playlist 1"/),
    ]);
    expect([
      other.importList.value,
      other.savedPlaylists.value,
      other.queue.queue.value,
      other.report.skippedText.value,
      other.notices.lines.value,
    ]).toEqual([[], [], [], null, []]);

    changed.notices.dismiss();
    expect(changed.notices.lines.value).toEqual([]);
  });

  it("started, brings back what an earlier library kept, and writes nothing once stopped", async () => {
    const stored = testDatabase();
    const first = testLibrary({ database: stored.database });
    const stopFirst = await started(first);
    first.queue.setQueue([track("a"), track("b")]);
    first.playlists.createPlaylist("Floor");
    await stored.database.settled();
    stopFirst();
    first.playlists.createPlaylist("After the stop");
    first.queue.setQueue([]);
    await stored.database.settled();

    const next = testLibrary({ database: stored.reopen() });
    await started(next);
    expect(ids(next.queue.queue.value)).toEqual(["a", "b"]);
    expect(next.queue.queue.value[0]?.url).toBe("blob:kept/a.mp3");
    expect(names(next)).toEqual(["Floor"]);
  });

  it("keeps the URLs of the queue's tracks and releases an upload's once nothing holds it", async () => {
    const revoked: string[] = [];
    const checks: Array<() => void> = [];
    const library = testLibrary();
    await started(library, {
      urls: { revoke: (url) => void revoked.push(url), later: (check) => void checks.push(check) },
    });
    const [queued, uploaded] = [track("q"), track("u")];
    library.queue.setQueue([queued]);
    library.importList.value = [queued, uploaded];
    checks.splice(0).forEach((check) => check());

    library.importList.value = [];
    checks.splice(0).forEach((check) => check());
    expect(revoked).toEqual([uploaded.url]);
  });
});
