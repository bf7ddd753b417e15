import { beforeEach, describe, expect, it } from "vitest";
import { closeOnPressOutside, createRowMenu, type RowMenu } from "./row-menu";

let menu: RowMenu;
beforeEach(() => {
  menu = createRowMenu();
});

describe("a playlist row's actions", () => {
  it.each<[string, string[], string | null]>([
    ["one row opened", ["a"], "a"],
    ["the same row's button again", ["a", "a"], null],
    ["another row opened: one at a time", ["a", "b"], "b"],
  ])("%s", (_case, presses, open) => {
    for (const id of presses) menu.toggleRowMenu(id);
    expect(menu.openRowMenu.value).toBe(open);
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

    menu.toggleRowMenu("a");
    const stop = closeOnPressOutside(doc, menu, () => row);
    press(load);
    expect(menu.openRowMenu.value).toBe("a");
    press({});
    expect(menu.openRowMenu.value).toBeNull();
    stop();
    menu.toggleRowMenu("a");
    press({});
    expect(menu.openRowMenu.value).toBe("a");
  });
});
