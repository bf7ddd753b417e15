// The length a track lands with: what its bytes say where they say it exactly, a decode where they
// contradict themselves (cut or damaged), else null, which leaves the audio element's answer.
import type { Limiter } from "../limiter";
import { WHOLE_DECODE_BYTES } from "../measure-file";
import { readFileLength } from "./read-length";

export interface TrueLengthOptions {
  /** Seconds of sound the audio engine gets out of the file. */
  decode(file: Blob): Promise<number>;
  /** Who lets a decode start: a decode holds the whole file and its sound at once. */
  limit: Limiter;
}

export async function trueLength(file: File, options: TrueLengthOptions): Promise<number | null> {
  let verdict;
  try {
    verdict = await readFileLength(file);
  } catch {
    return null;
  }
  if (verdict.kind === "exact") return verdict.seconds;
  // A decode holds the whole file and its sound: a large damaged file keeps the element's answer.
  if (verdict.kind === "unknown" || file.size > WHOLE_DECODE_BYTES) return null;
  try {
    const seconds = await options.limit(() => options.decode(file));
    return Number.isFinite(seconds) && seconds > 0 ? seconds : null;
  } catch {
    return null;
  }
}
