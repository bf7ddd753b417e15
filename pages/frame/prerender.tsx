// Build-time rendering: every route of a table inside the frame, for the page files and payloads.
import { signal } from "@preact/signals";
import { renderToString } from "preact-render-to-string";
import { Frame } from "./frame";
import type { PageAssets } from "./document";
import { pageSetFiles, type PageFile } from "./page-set";
import { payloadFileOf, type RouteTable } from "./route-table";
import type { Navigator } from "./router";

export interface BuildRoute {
  key: string;
  module: string;
  preloadFonts: boolean;
}

const buildNavigator: Navigator = {
  navigate: () => Promise.resolve("full-load"),
  prefetch: () => Promise.resolve(),
};

export function buildRoutesOf(table: RouteTable): readonly BuildRoute[] {
  return table.routes.map(({ key, module, preloadFonts }) => ({ key, module, preloadFonts }));
}

/** The first rendering of each route, keyed by route. */
export async function renderRoutesOf(table: RouteTable): Promise<Map<string, string>> {
  const rendered = new Map<string, string>();
  for (const route of table.routes) {
    await table.load(route.key);
    const view = signal({ route: route.key, path: route.key, head: route.head });
    rendered.set(
      route.key,
      renderToString(<Frame view={view} navigator={buildNavigator} routes={table} />),
    );
  }
  return rendered;
}

export function pageFilesOf(
  table: RouteTable,
  buildId: string,
  rendered: ReadonlyMap<string, string>,
  assetsOf: (route: BuildRoute) => PageAssets,
): PageFile[] {
  return pageSetFiles(
    buildId,
    table.routes.map((route) => ({
      key: route.key,
      pageFiles: route.pageFiles,
      payloadFile: payloadFileOf(route),
      head: route.head,
      html: rendered.get(route.key) ?? "",
      assets: assetsOf(route),
    })),
  );
}
