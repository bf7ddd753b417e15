// A routine without music: a timer the session runs like a track (the beam's time limit, the
// clock to remount after a fall, a touch warm-up). Optional fields of the stored records; a record
// without them is a track with music, so every record stored before timers existed loads as it did.

export interface TimerFields {
  /** The timer's length in seconds; a record with a valid one is a timer. */
  timerSeconds?: number;
  /** Seconds left at which a call sounds and shows, largest first. */
  timerCalls?: number[];
  /** A closing signal sounds when the time is up. */
  timerClosing?: boolean;
  /** The preset it was made from; absent for the coach's own. */
  timerPreset?: TimerPresetId;
}

export type TimerPresetId = "beam" | "fall" | "touch" | "touch-bars";

export interface TimerSpec {
  seconds: number;
  calls: number[];
  closing: boolean;
}

export interface TimerPreset extends TimerSpec {
  id: TimerPresetId;
  title: string;
}

export const TIMER_PRESETS: readonly TimerPreset[] = [
  { id: "beam", title: "Beam Routine", seconds: 90, calls: [10], closing: true },
  { id: "fall", title: "Fall Clock", seconds: 30, calls: [20, 10], closing: true },
  { id: "touch", title: "Touch Warm-up", seconds: 30, calls: [], closing: true },
  { id: "touch-bars", title: "Touch Warm-up (Bars)", seconds: 50, calls: [], closing: true },
];

/** Longer than any training block a coach times; a typing slip must not make an endless timer. */
export const MAX_TIMER_SECONDS = 3600;
export const MAX_TIMER_CALLS = 10;
/** The file every timer keeps in place of music: its own settings as text, so it stores like audio. */
export const TIMER_FILE_TYPE = "application/x-rivo-timer";
const TIMER_URL_PREFIX = "rivo-timer:";

const finite = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);
const whole = (value: number) => Math.round(value);

/** The timer `source` stands for, cleaned; null when it is a track with music. */
export function timerSpec(source: TimerFields): TimerSpec | null {
  if (!finite(source.timerSeconds)) return null;
  const seconds = whole(source.timerSeconds);
  if (seconds < 1 || seconds > MAX_TIMER_SECONDS) return null;
  const raw = Array.isArray(source.timerCalls) ? source.timerCalls : [];
  const calls = [...new Set(raw.filter(finite).map(whole))]
    .filter((left) => left > 0 && left < seconds)
    .sort((a, b) => b - a)
    .slice(0, MAX_TIMER_CALLS);
  return { seconds, calls, closing: source.timerClosing !== false };
}

export function isTimer(source: TimerFields): boolean {
  return timerSpec(source) !== null;
}

/** The timer fields to store for `source`: none for a track with music. */
export function timerFields(source: TimerFields): TimerFields {
  const spec = timerSpec(source);
  if (!spec) return {};
  const fields: TimerFields = {
    timerSeconds: spec.seconds,
    timerCalls: spec.calls,
    timerClosing: spec.closing,
  };
  const preset = TIMER_PRESETS.find((known) => known.id === source.timerPreset);
  if (preset) fields.timerPreset = preset.id;
  return fields;
}

/** As the stores compare records: a replaced list of calls is another record to write. */
export function sameTimer(a: TimerFields, b: TimerFields): boolean {
  return (
    a.timerSeconds === b.timerSeconds &&
    a.timerCalls === b.timerCalls &&
    a.timerClosing === b.timerClosing &&
    a.timerPreset === b.timerPreset
  );
}

/** The address the player plays a timer through: its own, never a file's. */
export function timerUrl(id: string, spec: TimerSpec): string {
  const calls = spec.calls.join(",");
  return `${TIMER_URL_PREFIX}${encodeURIComponent(id)}?s=${spec.seconds}&c=${calls}&e=${spec.closing ? 1 : 0}`;
}

/** The timer a play address names, or null for a file's address. */
export function timerOfUrl(url: string): TimerSpec | null {
  if (!url.startsWith(TIMER_URL_PREFIX)) return null;
  const query = new URLSearchParams(url.slice(url.indexOf("?") + 1));
  const calls = (query.get("c") ?? "").split(",").filter(Boolean).map(Number);
  return timerSpec({
    timerSeconds: Number(query.get("s")),
    timerCalls: calls,
    timerClosing: query.get("e") !== "0",
  });
}

/** Where a record's track plays from: its timer's address, or an object URL of its file. */
export function playUrlOf(
  record: TimerFields & { id: string; file: File },
  makeUrl: (file: File) => string,
): string {
  const spec = timerSpec(record);
  return spec ? timerUrl(record.id, spec) : makeUrl(record.file);
}

/** The file a timer keeps: its settings as text, named after it. */
export function timerFile(title: string, spec: TimerSpec, preset?: TimerPresetId): File {
  const text = JSON.stringify(preset ? { ...spec, preset } : spec);
  return new File([text], `${title}.timer`, { type: TIMER_FILE_TYPE });
}

/** "Calls at 0:20 and 0:10 left" style summary of a timer's calls. */
export function timerSummary(spec: TimerSpec): string {
  const clock = (seconds: number) =>
    `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
  const calls = spec.calls.map(clock);
  const parts = [clock(spec.seconds)];
  if (calls.length > 0) parts.push(`calls at ${calls.join(", ")} left`);
  if (spec.closing) parts.push("closing signal");
  return parts.join(" · ");
}

/** The coach's own calls, typed as whole seconds separated by commas or spaces. */
export function parseCalls(text: string): number[] {
  return text
    .split(/[\s,;]+/)
    .filter(Boolean)
    .map(Number)
    .filter((value) => Number.isFinite(value));
}

/** Longer than any timer's settings file; a bigger file of the type is not read. */
const MAX_TIMER_FILE_BYTES = 4096;

/**
 * The timer fields a file of a timer's type holds (a timer that came back from the cloud, whose
 * rows have no columns for them); none for audio, or a file that does not read as a timer.
 */
export async function timerFieldsOfFile(file: File): Promise<TimerFields> {
  if (file.type !== TIMER_FILE_TYPE || file.size > MAX_TIMER_FILE_BYTES) return {};
  try {
    const read: unknown = JSON.parse(await file.text());
    if (typeof read !== "object" || read === null) return {};
    const spec = read as Partial<Record<keyof TimerSpec | "preset", unknown>>;
    return timerFields({
      timerSeconds: spec.seconds as number,
      timerCalls: spec.calls as number[],
      timerClosing: spec.closing !== false,
      timerPreset: spec.preset as TimerPresetId,
    });
  } catch {
    return {};
  }
}
