// Which page the wide layout shows and which section the compact layout shows. Neither is
// stored: every load starts on the player.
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
