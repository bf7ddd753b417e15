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

/** The head of the player's own pages. */
export const APP_HEAD: RouteHead = {
  title: SITE_TITLE,
  description: SITE_DESCRIPTION,
  noindex: false,
};

/** The frame's own page for a path that names no route. */
export const NOT_FOUND_PAGE: RouteDef = {
  key: NOT_FOUND_ROUTE,
  pageFiles: ["/_not-found.html", "/404.html"],
  module: "pages/frame/not-found.tsx",
  head: { title: NOT_FOUND_TITLE, description: SITE_DESCRIPTION, noindex: true },
  preloadFonts: false,
  load: () => import("./not-found").then((m) => m.NotFoundPage),
};

/** The routes the frame shows, handed to it by whoever assembles the pages. */
export interface RouteTable {
  readonly routes: readonly RouteDef[];
  find(key: string): RouteDef | undefined;
  /** Loads a route's module once; false when no route has that key. */
  load(key: string): Promise<boolean>;
  /** The component of a route whose module has been loaded. */
  loaded(key: string): ComponentType | undefined;
}

export function createRouteTable(routes: readonly RouteDef[]): RouteTable {
  const components = new Map<string, ComponentType>();
  const find = (key: string) => routes.find((route) => route.key === key);
  return {
    routes,
    find,
    async load(key) {
      const route = find(key);
      if (!route) return false;
      if (!components.has(key)) components.set(key, await route.load());
      return true;
    },
    loaded: (key) => components.get(key),
  };
}

/** "/" → "/index.txt", "/login" → "/login.txt": the full payload file of a route. */
export function payloadFileOf(route: RouteDef): string {
  return route.key === "/" ? "/index.txt" : `${route.key}.txt`;
}
