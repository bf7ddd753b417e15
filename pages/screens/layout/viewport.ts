// The window size and what follows from it: which layout, which bottom bar and how tall it is.
import { computed, signal, type ReadonlySignal } from "@preact/signals-core";

export const WIDE_LAYOUT_MIN_WIDTH = 1024;
export const WIDE_BAR_MIN_WIDTH = 768;

export interface Viewport {
  width: number;
  height: number;
}

export interface LayoutMetrics {
  wide: boolean;
  wideBar: boolean;
  /** Height of the bottom bar in px. */
  barHeight: number;
  /** Height of the wide grid or the compact column in px. */
  mainHeight: number;
}

export function layoutFor({ width, height }: Viewport): LayoutMetrics {
  const wide = width >= WIDE_LAYOUT_MIN_WIDTH;
  const wideBar = width >= WIDE_BAR_MIN_WIDTH;
  const landscape = width > height;
  const barHeight = landscape ? 70 : wideBar ? 80 : 100;
  const reserved = wide ? 100 : landscape ? 70 : 110;
  return {
    wide,
    wideBar,
    barHeight,
    mainHeight: Math.max(0, height - reserved),
  };
}

export interface ViewportState {
  viewport: ReadonlySignal<Viewport>;
  layout: ReadonlySignal<LayoutMetrics>;
  /** Follows the window's size; returns the stop. */
  watch(source: ResizeSource): () => void;
}

interface ResizeSource {
  readonly innerWidth: number;
  readonly innerHeight: number;
  addEventListener(type: "resize", listener: () => void): void;
  removeEventListener(type: "resize", listener: () => void): void;
}

export function createViewport(): ViewportState {
  // Until the window is measured, as on the prerendered page.
  const viewport = signal<Viewport>({ width: 1280, height: 800 }, { name: "viewport" });
  const layout = computed(() => layoutFor(viewport.value), { name: "layout" });
  return {
    viewport,
    layout,
    watch(source) {
      const measure = () => {
        const { innerWidth: width, innerHeight: height } = source;
        const now = viewport.value;
        if (now.width !== width || now.height !== height) viewport.value = { width, height };
      };
      measure();
      source.addEventListener("resize", measure);
      return () => source.removeEventListener("resize", measure);
    },
  };
}
