// Which page the wide layout shows and which section the compact layout shows. Both are kept
// with the preferences, so a start shows what the coach last had.
import { signal, type Signal } from "@preact/signals-core";

export type ActivePage = "player" | "playlists" | "settings";
export type CompactSection = "nowplaying" | "playlists" | "settings";

export interface ScreenPages {
  activePage: Signal<ActivePage>;
  compactSection: Signal<CompactSection>;
  showPage(page: ActivePage): void;
  showSection(section: CompactSection): void;
  /** The compact layout has no pages: a page shown in the wide layout becomes its matching tab. */
  followNarrowLayout(): void;
  /**
   * Widening shows the page that matches the compact tab, so a page kept from the last run (which
   * the window's narrow first frame turned into its tab) comes back once the window is wide.
   */
  followWideLayout(): void;
}

export function createScreenPages(): ScreenPages {
  const activePage = signal<ActivePage>("player", { name: "activePage" });
  const compactSection = signal<CompactSection>("nowplaying", { name: "compactSection" });
  return {
    activePage,
    compactSection,
    showPage(page) {
      activePage.value = page;
    },
    showSection(section) {
      compactSection.value = section;
    },
    followNarrowLayout() {
      const page = activePage.value;
      if (page === "player") return;
      compactSection.value = page;
      activePage.value = "player";
    },
    followWideLayout() {
      const section = compactSection.value;
      if (activePage.value !== "player" || section === "nowplaying") return;
      activePage.value = section;
    },
  };
}
