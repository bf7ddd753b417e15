// Runs the benchmark page's soak in the player's web view and waits for its figures. The page
// works on its own; the driver only looks in now and then, as a single long call would time out.
export interface SoakPlan {
  tracks: number;
  seconds: number;
  gap: number;
  rounds: number;
}

/** The player's soak, or its floor: a bare element playing the same plan. */
export type SoakBench = "soakBench" | "bareSoakBench";

/**
 * `onLook` hears, at each look, how many plays have ended so far (a runner samples the memory
 * once per round with it).
 */
export async function runSoak(
  browser: WebdriverIO.Browser,
  plan: SoakPlan,
  onLook?: (endedPlays: number) => void,
  bench: SoakBench = "soakBench",
): Promise<Record<string, unknown>> {
  await browser.execute(
    (p: SoakPlan, name: SoakBench) => {
      const page = window as unknown as {
        soakResult: unknown;
        rivoBench: Record<SoakBench, (plan: SoakPlan) => Promise<unknown>>;
      };
      page.soakResult = null;
      void page.rivoBench[name](p).then(
        (figures) => (page.soakResult = figures),
        (error: unknown) => (page.soakResult = { error: String(error) }),
      );
    },
    plan,
    bench,
  );
  for (;;) {
    await new Promise((r) => setTimeout(r, 2000));
    if (onLook) {
      const ended = await browser.execute(
        () =>
          (window as unknown as { soakProgress?: { endedPlays: number } }).soakProgress
            ?.endedPlays ?? 0,
      );
      onLook(ended);
    }
    const result = await browser.execute(
      () => (window as unknown as { soakResult: Record<string, unknown> | null }).soakResult,
    );
    if (result) return result;
  }
}
