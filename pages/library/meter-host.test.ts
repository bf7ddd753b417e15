import { expect, it } from "vitest";
import { localHost } from "./meter-host";

const shape = { rate: 8000, channels: 1, frames: 8000 };

it("starts each track afresh, so a track abandoned midway leaves nothing in the next", async () => {
  const host = localHost();
  await host.start(shape);
  await host.feed([new Float32Array(8000).fill(0.9)]);
  // The loud track's decoding failed here: no finish.
  await host.start(shape);
  await host.feed([new Float32Array(8000)]);
  expect(await host.finish()).toMatchObject({ loudnessLufs: null, truePeakDbtp: null });
});

it.each([
  { name: "audio before its shape", steps: ["feed"] },
  { name: "a second finish", steps: ["start", "finish", "finish"] },
])("answers $name with a failure, not a result", async ({ steps }) => {
  const host = localHost();
  const run = async () => {
    for (const step of steps) {
      if (step === "start") await host.start(shape);
      if (step === "feed") await host.feed([new Float32Array(10)]);
      if (step === "finish") await host.finish();
    }
  };
  await expect(run()).rejects.toThrow();
});
