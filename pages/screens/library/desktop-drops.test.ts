import { afterEach, describe, expect, it } from "vitest";
import type { TakenDrop } from "../../library/entries";
import { fakeShellRelay } from "../../testing/fake-shell-relay";
import { audioFile } from "../../testing/library-fakes";
import { createDesktopDrags, listenForDesktopDrops } from "./desktop-drops";

/** A window whose page has the player zone left of x = 100 and the playlists zone right of 200. */
function fakeWindow() {
  const pickers: Array<{
    click(): void;
    files: File[] | null;
    listeners: Map<string, () => void>;
  }> = [];
  const zone = (name: string) => ({ dataset: { dropZone: name } });
  const doc = {
    elementFromPoint: (x: number) => ({
      closest: () => (x < 100 ? zone("player") : x > 200 ? zone("playlists") : null),
    }),
    createElement: () => {
      const listeners = new Map<string, () => void>();
      const picker = {
        type: "",
        multiple: false,
        hidden: false,
        files: null as File[] | null,
        listeners,
        addEventListener: (type: string, listener: () => void) => listeners.set(type, listener),
        remove: () => {},
        click() {
          pickers.push(picker);
        },
      };
      return picker;
    },
    body: { append: () => {} },
  };
  const win = { document: doc } as unknown as Window;
  return { win, pickers };
}

let stop = () => {};
afterEach(() => stop());

function listen() {
  const { win, pickers } = fakeWindow();
  const relay = fakeShellRelay();
  const landed: Array<[string, TakenDrop]> = [];
  const targets = {
    player: (drop: TakenDrop) => Promise.resolve(void landed.push(["player", drop])),
    playlists: (drop: TakenDrop) => Promise.resolve(void landed.push(["playlists", drop])),
  };
  const drags = createDesktopDrags();
  stop = listenForDesktopDrops(win, targets, drags, relay.target);
  // The shell asks with each drop and tells each move of a drag, as through the bridge.
  const drop = (value: unknown) => relay.ask("desktopDrop", value);
  const drag = (value: unknown) => relay.emit("desktopDrag", value);
  return { drop, drag, pickers, landed, drags };
}

const ONE_FILE = { files: 1, entries: [{ name: "a.mp3", file: 0 }] };

describe("a drop the shell hands over", () => {
  it.each([
    [50, "player"],
    [250, "playlists"],
  ])("at x = %i goes to the %s zone's import, with the picked files", (x, zone) => {
    const { drop, pickers, landed } = listen();
    expect(drop({ x, y: 5, ...ONE_FILE })).toBe("taken");
    // The picker opens at once, inside the shell's call, and nothing lands before it answers.
    expect(pickers).toHaveLength(1);
    expect(landed).toEqual([]);
    pickers[0]!.files = [audioFile("a.mp3")];
    pickers[0]!.listeners.get("change")!();
    expect(landed.map(([where, drop]) => [where, drop.files.map((f) => f.name)])).toEqual([
      [zone, ["a.mp3"]],
    ]);
  });

  it("outside the zones is ignored and opens no picker", () => {
    const { drop, pickers, landed } = listen();
    expect(drop({ x: 150, y: 5, ...ONE_FILE })).toBe("ignored");
    expect(drop("not a drop")).toBe("ignored");
    expect(pickers).toEqual([]);
    expect(landed).toEqual([]);
  });

  it("for a named zone (a chosen folder) goes there wherever the pointer is", () => {
    const { drop, pickers, landed } = listen();
    const emptyFolder = { zone: "playlists", files: 0, entries: [{ name: "Beam", folder: [] }] };
    expect(drop(emptyFolder)).toBe("taken");
    expect(pickers).toEqual([]);
    expect(landed.map(([where, drop]) => [where, drop.entries[0]!.name])).toEqual([
      ["playlists", "Beam"],
    ]);
  });

  it("lights the zone under a moving drag and puts it out on leaving", () => {
    const { drag, drags } = listen();
    drag({ x: 250, y: 0 });
    expect(drags.zone.value).toBe("playlists");
    drag({ x: 150, y: 0 });
    expect(drags.zone.value).toBeNull();
    drag({ x: 20, y: 0 });
    drag({});
    expect(drags.zone.value).toBeNull();
  });
});
