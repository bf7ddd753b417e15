// The soak's floor: one bare audio element playing the same tones one after another, with the
// same gaps and no player around it. What the web view's own media stack keeps growing by shows
// here; what the soak grows by beyond it is the player's.
import type { SoakPlan, SoakProgress } from "./soak";
import { storedToneTracks } from "./stored-tones";

export async function bareSoakBench(plan: SoakPlan): Promise<{ endedPlays: number }> {
  const element = new Audio();
  // Held for the whole run, as the player holds its tracks.
  const tracks = await storedToneTracks(plan, "Bare");
  const progress: SoakProgress = { endedPlays: 0 };
  (window as unknown as { soakProgress: SoakProgress }).soakProgress = progress;
  const ended = () =>
    new Promise<void>((resolve) =>
      element.addEventListener("ended", () => resolve(), { once: true }),
    );
  for (let round = 0; round < plan.rounds; round++) {
    for (const track of tracks) {
      element.src = track.url;
      const end = ended();
      await element.play();
      await end;
      progress.endedPlays++;
      await new Promise((resolve) => setTimeout(resolve, plan.gap * 1000));
    }
  }
  for (const track of tracks) URL.revokeObjectURL(track.url);
  return { endedPlays: progress.endedPlays };
}
