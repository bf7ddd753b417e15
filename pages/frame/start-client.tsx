import "./global.css";
import { effect } from "@preact/signals";
import { hydrate } from "preact";
import { Frame } from "./frame";
import { applyHead } from "./head";
import { parsePayload, PAYLOAD_ELEMENT_ID } from "./payload";
import { createRouter, type RouterEnv } from "./router";
import type { RouteTable } from "./route-table";

const here = () => location.pathname + location.search + location.hash;

function browserRouterEnv(): RouterEnv {
  return {
    fetch: (url, init) => fetch(url, init),
    location,
    history,
    console,
  };
}

/** Hydrates the page's first rendering and takes over its route changes. */
export async function startClient(routes: RouteTable): Promise<void> {
  const embedded = document.getElementById(PAYLOAD_ELEMENT_ID)?.textContent ?? "";
  const payload = parsePayload(embedded);
  const mount = document.getElementById("app");
  if (!payload || !mount || !(await routes.load(payload.route))) {
    throw new Error("the page file holds no payload of a known route");
  }

  const router = createRouter({
    buildId: payload.buildId,
    initial: { route: payload.route, path: here(), head: payload.head },
    env: browserRouterEnv(),
    loadRoute: routes.load,
  });
  // A route change that fails falls back to loading the page.
  addEventListener("popstate", () => void router.restore(here()));

  let shown = router.current.peek();
  effect(() => {
    const view = router.current.value;
    applyHead(document, view.head);
    if (view !== shown) scrollTo(0, 0);
    shown = view;
  });

  hydrate(<Frame view={router.current} navigator={router} routes={routes} />, mount);
}
