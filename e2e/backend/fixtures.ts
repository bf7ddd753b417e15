// What the stand-in backend serves: one known account, two cloud playlists and their audio.
import { toneWav } from "./tones";

export interface StoredObject {
  bytes: Uint8Array;
  /** Content type sent with the download; none when absent. */
  type?: string;
}

export interface BackendFixtures {
  users: { id: string; email: string; password: string; fullName: string }[];
  playlists: Record<string, unknown>[];
  tracks: Record<string, unknown>[];
  objects: Map<string, StoredObject>;
}

export const COACH = { email: "coach@example.com", password: "vault-floor-42" };

export const FLOOR_ID = "5d0f1a52-1111-4c1e-9a55-000000000001";
export const BEAM_ID = "5d0f1a52-2222-4c1e-9a55-000000000002";

/** Fresh fixtures for each backend, so one test's sign-ups never leak into another. */
export function defaultFixtures(): BackendFixtures {
  const track = (id: string, title: string, duration: number, path: string, playlist: string) => ({
    id,
    title,
    duration,
    storage_path: path,
    playlist_id: playlist,
    created_at: "2024-03-01T10:00:00.000Z",
  });
  return {
    users: [
      {
        id: "c0ac4000-0000-4000-8000-000000000001",
        ...COACH,
        fullName: "Coach",
      },
    ],
    playlists: [
      // Older first here; the list query asks for newest first.
      {
        id: BEAM_ID,
        name: "Beam Warm-up",
        track_order: [],
        created_at: "2024-02-01T09:00:00Z",
      },
      {
        id: FLOOR_ID,
        name: "Floor Routines",
        // "delta" fails to download; "ghost" has no track row.
        track_order: ["beta", "ghost", "alpha", "delta"],
        created_at: "2024-03-01T09:00:00Z",
      },
    ],
    tracks: [
      track("alpha", "Alpha Tumble", 2, "floor/alpha-tumble.wav", FLOOR_ID),
      track("beta", "Beta Leap", 3, "floor/beta-leap.wav", FLOOR_ID),
      track("gamma", "Gamma Turn", 2, "floor/gamma-turn.wav", FLOOR_ID),
      track("delta", "Delta Missing", 4, "floor/delta-missing.wav", FLOOR_ID),
      track("echo", "Echo Balance", 2, "beam/", BEAM_ID),
    ],
    objects: new Map([
      ["floor/alpha-tumble.wav", { bytes: toneWav(2, 440), type: "audio/wav" }],
      ["floor/beta-leap.wav", { bytes: toneWav(3, 550), type: "audio/wav" }],
      ["floor/gamma-turn.wav", { bytes: toneWav(2, 660), type: "audio/wav" }],
      // Served without a content type.
      ["beam/", { bytes: toneWav(2, 330) }],
    ]),
  };
}
