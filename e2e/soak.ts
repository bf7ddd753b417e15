// Runs the benchmark page's soak in the player's web view and waits for its figures. The page
// works on its own; the driver only looks in now and then, as a single long call would time out.
export interface SoakPlan {
  tracks: number;
  seconds: number;
  gap: number;
  rounds: number;
}

/**
 * `onLook` hears, at each look, how many plays have ended so far (a runner samples the memory
 * once per round with it).
 */
export async function runSoak(
  browser: WebdriverIO.Browser,
  plan: SoakPlan,
  onLook?: (endedPlays: number) => void,
): Promise<Record<string, unknown>> {
  await browser.execute((p: SoakPlan) => {
    const page = window as unknown as {
      soakResult: unknown;
      rivoBench: { soakBench(plan: SoakPlan): Promise<unknown> };
    };
    page.soakResult = null;
    void page.rivoBench.soakBench(p).then(
      (figures) => (page.soakResult = figures),
      (error: unknown) => (page.soakResult = { error: String(error) }),
    );
  }, plan);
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
