// What the stand-in backend starts with: the coach's account, two cloud playlists and their
// audio, and another coach whose playlist the coach must never see. Ids are UUIDs, as the player
// makes them, and each object lies in its owner's folder, as the bucket's policies require.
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
  /** Objects of the bucket "audio-tracks" by name. */
  objects: Map<string, StoredObject>;
}

export const COACH = { email: "coach@example.com", password: "vault-floor-42" };
export const COACH_ID = "c0ac4000-0000-4000-8000-000000000001";
export const OTHER_COACH = { email: "other@example.com", password: "beam-bars-17" };
export const OTHER_COACH_ID = "c0ac4000-0000-4000-8000-000000000002";

export const FLOOR_ID = "5d0f1a52-1111-4c1e-9a55-000000000001";
export const BEAM_ID = "5d0f1a52-2222-4c1e-9a55-000000000002";
export const OTHER_LIST_ID = "5d0f1a52-3333-4c1e-9a55-000000000003";

export const ALPHA_ID = "a1fa0000-0000-4000-8000-000000000001";
export const BETA_ID = "be7a0000-0000-4000-8000-000000000002";
export const GAMMA_ID = "9a77a000-0000-4000-8000-000000000003";
export const DELTA_ID = "de17a000-0000-4000-8000-000000000004";
export const ECHO_ID = "ec40000e-0000-4000-8000-000000000005";
/** Named in the floor playlist's order without a track row. */
export const GHOST_ID = "90570000-0000-4000-8000-000000000006";
export const OTHER_TRACK_ID = "07e40000-0000-4000-8000-000000000007";

/** Where the coach's audio lies in the bucket. */
export const coachPath = (rest: string) => `${COACH_ID}/${rest}`;

/** Fresh fixtures for each backend, so one test's sign-ups never leak into another. */
export function defaultFixtures(): BackendFixtures {
  const track = (
    id: string,
    title: string,
    duration: number,
    path: string,
    playlist: string,
    owner = COACH_ID,
  ) => ({
    id,
    title,
    duration,
    storage_path: path,
    playlist_id: playlist,
    user_id: owner,
    created_at: "2024-03-01T10:00:00.000Z",
  });
  return {
    users: [
      { id: COACH_ID, ...COACH, fullName: "Coach" },
      { id: OTHER_COACH_ID, ...OTHER_COACH, fullName: "Other Coach" },
    ],
    playlists: [
      // Older first here; the list query asks for newest first.
      {
        id: BEAM_ID,
        user_id: COACH_ID,
        name: "Beam Warm-up",
        track_order: [],
        created_at: "2024-02-01T09:00:00Z",
      },
      {
        id: FLOOR_ID,
        user_id: COACH_ID,
        name: "Floor Routines",
        // Delta fails to download; the ghost has no track row.
        track_order: [BETA_ID, GHOST_ID, ALPHA_ID, DELTA_ID],
        created_at: "2024-03-01T09:00:00Z",
      },
      {
        id: OTHER_LIST_ID,
        user_id: OTHER_COACH_ID,
        name: "Vault Finals",
        track_order: [OTHER_TRACK_ID],
        // The newest of all: were it visible, it would head the coach's list.
        created_at: "2024-04-01T09:00:00Z",
      },
    ],
    tracks: [
      track(ALPHA_ID, "Alpha Tumble", 2, coachPath("floor/alpha-tumble.wav"), FLOOR_ID),
      track(BETA_ID, "Beta Leap", 3, coachPath("floor/beta-leap.wav"), FLOOR_ID),
      track(GAMMA_ID, "Gamma Turn", 2, coachPath("floor/gamma-turn.wav"), FLOOR_ID),
      track(DELTA_ID, "Delta Missing", 4, coachPath("floor/delta-missing.wav"), FLOOR_ID),
      track(ECHO_ID, "Echo Balance", 2, coachPath("beam/"), BEAM_ID),
      track(
        OTHER_TRACK_ID,
        "Vault Run",
        2,
        `${OTHER_COACH_ID}/vault/run.wav`,
        OTHER_LIST_ID,
        OTHER_COACH_ID,
      ),
    ],
    objects: new Map([
      [coachPath("floor/alpha-tumble.wav"), { bytes: toneWav(2, 440), type: "audio/wav" }],
      [coachPath("floor/beta-leap.wav"), { bytes: toneWav(3, 550), type: "audio/wav" }],
      [coachPath("floor/gamma-turn.wav"), { bytes: toneWav(2, 660), type: "audio/wav" }],
      // Served without a content type.
      [coachPath("beam/"), { bytes: toneWav(2, 330) }],
      [`${OTHER_COACH_ID}/vault/run.wav`, { bytes: toneWav(2, 770), type: "audio/wav" }],
    ]),
  };
}
