// How the window reaches the screen on this machine, where GL runs in software (as under Xvfb):
// started as `make run` starts it, the player has GTK put it on screen with cairo rather than
// through software GL; a renderer the user names is kept. The shell says which renderer GTK
// gave the window, at debug level, once the window is realized.
import { describe, expect, it } from "vitest";
import { exitStatus, launch, pressUntilExit } from "./desktop";
import { newDataDir, PRODUCT_BINARY } from "./harness";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe("drawing where GL runs in software", () => {
  it.each([
    { started: "with no renderer named", env: { GSK_RENDERER: undefined }, by: "GskCairoRenderer" },
    { started: "with GSK_RENDERER=gl", env: { GSK_RENDERER: "gl" }, by: "GskGLRenderer" },
  ])("$started, the window is drawn by $by", async ({ env, by }) => {
    const player = await launch(PRODUCT_BINARY, newDataDir(), {
      ...env,
      G_MESSAGES_DEBUG: "rivo-shell",
    });
    try {
      // The line is written as the window appears; the pipe may bring it a moment later.
      const drawnBy = () => /window drawn by (\w+)/.exec(player.output())?.[1];
      for (let attempt = 0; attempt < 50 && !drawnBy(); attempt++) await sleep(100);
      expect(drawnBy()).toBe(by);
      expect(await pressUntilExit(player, "ctrl+q")).toBe(0);
    } finally {
      player.child.kill("SIGKILL");
      await exitStatus(player, 1000);
    }
  });
});
