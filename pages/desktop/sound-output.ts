// The coach's speaker: the shell lists the sound server's outputs and moves the player's music
// and beeps to the one chosen here (by its server name; none chosen leaves it to the system).
// The choice is kept in the page's local storage with the output's name as the coach saw it, so
// that an output gone mid-session is still named on every screen while the sound plays on where
// the system falls back, until it comes back and the sound returns to it.
import { computed, signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
import { shellBridge } from "./shell-bridge";

export interface SoundOutput {
  /** The server's name of the output, the key of the choice. */
  name: string;
  /** What the coach reads. */
  description: string;
}

export interface OutputsState {
  connected: boolean;
  outputs: SoundOutput[];
  /** The server's name of the output the system falls back on. */
  fallback: string;
}

/** The kept choice; an empty name is the system's own choice. */
export type OutputChoice = SoundOutput;

export const SYSTEM_CHOICE: OutputChoice = { name: "", description: "" };
export const SYSTEM_OUTPUT_TEXT = "System Default";
export const SOUND_OUTPUT_KEY = "rivo-player:sound-output";

const isText = (value: unknown): value is string => typeof value === "string";

/** The shell's answer as JSON text, or null for anything that is not a list. */
export function parseOutputsState(text: string): OutputsState | null {
  try {
    return outputsStateOf(JSON.parse(text));
  } catch {
    return null;
  }
}

/** The shell's answer, or null for anything that is not a list. */
export function outputsStateOf(value: unknown): OutputsState | null {
  if (typeof value !== "object" || value === null) return null;
  const v = value as Record<string, unknown>;
  if (!Array.isArray(v.outputs)) return null;
  const outputs = v.outputs.flatMap((entry: unknown) => {
    if (typeof entry !== "object" || entry === null) return [];
    const { name, description } = entry as Record<string, unknown>;
    if (!isText(name) || name === "") return [];
    return [{ name, description: isText(description) && description ? description : name }];
  });
  return {
    connected: v.connected === true,
    outputs,
    fallback: isText(v.fallback) ? v.fallback : "",
  };
}

export function parseChoice(text: string | null): OutputChoice {
  if (!text) return SYSTEM_CHOICE;
  try {
    const value = JSON.parse(text) as Record<string, unknown>;
    if (isText(value.name) && isText(value.description) && value.name.length <= 512) {
      return { name: value.name, description: value.description };
    }
  } catch {
    // An unreadable choice is the system's.
  }
  return SYSTEM_CHOICE;
}

/** The sentence every screen shows while the chosen output is gone, or null while all is well. */
export function lostOutputText(choice: OutputChoice, state: OutputsState | null): string | null {
  if (!state?.connected || choice.name === "") return null;
  if (state.outputs.some((output) => output.name === choice.name)) return null;
  const fallback = state.outputs.find((output) => output.name === state.fallback);
  const speaker = choice.description || choice.name;
  return fallback
    ? `"${speaker}" is not connected: playing on "${fallback.description}"`
    : `"${speaker}" is not connected`;
}

/** The rows of the choice in Settings: the system's, every output, and a gone choice kept. */
export function choiceRows(choice: OutputChoice, state: OutputsState | null): SoundOutput[] {
  const rows = [{ name: "", description: SYSTEM_OUTPUT_TEXT }, ...(state?.outputs ?? [])];
  if (choice.name !== "" && !rows.some((row) => row.name === choice.name)) {
    rows.push({ name: choice.name, description: `${choice.description || choice.name} (gone)` });
  }
  return rows;
}

export type ChoiceStorage = Pick<Storage, "getItem" | "setItem">;

export interface SoundOutputs {
  /** Whether the page runs in the player's window, where the outputs can be listed. */
  available: boolean;
  state: ReadonlySignal<OutputsState | null>;
  choice: ReadonlySignal<OutputChoice>;
  lost: ReadonlySignal<string | null>;
  choose(name: string): void;
  stop(): void;
}

export function createSoundOutputs(win: Window, storage: ChoiceStorage | null): SoundOutputs {
  const bridge = shellBridge(win);
  const available = bridge.listens;
  const state = signal<OutputsState | null>(null, { name: "soundOutputs" });
  let kept: string | null = null;
  try {
    kept = storage?.getItem(SOUND_OUTPUT_KEY) ?? null;
  } catch (error) {
    console.error("Failed to read the chosen speaker:", error);
  }
  const choice = signal(parseChoice(kept), { name: "soundOutputChoice" });
  const notListed = (why: unknown) => console.warn("The sound outputs could not be listed:", why);
  // Each ask tells the shell the choice again, and is answered with the outputs there are now.
  const ask = () => {
    if (!available) return;
    bridge.call("soundOutput", choice.peek().name).then((answer) => {
      const parsed = outputsStateOf(answer);
      if (parsed) state.value = parsed;
      else notListed(answer);
    }, notListed);
  };
  const stopHearing = bridge.on("soundOutputsChanged", ask);
  ask();
  return {
    available,
    state,
    choice,
    lost: computed(() => lostOutputText(choice.value, state.value)),
    choose(name) {
      const output = state.peek()?.outputs.find((entry) => entry.name === name);
      const next = name === "" || !output ? SYSTEM_CHOICE : output;
      if (name !== "" && !output) return;
      choice.value = next;
      try {
        storage?.setItem(SOUND_OUTPUT_KEY, JSON.stringify(next));
      } catch (error) {
        console.error("Failed to keep the chosen speaker:", error);
      }
      ask();
    },
    stop: stopHearing,
  };
}

/** `current` holds the model while it runs, for Settings and the notice on every screen. */
export function startSoundOutputs(
  win: Window,
  storage: ChoiceStorage | null,
  current: Signal<SoundOutputs | null>,
): () => void {
  const model = createSoundOutputs(win, storage);
  current.value = model;
  return () => {
    model.stop();
    if (current.peek() === model) current.value = null;
  };
}
