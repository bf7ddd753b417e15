// A season's hundred playlist cards are drawn a screenful at a time, one batch a frame, so the
// first screen does not wait for cards the coach has to scroll to.
import { useEffect, useState } from "preact/hooks";

/** Cards drawn at once: about what a window shows on its first screen. */
export const CARD_BATCH = 12;

/** How many of `total` cards to draw after `drawn` were: one more batch, or all when fewer. */
export function nextDrawn(drawn: number, total: number, batch = CARD_BATCH): number {
  return Math.min(total, Math.max(drawn, 0) + batch);
}

/** The count of cards to draw now; grows by a batch each frame until every card is drawn. */
export function useCardBatches(total: number): number {
  const [drawn, setDrawn] = useState(() => nextDrawn(0, total));
  useEffect(() => {
    if (drawn >= total) return;
    const frame = requestAnimationFrame(() => setDrawn(nextDrawn(drawn, total)));
    return () => cancelAnimationFrame(frame);
  }, [drawn, total]);
  return Math.min(total, Math.max(drawn, nextDrawn(0, total)));
}
