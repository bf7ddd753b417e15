import type { ComponentType } from "preact";
import type { RouteHead } from "./payload";

export const SITE_TITLE = "RIVO Player - Professional Music Player for Coaches";
export const SITE_DESCRIPTION =
  "Premium DJ-style music player for gymnastics routines and training sessions";
export const NOT_FOUND_TITLE = "404: This page could not be found.";

/** Key of the page shown when the frame finds no route for a path. */
export const NOT_FOUND_ROUTE = "/_not-found";

export interface RouteDef {
  /** Route path; also the key that payloads name. */
  key: string;
  /** Page files written for the route (the first is its own; more are byte-identical copies). */
  pageFiles: readonly string[];
  /** Source of the route's module, so the build can preload its script and styles. */
  module: string;
  head: RouteHead;
  /** Whether the page preloads the Latin font files. */
  preloadFonts: boolean;
  load(): Promise<ComponentType>;
}

const appHead: RouteHead = { title: SITE_TITLE, description: SITE_DESCRIPTION, noindex: false };

// One entry per route; each route's content lives in its own module, loaded when first shown.
export const ROUTES: readonly RouteDef[] = [
  {
    key: "/",
    pageFiles: ["/index.html"],
    module: "pages/frame/routes/start.tsx",
    head: appHead,
    preloadFonts: true,
    load: () => import("./routes/start").then((m) => m.StartRoute),
  },
  {
    key: "/login",
    pageFiles: ["/login.html"],
    module: "pages/frame/routes/login.tsx",
    head: appHead,
    preloadFonts: true,
    load: () => import("./routes/login").then((m) => m.LoginRoute),
  },
  {
    key: "/signup",
    pageFiles: ["/signup.html"],
    module: "pages/frame/routes/signup.tsx",
    head: appHead,
    preloadFonts: true,
    load: () => import("./routes/signup").then((m) => m.SignupRoute),
  },
  {
    key: "/signup/success",
    pageFiles: ["/signup/success.html"],
    module: "pages/frame/routes/signup-success.tsx",
    head: appHead,
    preloadFonts: true,
    load: () => import("./routes/signup-success").then((m) => m.SignupSuccessRoute),
  },
  {
    key: NOT_FOUND_ROUTE,
    pageFiles: ["/_not-found.html", "/404.html"],
    module: "pages/frame/not-found.tsx",
    head: { title: NOT_FOUND_TITLE, description: SITE_DESCRIPTION, noindex: true },
    preloadFonts: false,
    load: () => import("./not-found").then((m) => m.NotFoundPage),
  },
];

export function findRoute(key: string): RouteDef | undefined {
  return ROUTES.find((route) => route.key === key);
}

/** "/" → "/index.txt", "/login" → "/login.txt": the full payload file of a route. */
export function payloadFileOf(route: RouteDef): string {
  return route.key === "/" ? "/index.txt" : `${route.key}.txt`;
}

const loaded = new Map<string, ComponentType>();

/** Loads a route's module once; false when no route has that key. */
export async function loadRoute(key: string): Promise<boolean> {
  const route = findRoute(key);
  if (!route) return false;
  if (!loaded.has(key)) loaded.set(key, await route.load());
  return true;
}

/** The component of a route whose module has been loaded. */
export function loadedRoute(key: string): ComponentType | undefined {
  return loaded.get(key);
}
