import { describe, expect, it } from "vitest";
import {
  activePage,
  compactSection,
  followNarrowLayout,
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
