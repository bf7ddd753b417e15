import { afterEach, describe, expect, it } from "vitest";
import { closeOnPressOutside, closeRowMenu, openRowMenu, toggleRowMenu } from "./row-menu";

afterEach(closeRowMenu);

describe("a playlist row's actions", () => {
  it.each<[string, string[], string | null]>([
    ["one row opened", ["a"], "a"],
    ["the same row's button again", ["a", "a"], null],
    ["another row opened: one at a time", ["a", "b"], "b"],
  ])("%s", (_case, presses, open) => {
    for (const id of presses) toggleRowMenu(id);
    expect(openRowMenu.value).toBe(open);
  });

  it("close on a press outside the open row, not on one inside it, until stopped", () => {
    let listener: ((event: Event) => void) | null = null;
    const doc = {
      addEventListener: (_type: string, run: (event: Event) => void) => (listener = run),
      removeEventListener: () => (listener = null),
    } as unknown as Document;
    const load = {};
    const row = { contains: (node: unknown) => node === load } as unknown as Element;
    const press = (target: unknown) => listener?.({ target } as unknown as Event);

    toggleRowMenu("a");
    const stop = closeOnPressOutside(doc, () => row);
    press(load);
    expect(openRowMenu.value).toBe("a");
    press({});
    expect(openRowMenu.value).toBeNull();
    stop();
    toggleRowMenu("a");
    press({});
    expect(openRowMenu.value).toBe("a");
  });
});
