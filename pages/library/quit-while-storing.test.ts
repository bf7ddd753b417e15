import { signal } from "@preact/signals-core";
import { describe, expect, it } from "vitest";
import type { StorageProgress } from "./database";
import { createQuitWhileStoring } from "./quit-while-storing";

function setUp() {
  const progress = signal<StorageProgress | null>(null);
  const writing = signal(false);
  const told: boolean[] = [];
  let quits = 0;
  let ask = () => {};
  const quit = createQuitWhileStoring(
    { progress, writing },
    {
      storing: (storing) => told.push(storing),
      quitNow: () => quits++,
      onQuitAsked: (asked) => ((ask = asked), () => {}),
    },
  );
  return { quit, progress, writing, told, quits: () => quits, ask: () => ask() };
}

const storingTwoOfThree: StorageProgress = { task: "storing", done: 1, total: 3 };

describe("a quit while audio is being stored", () => {
  it("with nothing storing, the player closes at once", () => {
    const page = setUp();
    page.ask();
    expect(page.quits()).toBe(1);
    expect(page.quit.waiting.value).toBe(false);
  });

  it.each([
    ["audio of a playlist", () => ({ progress: storingTwoOfThree, writing: true })],
    ["the records of a change", () => ({ progress: null, writing: true })],
  ])("while storing %s, it waits and closes once storing is done", (_case, state) => {
    const page = setUp();
    page.progress.value = state().progress;
    page.writing.value = state().writing;
    page.ask();
    expect(page.quits()).toBe(0);
    expect(page.quit.waiting.value).toBe(true);
    if (state().progress) expect(page.quit.storingText.value).toBe("Storing audio 2 of 3…");
    page.progress.value = null;
    page.writing.value = false;
    expect(page.quits()).toBe(1);
    expect(page.quit.waiting.value).toBe(false);
  });

  it("Quit Anyway closes at once; Keep Open stays open after storing ends", () => {
    const anyway = setUp();
    anyway.writing.value = true;
    anyway.ask();
    anyway.quit.quitAnyway();
    expect(anyway.quits()).toBe(1);

    const kept = setUp();
    kept.writing.value = true;
    kept.ask();
    kept.quit.keepOpen();
    kept.writing.value = false;
    expect(kept.quits()).toBe(0);
  });

  it("tells the shell whenever a quit must ask first", () => {
    const page = setUp();
    page.writing.value = true;
    page.progress.value = storingTwoOfThree;
    page.writing.value = false;
    page.progress.value = null;
    expect(page.told).toEqual([false, true, false]);
  });
});
