import { describe, expect, it } from "vitest";
import {
  activePage,
  compactSection,
  followNarrowLayout,
  followWideLayout,
  type ActivePage,
  type CompactSection,
} from "./screen-state";

describe("narrowing the window", () => {
  it.each<[ActivePage, CompactSection, ActivePage, CompactSection]>([
    ["playlists", "nowplaying", "player", "playlists"],
    ["settings", "playlists", "player", "settings"],
    ["player", "settings", "player", "settings"],
  ])("from the %s page (tab %s) shows %s, tab %s", (page, section, nextPage, nextSection) => {
    activePage.value = page;
    compactSection.value = section;
    followNarrowLayout();
    expect([activePage.value, compactSection.value]).toEqual([nextPage, nextSection]);
  });
});

describe("widening the window", () => {
  it.each<[ActivePage, CompactSection, ActivePage]>([
    ["player", "settings", "settings"],
    ["player", "playlists", "playlists"],
    ["player", "nowplaying", "player"],
    // A page chosen in the wide layout stays.
    ["playlists", "settings", "playlists"],
  ])("from the %s page (tab %s) shows the %s page", (page, section, nextPage) => {
    activePage.value = page;
    compactSection.value = section;
    followWideLayout();
    expect([activePage.value, compactSection.value]).toEqual([nextPage, section]);
  });

  it("brings back a kept page after a narrow start", () => {
    activePage.value = "settings";
    compactSection.value = "nowplaying";
    followNarrowLayout();
    followWideLayout();
    expect(activePage.value).toBe("settings");
  });
});
