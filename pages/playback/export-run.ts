// A coach's export carried out through the shell: the folder is chosen in the shell's own folder
// chooser, and each routine is ordered, its stored audio handed over one piece at a time, and
// written, one routine after another, so a playlist's audio is never in memory at once. The
// first routine that fails ends the export: a full or pulled-out stick would fail the rest too.
// Framework-free.
import type { ExportError, ExportOrder, ShellBridge } from "../desktop/shell-bridge";
import type { RenderPlan } from "./export-plan";

/** Bytes of audio handed over at a time; the shell takes no larger piece. */
export const PIECE_BYTES = 1024 * 1024;

/** How long a failed hand-over waits for the shell's word on why before it says so itself. */
const SHELL_WORD_MS = 5000;

export interface ExportPort {
  bridge: Pick<ShellBridge, "call" | "on">;
  /** Hands one piece of a job's audio to the shell; rejects when the shell refuses it. */
  sendPiece(job: string, bytes: ArrayBuffer): Promise<void>;
  /** Runs `then` after `ms`; returns the cancel. */
  after(ms: number, then: () => void): () => void;
}

/** The port of the player's window: pieces go as PUTs on the page's own origin. */
export function windowExportPort(win: Window, bridge: ExportPort["bridge"]): ExportPort {
  return {
    bridge,
    async sendPiece(job, bytes) {
      const answer = await win.fetch(`/.export/${encodeURIComponent(job)}`, {
        method: "PUT",
        body: bytes,
      });
      if (!answer.ok) throw new Error(`the shell refused the audio (${answer.status})`);
    },
    after(ms, then) {
      const timer = win.setTimeout(then, ms);
      return () => win.clearTimeout(timer);
    },
  };
}

export interface ExportJob {
  plan: RenderPlan;
  audio: Blob;
  title: string;
}

/** Why an export stopped: the shell's word for the routine, or one of the order's refusals. */
export type ExportProblem =
  Exclude<ExportError, "none"> | "no_folder" | "busy" | "no_room_here" | "not_sent";

export type ExportOutcome =
  | { ok: true; written: string[] }
  | {
      ok: false;
      written: string[];
      /** The routine that failed. */
      title: string;
      problem: ExportProblem;
      message: string;
    };

/** The folder's name as the coach chose it, or null when they cancelled. */
export async function chooseExportFolder(port: ExportPort): Promise<string | null> {
  const answer = (await port.bridge.call("exportFolder", null)) as { name?: unknown } | null;
  return typeof answer?.name === "string" ? answer.name : null;
}

function orderOf(job: ExportJob): ExportOrder {
  const { plan } = job;
  return {
    fileName: plan.fileName,
    format: plan.format,
    startSeconds: plan.startSeconds,
    endSeconds: plan.endSeconds,
    rate: plan.rate,
    gainDb: plan.gainDb,
    fadeOutSeconds: plan.fadeOutSeconds,
    startBeep: plan.startBeep,
    audioBytes: job.audio.size,
  };
}

type Finished = { error: ExportError; message: string };

/** Writes one routine; the shell's word on how it ended. */
async function writeOne(
  port: ExportPort,
  job: ExportJob,
  progress: (share: number) => void,
): Promise<Finished | { error: ExportProblem; message: string }> {
  if (job.audio.size === 0) return { error: "unreadable", message: "The routine has no audio" };
  const answer = (await port.bridge.call("exportRoutine", orderOf(job))) as {
    job?: unknown;
    refused?: unknown;
  } | null;
  if (typeof answer?.job !== "string") {
    const refused = answer?.refused;
    const problem: ExportProblem =
      refused === "no_folder" ||
      refused === "busy" ||
      refused === "folder_gone" ||
      refused === "no_room_here"
        ? refused
        : "not_sent";
    return { error: problem, message: "" };
  }
  const id = answer.job;
  // The shell writes only once the last piece is in, so no word of it can come before this.
  let settle: (finished: Finished) => void = () => {};
  const finished = new Promise<Finished>((resolve) => (settle = resolve));
  const stopProgress = port.bridge.on("exportProgress", (data) => {
    if (data.job === id) progress(data.share);
  });
  const stopFinished = port.bridge.on("exportFinished", (data) => {
    if (data.job === id) settle({ error: data.error, message: data.message });
  });
  try {
    for (let at = 0; at < job.audio.size; at += PIECE_BYTES) {
      const bytes = await job.audio.slice(at, at + PIECE_BYTES).arrayBuffer();
      try {
        await port.sendPiece(id, bytes);
      } catch (error) {
        // The shell says why it refused (no room for the audio); without its word, say so.
        let cancel = () => {};
        const silent = new Promise<Finished>((resolve) => {
          cancel = port.after(SHELL_WORD_MS, () =>
            resolve({ error: "bad_request", message: String(error) }),
          );
        });
        const word = await Promise.race([finished, silent]);
        cancel();
        return word.error === "bad_request" ? { error: "not_sent", message: word.message } : word;
      }
    }
    return await finished;
  } finally {
    stopProgress();
    stopFinished();
  }
}

/**
 * Writes every job in order into the chosen folder; `progress` hears the share of the whole
 * export done (0 to 1) and the routine being written.
 */
export async function runExport(
  port: ExportPort,
  jobs: readonly ExportJob[],
  progress: (share: number, job: ExportJob) => void,
): Promise<ExportOutcome> {
  const written: string[] = [];
  for (const [index, job] of jobs.entries()) {
    progress(index / jobs.length, job);
    let result;
    try {
      result = await writeOne(port, job, (share) => progress((index + share) / jobs.length, job));
    } catch (error) {
      result = { error: "not_sent" as const, message: String(error) };
    }
    if (result.error !== "none") {
      return {
        ok: false,
        written,
        title: job.title,
        problem: result.error,
        message: result.message,
      };
    }
    written.push(job.plan.fileName);
  }
  const last = jobs[jobs.length - 1];
  if (last) progress(1, last);
  return { ok: true, written };
}
