import { describe, expect, it } from "vitest";
import { createLimiter, mapLimited } from "./limiter";

/** Tasks the test settles by hand, counting how many run at once. */
function handTasks() {
  let running = 0;
  let most = 0;
  const started: number[] = [];
  const open = new Map<number, { ok: (v: string) => void; fail: (e: Error) => void }>();
  return {
    run(item: number) {
      running += 1;
      most = Math.max(most, running);
      started.push(item);
      return new Promise<string>((ok, fail) => open.set(item, { ok, fail })).finally(
        () => (running -= 1),
      );
    },
    settle(item: number, fail = false) {
      const task = open.get(item)!;
      open.delete(item);
      if (fail) task.fail(new Error(`task ${item}`));
      else task.ok(`result ${item}`);
    },
    open: () => [...open.keys()],
    started,
    most: () => most,
  };
}

const turn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe("the limiter", () => {
  it.each([1, 2, 4])(
    "runs at most %i at once, starts in order, and gives results in the items' order",
    async (max) => {
      const tasks = handTasks();
      const items = Array.from({ length: 9 }, (_, i) => i);
      const all = mapLimited(items, createLimiter(max), (item) => tasks.run(item));
      // Settle from the back of whatever runs, so results come back out of order.
      while (tasks.open().length > 0) {
        expect(tasks.open().length).toBeLessThanOrEqual(max);
        tasks.settle(Math.max(...tasks.open()));
        await turn();
      }
      expect(await all).toEqual(items.map((i) => `result ${i}`));
      expect(tasks.most()).toBe(max);
      // Waiting tasks start first come, first served.
      expect(tasks.started).toEqual(items);
    },
  );

  it("shares its limit between callers", async () => {
    const tasks = handTasks();
    const limit = createLimiter(2);
    const first = mapLimited([1, 2, 3], limit, (i) => tasks.run(i));
    const second = mapLimited([4, 5], limit, (i) => tasks.run(i));
    await turn();
    expect(tasks.open()).toEqual([1, 2]);
    tasks.settle(1);
    await turn();
    expect(tasks.open()).toEqual([2, 3]);
    for (const item of [2, 3, 4, 5]) {
      tasks.settle(item);
      await turn();
    }
    expect(await first).toEqual(["result 1", "result 2", "result 3"]);
    expect(await second).toEqual(["result 4", "result 5"]);
    expect(tasks.most()).toBe(2);
  });

  it("frees the place of a task that fails or throws at once", async () => {
    const limit = createLimiter(1);
    const failed = limit(() => Promise.reject(new Error("bad file")));
    const thrown = limit<string>(() => {
      throw new Error("no URL");
    });
    const after = limit(() => Promise.resolve("went on"));
    await expect(failed).rejects.toThrow("bad file");
    await expect(thrown).rejects.toThrow("no URL");
    await expect(after).resolves.toBe("went on");
  });

  it.each([0, -1, 1.5, Number.NaN])("refuses a limit of %s", (max) => {
    expect(() => createLimiter(max)).toThrow(RangeError);
  });
});
