// How much of a track the coach really heard. A file cut short may still end its play at the
// length its header promised: the element's clock jumps from where the sound stopped to that end
// in an instant. A jump the wall clock did not take part in was not heard.
import type { Clock } from "../clock";

// The element reports its clock a few times a second; slack for a busy page.
const JUMP_SECONDS = 1;

export interface HeardLength {
  /** The element's clock moved on (timeupdate). */
  moved(position: number): void;
  /** A new position by request (a seek, a new source): counted as heard from there. */
  restart(position: number): void;
  /** The length heard when the play ends with the element's clock at `position`. */
  lengthAtEnd(position: number): number;
}

export function createHeardLength(clock: Pick<Clock, "now">): HeardLength {
  let heard = 0;
  let last = 0;
  let lastAt = clock.now();
  return {
    moved(position) {
      const now = clock.now();
      const media = position - last;
      const wall = (now - lastAt) / 1000;
      if (media <= wall + JUMP_SECONDS) heard = position;
      last = position;
      lastAt = now;
    },
    restart(position) {
      heard = last = position;
      lastAt = clock.now();
    },
    lengthAtEnd(position) {
      return position - heard > JUMP_SECONDS ? heard : position;
    },
  };
}
