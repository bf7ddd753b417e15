import { signal, type ReadonlySignal } from "@preact/signals-core";
import {
  parsePayload,
  parseSegment,
  pathOf,
  payloadBody,
  payloadUrl,
  ROUTE_REQUEST_HEADERS,
  segmentUrl,
  type FetchedResponse,
  type RouteHead,
} from "./payload";

/** What the frame shows: the route, the address it was reached by, and the document head. */
export interface RouteView {
  route: string;
  path: string;
  head: RouteHead;
}

export interface RouterEnv {
  fetch(url: string, init: { headers: Record<string, string> }): Promise<FetchedResponse>;
  location: { assign(url: string): void; replace(url: string): void };
  history: {
    pushState(data: unknown, unused: string, url: string): void;
    replaceState(data: unknown, unused: string, url: string): void;
  };
  console: { error(...data: unknown[]): void };
}

export interface RouterOptions {
  /** Identity of the running page build, from the loaded page's embedded payload. */
  buildId: string;
  initial: RouteView;
  env: RouterEnv;
  /** Makes a route renderable; false when the running build has no such route. */
  loadRoute(key: string): Promise<boolean>;
}

/** How a route change ended. */
export type RouteChange = "rendered" | "full-load" | "superseded";

export interface NavigateOptions {
  /** Take the place of the current history entry instead of adding one. */
  replace?: boolean;
}

/** The part of the router that pages and links use. */
export interface Navigator {
  navigate(target: string, options?: NavigateOptions): Promise<RouteChange>;
  prefetch(target: string): Promise<void>;
}

export interface Router extends Navigator {
  current: ReadonlySignal<RouteView>;
  /** The address changed through the history (back, forward): show it without a new entry. */
  restore(target: string): Promise<RouteChange>;
}

export function createRouter({ buildId, initial, env, loadRoute }: RouterOptions): Router {
  const current = signal<RouteView>(initial);
  const prefetched = new Set<string>();
  // Only the latest route change may touch the page; older ones are dropped when they settle.
  let latest = 0;

  // "push" adds a history entry, "replace" takes the current one's place, "history" shows an
  // entry the user moved to.
  type Entry = "push" | "replace" | "history";

  function fullLoad(target: string, entry: Entry): RouteChange {
    if (entry === "push") env.location.assign(target);
    else env.location.replace(target);
    return "full-load";
  }

  async function change(target: string, entry: Entry): Promise<RouteChange> {
    const ticket = ++latest;
    let body: string | null;
    try {
      const response = await env.fetch(payloadUrl(target), {
        headers: { ...ROUTE_REQUEST_HEADERS },
      });
      body = await payloadBody(response);
    } catch (error) {
      if (ticket !== latest) return "superseded";
      env.console.error(
        `Failed to fetch the payload of ${target}. Falling back to browser navigation:`,
        error,
      );
      return fullLoad(target, entry);
    }
    if (ticket !== latest) return "superseded";

    const payload = body === null ? null : parsePayload(body);
    // A payload of another build may name routes or modules this page does not have.
    if (payload === null || payload.buildId !== buildId) return fullLoad(target, entry);

    let renderable: boolean;
    try {
      renderable = await loadRoute(payload.route);
    } catch {
      renderable = false;
    }
    if (ticket !== latest) return "superseded";
    if (!renderable) return fullLoad(target, entry);

    if (entry === "push") env.history.pushState({ route: payload.route }, "", target);
    if (entry === "replace") env.history.replaceState({ route: payload.route }, "", target);
    current.value = { route: payload.route, path: target, head: payload.head };
    return "rendered";
  }

  async function prefetch(target: string): Promise<void> {
    const path = pathOf(target);
    if (prefetched.has(path)) return;
    prefetched.add(path);
    try {
      const response = await env.fetch(segmentUrl(path, "__tree"), {
        headers: { ...ROUTE_REQUEST_HEADERS, "RIVO-Prefetch": "1" },
      });
      const body = await payloadBody(response);
      const segment = body === null ? null : parseSegment(body);
      if (segment === null || segment.buildId !== buildId) return;
      await loadRoute(segment.route);
    } catch {
      // A failed prefetch only means the route change does the work later.
      prefetched.delete(path);
    }
  }

  return {
    current,
    navigate: (target, options) => change(target, options?.replace ? "replace" : "push"),
    restore: (target) =>
      pathOf(target) === pathOf(current.peek().path)
        ? Promise.resolve<RouteChange>("rendered")
        : change(target, "history"),
    prefetch,
  };
}

/** The parts of a click the router decides on. */
export interface ClickLike {
  button: number;
  defaultPrevented: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/**
 * Whether a click on a link to href becomes a route change inside the frame. Clicks that ask for
 * a new window or tab, and links leaving the page origin, keep the browser's own handling.
 */
export function isRouteClick(click: ClickLike, href: string, target?: string | null): boolean {
  if (click.button !== 0 || click.defaultPrevented) return false;
  if (click.metaKey || click.ctrlKey || click.shiftKey || click.altKey) return false;
  if (target && target !== "_self") return false;
  return href.startsWith("/") && !href.startsWith("//");
}
