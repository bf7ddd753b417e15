// Small page actions for the account tests: WebKitWebDriver has no element clicks or typing,
// so the tests set fields and press buttons through the page.

export const BACKEND_BINARY = new URL("../../build/backend/rivo-player-automation", import.meta.url)
  .pathname;

/** A full page load of a path, then the frame is ready. */
export async function openPath(browser: WebdriverIO.Browser, path: string): Promise<void> {
  await browser.execute((target: string) => location.assign(target), path);
  await waitForPath(browser, path);
  await browser.waitUntil(
    async () => (await browser.execute(() => document.readyState)) === "complete",
    { timeout: 10000, interval: 50 },
  );
}

export async function waitForPath(browser: WebdriverIO.Browser, path: string): Promise<void> {
  await browser.waitUntil(
    async () => (await browser.execute(() => location.pathname).catch(() => "")) === path,
    {
      timeout: 10000,
      interval: 50,
      timeoutMsg: `the page did not reach ${path}`,
    },
  );
}

/** Types into the fields named by id, as the input events of typing would. */
export async function fill(
  browser: WebdriverIO.Browser,
  values: Record<string, string>,
): Promise<void> {
  await browser.execute((fields: Record<string, string>) => {
    for (const [id, value] of Object.entries(fields)) {
      const input = document.getElementById(id) as HTMLInputElement | null;
      if (!input) throw new Error(`no field ${id}`);
      input.value = value;
      input.dispatchEvent(new Event("input", { bubbles: true }));
    }
  }, values);
}

export async function click(browser: WebdriverIO.Browser, selector: string): Promise<void> {
  await browser.execute((target: string) => {
    const element = document.querySelector<HTMLElement>(target);
    if (!element) throw new Error(`nothing matches ${target}`);
    element.click();
  }, selector);
}

export function textOf(browser: WebdriverIO.Browser, selector: string): Promise<string | null> {
  return browser.execute(
    (target: string) => document.querySelector(target)?.textContent ?? null,
    selector,
  );
}

export function textsOf(browser: WebdriverIO.Browser, selector: string): Promise<string[]> {
  return browser.execute(
    (target: string) => [...document.querySelectorAll(target)].map((e) => e.textContent ?? ""),
    selector,
  );
}

/** Waits until the selector's text equals the expected one; returns it for the assertion. */
export async function waitForText(
  browser: WebdriverIO.Browser,
  selector: string,
  expected: string,
): Promise<string | null> {
  let last: string | null = null;
  await browser
    .waitUntil(async () => (last = await textOf(browser, selector)) === expected, {
      timeout: 10000,
      interval: 50,
    })
    .catch(() => undefined);
  return last;
}

/** Presses the form's submit button and waits until the request, if any, has ended. */
export async function submitForm(browser: WebdriverIO.Browser): Promise<void> {
  await click(browser, "button[type=submit]");
  await browser.waitUntil(
    async () =>
      await browser.execute(
        () => !document.querySelector<HTMLButtonElement>("button[type=submit]")?.disabled,
      ),
    { timeout: 10000, interval: 50 },
  );
}
