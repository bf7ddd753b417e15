import { describe, expect, it } from "vitest";
import { createScreenPages, type ActivePage, type CompactSection } from "./screen-state";

function pagesAt(page: ActivePage, section: CompactSection) {
  const pages = createScreenPages();
  pages.activePage.value = page;
  pages.compactSection.value = section;
  return pages;
}

describe("narrowing the window", () => {
  it.each<[ActivePage, CompactSection, ActivePage, CompactSection]>([
    ["playlists", "nowplaying", "player", "playlists"],
    ["settings", "playlists", "player", "settings"],
    ["player", "settings", "player", "settings"],
  ])("from the %s page (tab %s) shows %s, tab %s", (page, section, nextPage, nextSection) => {
    const pages = pagesAt(page, section);
    pages.followNarrowLayout();
    expect([pages.activePage.value, pages.compactSection.value]).toEqual([nextPage, nextSection]);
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
    const pages = pagesAt(page, section);
    pages.followWideLayout();
    expect([pages.activePage.value, pages.compactSection.value]).toEqual([nextPage, section]);
  });

  it("brings back a kept page after a narrow start", () => {
    const pages = pagesAt("settings", "nowplaying");
    pages.followNarrowLayout();
    pages.followWideLayout();
    expect(pages.activePage.value).toBe("settings");
  });
});
