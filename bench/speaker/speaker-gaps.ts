// Gaps timed at the speaker: the real engine in the real web view (the benchmark page's gap
// case: two 1 s tones, the countdown's three beeps between them) plays into a null sink of a
// PulseAudio server of the bench's own, whose monitor parec records. The recording gives the
// gap as the gymnast hears it (the first tone's last sound to the second's first), each beep's
// place, and how late the second tone comes after the end of the countdown its beeps mark; each
// beside the element's own figure. Goal: every gap within 10 ms of its setting at the speaker.
// Run under an X server: scripts/with-xvfb npx jiti bench/speaker/speaker-gaps.ts
import { spawn } from "node:child_process";
import { resolve } from "node:path";
import { inPage, startPlayer } from "../../e2e/harness";
import { startSoundServer } from "../../e2e/fixtures/sound-server";
import { soundStretches } from "./onsets";

const RATE = 48000;
// Every gap within 10 ms of its setting at the speaker; the music within 10 ms of the countdown's
// end its beeps mark.
const GOAL_MS = 10;
const LATE_FLOOR_MS = 10;
const gaps = (process.env.GAPS ?? "5 10").split(" ").map(Number);
const binary = resolve(import.meta.dirname, "../../build/bench-player");

interface GapFigure {
  errorMs: number;
  playCalledMs: number;
  events: string;
  audioClockErrorMs: number;
  beepsAfterEnd: number[];
}

const sound = await startSoundServer([{ name: "bench", description: "Bench-Speaker" }]);
const player = await startPlayer({ binary, env: { PULSE_SERVER: sound.address } });
await player.browser.setTimeout({ script: 5 * 60 * 1000 });

console.log(
  "== gaps at the speaker: a null sink's monitor recorded by parec (ms, each ÷ its floor)",
);
console.log(
  `${"gap".padEnd(6)}${"element".padStart(9)}${"÷ floor".padStart(9)}${"audio clock".padStart(13)}` +
    `${"speaker".padStart(9)}` +
    `${"÷ floor".padStart(9)}${"late".padStart(7)}${"÷ floor".padStart(9)}` +
    `   beeps after the end, speaker (element) s`,
);
const ratio = (ms: number, floor: number) => (Math.abs(ms) / floor).toFixed(2).padStart(9);
try {
  for (const gap of gaps) {
    const recorder = spawn(
      "parec",
      [
        `--server=${sound.address}`,
        "--device=bench.monitor",
        "--format=s16le",
        `--rate=${RATE}`,
        "--channels=1",
        "--raw",
        "--latency-msec=10",
      ],
      { stdio: ["ignore", "pipe", "inherit"] },
    );
    const chunks: Buffer[] = [];
    recorder.stdout.on("data", (chunk: Buffer) => chunks.push(chunk));
    // The recorder's stream is up before the first tone plays.
    await new Promise((done) => setTimeout(done, 500));
    const figure = await inPage<GapFigure>(
      player.browser,
      `return rivoBench.gapBench(${gap}, 2000);`,
    );
    // The second tone sounds 2 s before it is paused; its start is what counts.
    await new Promise((done) => setTimeout(done, 500));
    recorder.kill();
    await new Promise((done) => recorder.once("exit", done));
    const bytes = Buffer.concat(chunks);
    const samples = new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
    const stretches = soundStretches(samples, RATE);
    const beeps = figure.beepsAfterEnd.length;
    const first = stretches[0];
    const second = stretches[1 + beeps];
    const heardBeeps = first ? stretches.slice(1, 1 + beeps).map((b) => b.start - first.end) : [];
    const beepText = heardBeeps
      .map((at, i) => `${at.toFixed(3)} (${figure.beepsAfterEnd[i]!.toFixed(3)})`)
      .join(", ");
    // EVENTS=1: when the play was asked for (its lead before zero) and the element's reports.
    if (process.env.EVENTS) console.log(`play asked ${figure.playCalledMs} ms; ${figure.events}`);
    const element = `${`${gap} s`.padEnd(6)}${String(figure.errorMs).padStart(9)}${ratio(figure.errorMs, GOAL_MS)}${String(figure.audioClockErrorMs).padStart(13)}`;
    if (!first || !second) {
      // Said as it is: the speaker did not hear the second tone the element reported playing.
      console.log(
        `${element}${"—".padStart(9)}${"—".padStart(9)}${"—".padStart(7)}${"—".padStart(9)}   ${beepText}; ` +
          `heard ${stretches.length} of ${beeps + 2} sounds in ${(samples.length / RATE).toFixed(1)} s`,
      );
      continue;
    }
    const speakerMs = (second.start - first.end - gap) * 1000;
    // The countdown ends where its last beep says: as far after it as on the audio clock.
    const lastBeep = figure.beepsAfterEnd.at(-1) ?? 0;
    const countdownEnd = first.end + (heardBeeps.at(-1) ?? 0) + (gap - lastBeep);
    const lateMs = (second.start - countdownEnd) * 1000;
    console.log(
      `${element}${speakerMs.toFixed(1).padStart(9)}${ratio(speakerMs, GOAL_MS)}` +
        `${lateMs.toFixed(1).padStart(7)}${ratio(lateMs, LATE_FLOOR_MS)}   ${beepText}`,
    );
  }
} finally {
  await player.stop();
  sound.stop();
}
