// The bottom bar in the real executable: at every window width its captions, icons, values and
// buttons each keep their own space, in the first start's values and in the longest ones.
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import { resizeInner } from "./fixtures/window";
import { saveShot } from "./fixtures/screenshot";
import { click, clickButton, pickFiles, sendToSession, textOf, waitForText } from "./fixtures/page";
import { wavFile } from "./fixtures/wav";

let sessions: PlayerSession[] = [];

afterEach(async () => {
  for (const session of sessions) await session.stop();
  sessions = [];
});

/**
 * What overlaps in the bar as it stands: every pair of visible items (icons, captions, minus,
 * values, plus, switches, the session button) that share pixels, items outside the bar or the
 * window, and a session label outside its button. Captions and values are measured by their
 * text, which can run past the box that holds it.
 */
function barFaults(browser: WebdriverIO.Browser): Promise<string[]> {
  return browser.execute(() => {
    type Box = { left: number; top: number; right: number; bottom: number };
    const union = (boxes: Box[]): Box | null =>
      boxes.length === 0
        ? null
        : {
            left: Math.min(...boxes.map((b) => b.left)),
            top: Math.min(...boxes.map((b) => b.top)),
            right: Math.max(...boxes.map((b) => b.right)),
            bottom: Math.max(...boxes.map((b) => b.bottom)),
          };
    const textBox = (element: Element): Box | null => {
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      const boxes: Box[] = [];
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (!node.textContent?.trim()) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        boxes.push(...range.getClientRects());
      }
      return union(boxes);
    };
    const bar = document.querySelector("[data-bottom-bar]")!;
    const parts: [name: string, selector: string, text: boolean][] = [
      ["icon", ".bar-icon, .bar-inline > svg", false],
      ["caption", ".bar-caption", true],
      ["minus", '[aria-label$=" down"]', false],
      ["value", ".stepper-value, .bar-value, [data-text=bar-total]", true],
      ["plus", '[aria-label$=" up"]', false],
      ["switch", "[role=switch]", false],
    ];
    const items: { name: string; box: Box | null }[] = [];
    for (const group of bar.querySelectorAll("[data-bar-group]")) {
      for (const [part, selector, text] of parts) {
        for (const element of group.querySelectorAll(selector)) {
          const box = text ? textBox(element) : element.getBoundingClientRect();
          items.push({ name: `${group.getAttribute("data-bar-group")} ${part}`, box });
        }
      }
    }
    const button = bar.querySelector("[data-session-button]")!;
    const buttonBox = button.getBoundingClientRect();
    items.push({ name: "session button", box: buttonBox });

    const faults: string[] = [];
    const barBox = bar.getBoundingClientRect();
    const inside = (a: Box, b: Box) =>
      a.left >= b.left - 0.5 &&
      a.right <= b.right + 0.5 &&
      a.top >= b.top - 0.5 &&
      a.bottom <= b.bottom + 0.5;
    const area = { left: 0, right: innerWidth, top: barBox.top, bottom: barBox.bottom };
    for (const { name, box } of items) {
      if (!box || box.right - box.left < 1 || box.bottom - box.top < 1)
        faults.push(`${name}: not shown`);
      else if (!inside(box, area)) faults.push(`${name}: outside the bar`);
    }
    const label = textBox(button);
    if (!label || !inside(label, buttonBox)) faults.push("session label: outside its button");
    // Half a pixel either way is rounding, not an overlap.
    const overlap = (a: Box, b: Box) =>
      Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
      Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
    for (let i = 0; i < items.length; i++) {
      for (let j = i + 1; j < items.length; j++) {
        const a = items[i]!;
        const b = items[j]!;
        if (a.box && b.box && overlap(a.box, b.box)) faults.push(`${a.name} × ${b.name}`);
      }
    }
    return faults;
  });
}

// Wide form from 768 px (the first start is 800 × 600), narrow below; portrait and landscape bars.
const WINDOWS: [width: number, height: number][] = [
  [800, 600],
  [768, 900],
  [900, 600],
  [1023, 700],
  [1024, 768],
  [1280, 800],
  [1536, 900],
  [767, 900],
  [700, 500],
  [480, 800],
];

async function checkEveryWidth(browser: WebdriverIO.Browser, values: string): Promise<string[]> {
  const faults: string[] = [];
  for (const [width, height] of WINDOWS) {
    await resizeInner(browser, width, height);
    for (const fault of await barFaults(browser)) faults.push(`${width} × ${height}: ${fault}`);
    await saveShot(browser, `bar-${values}-${width}x${height}`);
  }
  return faults;
}

describe("bottom bar", () => {
  it("keeps every caption, icon, value and button apart at every window width", async () => {
    const session = await startPlayer();
    sessions.push(session);
    const { browser } = session;
    const faults = await checkEveryWidth(browser, "first");

    // The longest values: a 3-hour session, gap 120, 99 rounds, back-to-back on.
    await resizeInner(browser, 1280, 800);
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", [wavFile("Floor.wav", 2)]);
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-playlist-card]")),
      { timeout: 15000, interval: 50, timeoutMsg: "no playlist card" },
    );
    await sendToSession(browser);
    await click(browser, '[data-nav="player"]');
    await browser.execute(() => {
      const press = (selector: string, times: number) => {
        for (let i = 0; i < times; i++) document.querySelector<HTMLElement>(selector)!.click();
      };
      press("[data-stepper=Gap] [aria-label='Gap up']", 30);
      press("[data-stepper=Repeat] [aria-label='Repeat up']", 120);
    });
    await click(browser, '[data-bar-group="b2b"] [role=switch]');
    await waitForText(browser, "[data-stepper=Repeat] .stepper-value", (t) => t === "99x");
    expect(await textOf(browser, "[data-stepper=Gap] .stepper-value")).toBe("120 sec");
    expect(await textOf(browser, '[data-bar-group="b2b"] .bar-value')).toBe("On");
    const total = await waitForText(browser, '[data-text="bar-total"]', (t) => /h/.test(t));
    expect(total).toMatch(/^\d+h \d+min$/);
    faults.push(...(await checkEveryWidth(browser, "longest")));

    // A running session's time left beside the plan is the widest the time gets.
    await click(browser, "[data-session-button]");
    await waitForText(browser, '[data-text="bar-left"]', (t) => /h/.test(t));
    faults.push(...(await checkEveryWidth(browser, "running")));

    expect(faults).toEqual([]);
  });
});
