import { afterEach, describe, expect, it } from "vitest";
import type { TakenDrop } from "../../library/entries";
import { audioFile } from "../../testing/library-fakes";
import { desktopDragZone, listenForDesktopDrops } from "./desktop-drops";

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
  const win = { document: doc } as unknown as Window & {
    __rivoDesktopDrag(value: unknown): void;
    __rivoDesktopDrop(value: unknown): string;
  };
  return { win, pickers };
}

let stop = () => {};
afterEach(() => stop());

function listen() {
  const { win, pickers } = fakeWindow();
  const landed: Array<[string, TakenDrop]> = [];
  stop = listenForDesktopDrops(win, {
    player: (drop) => Promise.resolve(void landed.push(["player", drop])),
    playlists: (drop) => Promise.resolve(void landed.push(["playlists", drop])),
  });
  return { win, pickers, landed };
}

const ONE_FILE = { files: 1, entries: [{ name: "a.mp3", file: 0 }] };

describe("a drop the shell hands over", () => {
  it.each([
    [50, "player"],
    [250, "playlists"],
  ])("at x = %i goes to the %s zone's import, with the picked files", (x, zone) => {
    const { win, pickers, landed } = listen();
    expect(win.__rivoDesktopDrop({ x, y: 5, ...ONE_FILE })).toBe("taken");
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
    const { win, pickers, landed } = listen();
    expect(win.__rivoDesktopDrop({ x: 150, y: 5, ...ONE_FILE })).toBe("ignored");
    expect(win.__rivoDesktopDrop("not a drop")).toBe("ignored");
    expect(pickers).toEqual([]);
    expect(landed).toEqual([]);
  });

  it("for a named zone (a chosen folder) goes there wherever the pointer is", () => {
    const { win, pickers, landed } = listen();
    const emptyFolder = { zone: "playlists", files: 0, entries: [{ name: "Beam", folder: [] }] };
    expect(win.__rivoDesktopDrop(emptyFolder)).toBe("taken");
    expect(pickers).toEqual([]);
    expect(landed.map(([where, drop]) => [where, drop.entries[0]!.name])).toEqual([
      ["playlists", "Beam"],
    ]);
  });

  it("lights the zone under a moving drag and puts it out on leaving", () => {
    const { win } = listen();
    win.__rivoDesktopDrag({ x: 250, y: 0 });
    expect(desktopDragZone.value).toBe("playlists");
    win.__rivoDesktopDrag({ x: 150, y: 0 });
    expect(desktopDragZone.value).toBeNull();
    win.__rivoDesktopDrag({ x: 20, y: 0 });
    win.__rivoDesktopDrag({});
    expect(desktopDragZone.value).toBeNull();
  });
});
