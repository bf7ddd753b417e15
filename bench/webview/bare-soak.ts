// The soak's floor: one bare audio element playing the same tones one after another, with the
// same gaps and no player around it. What the web view's own media stack keeps growing by shows
// here; what the soak grows by beyond it is the player's.
import type { SoakPlan, SoakProgress } from "./soak";
import { toneFile } from "./wav";

export async function bareSoakBench(plan: SoakPlan): Promise<{ endedPlays: number }> {
  const element = new Audio();
  const urls = Array.from({ length: plan.tracks }, (_, i) =>
    URL.createObjectURL(toneFile(`Bare ${i + 1}.wav`, plan.seconds, 330 + i * 110)),
  );
  const progress: SoakProgress = { endedPlays: 0 };
  (window as unknown as { soakProgress: SoakProgress }).soakProgress = progress;
  const ended = () =>
    new Promise<void>((resolve) =>
      element.addEventListener("ended", () => resolve(), { once: true }),
    );
  for (let round = 0; round < plan.rounds; round++) {
    for (const url of urls) {
      element.src = url;
      const end = ended();
      await element.play();
      await end;
      progress.endedPlays++;
      await new Promise((resolve) => setTimeout(resolve, plan.gap * 1000));
    }
  }
  for (const url of urls) URL.revokeObjectURL(url);
  return { endedPlays: progress.endedPlays };
}
