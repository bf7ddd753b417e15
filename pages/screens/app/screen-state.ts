// Which page the wide layout shows and which section the compact layout shows. Both are kept
// with the preferences, so a start shows what the coach last had.
import { signal } from "@preact/signals-core";

export type ActivePage = "player" | "playlists" | "settings";
export type CompactSection = "nowplaying" | "playlists" | "settings";

export const activePage = signal<ActivePage>("player", { name: "activePage" });
export const compactSection = signal<CompactSection>("nowplaying", {
  name: "compactSection",
});

export function showPage(page: ActivePage): void {
  activePage.value = page;
}

export function showSection(section: CompactSection): void {
  compactSection.value = section;
}

/** The compact layout has no pages: a page shown in the wide layout becomes its matching tab. */
export function followNarrowLayout(): void {
  const page = activePage.value;
  if (page === "player") return;
  compactSection.value = page;
  activePage.value = "player";
}

/**
 * Widening shows the page that matches the compact tab, so a page kept from the last run (which
 * the window's narrow first frame turned into its tab) comes back once the window is wide.
 */
export function followWideLayout(): void {
  const section = compactSection.value;
  if (activePage.value !== "player" || section === "nowplaying") return;
  activePage.value = section;
}
