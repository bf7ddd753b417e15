// Small fakes shared by the library's tests: audio files, a fresh database, a controllable probe,
// and a library of a test's own.
import { signal } from "@preact/signals-core";
import { IDBFactory } from "fake-indexeddb";
import { createLocalDatabase, type LocalDatabase } from "../library/database";
import { createLibrary, type Library, type LibraryOptions } from "../library/library";
import type { SessionHold } from "../library/session-hold";
import type { Track } from "../library/track";
import type { TrackRecordFields } from "../library/track-record";

export function audioFile(name: string, type = "audio/mpeg", bytes = name): File {
  return new File([bytes], name, { type });
}

/** A file whose bytes can no longer be read, like one on a removed stick. */
export function unreadableFile(name: string, type = "audio/mpeg"): File {
  const file = audioFile(name, type);
  const fail = () => Promise.reject(new DOMException("gone", "NotReadableError"));
  file.arrayBuffer = fail;
  file.slice = () => {
    const part = new Blob(["x"]);
    part.arrayBuffer = fail;
    return part;
  };
  return file;
}

/** A file whose bytes arrive when the test releases them. */
export function slowFile(name: string) {
  const file = audioFile(name);
  let release = () => {};
  const read = new Promise<void>((resolve) => (release = resolve));
  const slice = file.slice.bind(file);
  let reads = 0;
  file.slice = (...args: Parameters<Blob["slice"]>) => {
    reads += 1;
    const part = slice(...args);
    const bytes = part.arrayBuffer.bind(part);
    part.arrayBuffer = () => read.then(bytes);
    return part;
  };
  return { file, release, reads: () => reads };
}

export interface TestDatabase {
  factory: IDBFactory;
  database: LocalDatabase;
  logged: Array<[string, unknown]>;
  /** The same stored data, as a page started afresh would see it. */
  reopen(): LocalDatabase;
}

export function testDatabase(): TestDatabase {
  const factory = new IDBFactory();
  const logged: Array<[string, unknown]> = [];
  const make = () =>
    createLocalDatabase({
      indexedDB: () => factory,
      logWriteFailure: (text, error) => logged.push([text, error]),
    });
  return { factory, database: make(), logged, reopen: make };
}

/** A record with every field set to a value the cleaning keeps; a new field must be added here. */
export function everyTrackField(): Required<TrackRecordFields> {
  return {
    id: "full",
    title: "Floor final",
    fileName: "Floor final.mp3",
    durationSeconds: 95,
    uploadedAt: "2026-11-20T18:05:00.000Z",
    loudnessLufs: -14.5,
    truePeakDbtp: -1,
    peaks: [0, 0.25, 1],
    silentStretches: [[0, 0.5]],
    startSeconds: 2.5,
    endSeconds: 80,
    fadeOutSeconds: 3,
    tempoPercent: -5,
    gainOffsetDb: 1.5,
    ruleProfile: "custom",
    ruleMinSeconds: 60,
    ruleMaxSeconds: 90,
    ruleTimedFrom: "sound",
    entryGymnast: "Mia Keller",
    entryNumber: "214",
    entryLevel: "Level 8",
    entryClub: "North Gym",
    timerSeconds: 90,
    timerCalls: [10],
    timerClosing: true,
    timerPreset: "beam",
  };
}

let trackCount = 0;

export function track(id: string, title = id, file = audioFile(`${title}.mp3`)): Track {
  trackCount += 1;
  return {
    id,
    title,
    sub: "Uploaded Track",
    duration: "1:00",
    fileName: file.name,
    url: `blob:test/${id}/${trackCount}`,
    durationSeconds: 60,
    uploadedAt: "2024-05-01T09:30:00.000Z",
    file,
  };
}

/** A probe whose answers the test gives by file name, in whatever order it likes. */
export function controlledProbe() {
  const waiting = new Map<string, { resolve: (s: number) => void; reject: (e: unknown) => void }>();
  let made = 0;
  const revoked: string[] = [];
  return {
    revoked,
    services: {
      makeUrl: (file: File) => `blob:test/${file.name}/${++made}`,
      revokeUrl: (url: string) => void revoked.push(url),
      probe: (url: string) =>
        new Promise<number>((resolve, reject) => {
          waiting.set(url.split("/")[1]!, { resolve, reject });
        }),
      now: () => new Date("2024-05-01T09:30:00.000Z"),
    },
    succeed(name: string, seconds = 60) {
      waiting.get(name)!.resolve(seconds);
    },
    fail(name: string) {
      waiting.get(name)!.reject(new Error("damaged"));
    },
    pending: () => [...waiting.keys()],
  };
}

/** A probe that answers at once: files named "bad…" fail, every other file lasts 60 s. */
export const instantServices = {
  makeUrl: (file: File) => `blob:test/${file.name}`,
  revokeUrl: () => {},
  probe: (url: string) =>
    url.startsWith("blob:test/bad") ? Promise.reject(new Error("damaged")) : Promise.resolve(60),
  now: () => new Date("2024-05-01T09:30:00.000Z"),
};

export const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * A library of its own over a fresh in-memory database, importing with `instantServices` unless
 * told otherwise. Nothing is loaded or stored until the test starts it.
 */
export function testLibrary(options: Partial<LibraryOptions> = {}): Library {
  return createLibrary({
    database: options.database ?? testDatabase().database,
    importServices: options.importServices ?? instantServices,
    undoTimer: options.undoTimer,
  });
}

/** An undo window's clock the test runs by hand: `elapse()` fires every timer set so far. */
export function manualTimer() {
  let timers: Array<{ run: () => void; cancelled: boolean }> = [];
  return {
    setTimer(run: () => void) {
      const timer = { run, cancelled: false };
      timers.push(timer);
      return () => void (timer.cancelled = true);
    },
    elapse() {
      const due = timers;
      timers = [];
      for (const timer of due) if (!timer.cancelled) timer.run();
    },
  };
}

/**
 * A session stand-in for library tests without a player: the test sets what is current, and the
 * routines the library reports edited are kept (and taken where the stand-in holds them).
 */
export function fakeSession() {
  const current = signal<Track | null>(null);
  const sounding = signal<readonly (Track | null)[]>([]);
  const edits: Track[] = [];
  const hold: SessionHold = {
    current,
    sounding,
    edited(track) {
      edits.push(track);
      if (current.peek()?.id === track.id) current.value = track;
    },
  };
  return { current, sounding, edits, hold };
}
