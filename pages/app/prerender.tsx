// Build-time entry (scripts/build-pages.mjs): the player's routes rendered inside the frame.
import type { PageAssets } from "../frame/document";
import type { PageFile } from "../frame/page-set";
import { buildRoutesOf, pageFilesOf, renderRoutesOf, type BuildRoute } from "../frame/prerender";
import { createAppRoutes } from "./routes";

// The build renders one page load of every route.
const appRoutes = createAppRoutes();

export type { BuildRoute };

export const buildRoutes: readonly BuildRoute[] = buildRoutesOf(appRoutes);

export function renderRoutes(): Promise<Map<string, string>> {
  return renderRoutesOf(appRoutes);
}

export function pageFiles(
  buildId: string,
  rendered: ReadonlyMap<string, string>,
  assetsOf: (route: BuildRoute) => PageAssets,
): PageFile[] {
  return pageFilesOf(appRoutes, buildId, rendered, assetsOf);
}
