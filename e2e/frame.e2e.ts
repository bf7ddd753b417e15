import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startPlayer } from "./harness";

const ORIGIN = "rivo://player";
const TITLE = "RIVO Player - Professional Music Player for Coaches";
const DESCRIPTION = "Premium DJ-style music player for gymnastics routines and training sessions";

let player: Awaited<ReturnType<typeof startPlayer>>;
let browser: WebdriverIO.Browser;

beforeAll(async () => {
  player = await startPlayer();
  browser = player.browser;
});

afterAll(async () => {
  await player?.stop();
});

interface PageState {
  path: string;
  route: string | null;
  title: string;
  description: string | null;
  text: string;
  rootClasses: string[];
  marker: unknown;
}

/** What the window shows now, read from the live document. */
function pageState(): Promise<PageState> {
  return browser.execute(() => {
    const payload = document.getElementById("rivo-payload")?.textContent ?? "";
    let route: string | null = null;
    try {
      route = (JSON.parse(payload) as { route?: string }).route ?? null;
    } catch {
      route = null;
    }
    return {
      path: location.pathname,
      route,
      title: document.title,
      description:
        document.querySelector<HTMLMetaElement>('meta[name="description"]')?.content ?? null,
      text: document.getElementById("app")?.textContent ?? "",
      rootClasses: [...document.documentElement.classList],
      marker: (window as unknown as { frameMarker?: unknown }).frameMarker,
    };
  });
}

/** Records the addresses the page fetches from now on, and marks the document. */
function watchDocument(): Promise<void> {
  return browser.execute(() => {
    const w = window as unknown as { frameMarker?: string; fetched?: string[] };
    w.frameMarker = "kept";
    w.fetched = [];
    const original = window.fetch.bind(window);
    window.fetch = (input, init) => {
      w.fetched?.push(new URL(String(input), location.href).pathname);
      return original(input, init);
    };
  });
}

function fetched(): Promise<string[]> {
  return browser.execute(() => (window as unknown as { fetched?: string[] }).fetched ?? []);
}

/**
 * Moves through the page history to a path the way the back button does, repeating the history
 * event until the frame has started and answered it with a payload request.
 */
async function historyMoveTo(path: string): Promise<void> {
  await browser.execute((target: string) => history.pushState(null, "", target), path);
  await browser.waitUntil(
    async () => {
      // The document may be unloading for a full page load while we ask.
      const moved = await browser
        .execute((target: string) => {
          if ((window as unknown as { frameMarker?: string }).frameMarker !== "kept") return true;
          dispatchEvent(new PopStateEvent("popstate"));
          const seen = (window as unknown as { fetched?: string[] }).fetched ?? [];
          return seen.includes(target === "/" ? "/index.txt" : `${target}.txt`);
        }, path)
        .catch(() => false);
      return moved;
    },
    { timeout: 10_000, timeoutMsg: `the frame never asked for the payload of ${path}` },
  );
}

describe("page frame", () => {
  it.each(["/", "/login", "/signup", "/signup/success"])(
    "route %s shows the shared title and description",
    async (path) => {
      await browser.url(`${ORIGIN}${path}`);
      const page = await pageState();
      expect(page.route).toBe(path);
      expect(page.title).toBe(TITLE);
      expect(page.description).toBe(DESCRIPTION);
    },
  );

  it("changes from the start page to the login route inside the same document", async () => {
    await browser.url(`${ORIGIN}/`);
    const startText = (await pageState()).text;
    await watchDocument();
    await historyMoveTo("/login");
    await browser.waitUntil(
      async () => {
        const { text } = await pageState();
        return text !== "" && text !== startText;
      },
      { timeoutMsg: "the login route never showed" },
    );
    const page = await pageState();
    expect(page.marker).toBe("kept");
    expect(page.path).toBe("/login");
    expect(await fetched()).toContain("/login.txt");
    expect(page.rootClasses).not.toContain("native-wrapper");
    expect(page.rootClasses).not.toContain("standalone");
  });

  it("ends a change to a route that does not exist at the start page, loaded in full", async () => {
    await browser.url(`${ORIGIN}/login`);
    await watchDocument();
    await historyMoveTo("/no-such-route");
    await browser.waitUntil(async () => (await pageState()).marker !== "kept", {
      timeoutMsg: "the page was never loaded in full",
    });
    const page = await pageState();
    expect(page.path).toBe("/no-such-route");
    expect(page.route).toBe("/");
    expect(page.title).toBe(TITLE);
  });

  it("answers an unknown address with the start page", async () => {
    await browser.url(`${ORIGIN}/nowhere/at/all`);
    const page = await pageState();
    expect(page.route).toBe("/");
    expect(page.text).not.toContain("could not be found");
  });

  it("shows the not-found page by its file name", async () => {
    await browser.url(`${ORIGIN}/404.html`);
    const page = await pageState();
    expect(page.title).toBe("404: This page could not be found.");
    expect(page.text).toContain("404");
    expect(page.text).toContain("This page could not be found.");
    const robots = await browser.execute(
      () => document.querySelector<HTMLMetaElement>('meta[name="robots"]')?.content ?? null,
    );
    expect(robots).toBe("noindex");
  });

  it("shows no scroll bar on a page far taller than the window, and still scrolls", async () => {
    await browser.url(`${ORIGIN}/`);
    const bars = await browser.execute(() => {
      const tall = document.createElement("div");
      tall.style.height = "20000px";
      document.body.appendChild(tall);
      const box = document.createElement("div");
      box.style.cssText = "height: 200px; overflow: auto";
      box.innerHTML = '<div style="height: 5000px"></div>';
      document.body.prepend(box);
      window.scrollTo(0, 3000);
      box.scrollTop = 1000;
      // Overlay scroll bars take no space anyway, so also ask whether any bar would be drawn.
      const drawn = (element: Element) =>
        (getComputedStyle(element) as CSSStyleDeclaration & { scrollbarWidth?: string })
          .scrollbarWidth !== "none" &&
        getComputedStyle(element, "::-webkit-scrollbar").display !== "none";
      return {
        drawn: [document.documentElement, document.body, box].some(drawn),
        pageBar: window.innerWidth - document.documentElement.clientWidth,
        boxBar: box.offsetWidth - box.clientWidth,
        pageScrolled: window.scrollY,
        boxScrolled: box.scrollTop,
      };
    });
    expect(bars.drawn).toBe(false);
    expect(bars.pageBar).toBe(0);
    expect(bars.boxBar).toBe(0);
    expect(bars.pageScrolled).toBeGreaterThan(0);
    expect(bars.boxScrolled).toBeGreaterThan(0);
  });
});
