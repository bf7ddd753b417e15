// A timer made by the coach, as a track of the queue or a playlist: its length is its duration,
// its settings travel on the record, and its small file stands where a track's audio would.
import {
  timerFields,
  timerFile,
  timerSpec,
  timerUrl,
  type TimerPreset,
  type TimerSpec,
} from "./timer-fields";
import { formatDuration, type Track } from "./track";

export const TIMER_LABEL = "Timer";
export const CUSTOM_TIMER_TITLE = "Timer";

/** A fresh timer track; null when the settings make no timer (no length, or too long). */
export function makeTimerTrack(
  settings: TimerSpec & { title?: string; preset?: TimerPreset["id"] },
  now: () => Date = () => new Date(),
): Track | null {
  const fields = timerFields({
    timerSeconds: settings.seconds,
    timerCalls: settings.calls,
    timerClosing: settings.closing,
    timerPreset: settings.preset,
  });
  const spec = timerSpec(fields);
  if (!spec) return null;
  const title = settings.title?.trim() || CUSTOM_TIMER_TITLE;
  const id = crypto.randomUUID();
  const file = timerFile(title, spec, fields.timerPreset);
  return {
    id,
    title,
    sub: TIMER_LABEL,
    duration: formatDuration(spec.seconds),
    fileName: file.name,
    url: timerUrl(id, spec),
    durationSeconds: spec.seconds,
    uploadedAt: now().toISOString(),
    file,
    ...fields,
  };
}
