import { renderDocument, type PageAssets } from "./document";
import {
  encodePayload,
  encodeSegment,
  SEGMENTS,
  segmentUrl,
  type RouteHead,
  type RoutePayload,
} from "./payload";

/** A route as rendered at build time. */
export interface RenderedRoute {
  key: string;
  pageFiles: readonly string[];
  payloadFile: string;
  head: RouteHead;
  html: string;
  assets: PageAssets;
}

export interface PageFile {
  /** Path in the page set, with a leading "/". */
  path: string;
  text: string;
}

function segmentData(route: RenderedRoute, segment: (typeof SEGMENTS)[number]): unknown {
  switch (segment) {
    case "index":
      return undefined;
    case "__head":
      return route.head;
    case "__tree":
      return { route: route.key, segments: SEGMENTS.filter((name) => name !== "index") };
    case "__page":
      return { html: route.html };
  }
}

/** Every page file and payload file of the routes, for one build. */
export function pageSetFiles(buildId: string, routes: readonly RenderedRoute[]): PageFile[] {
  const files = new Map<string, string>();
  const add = (path: string, text: string) => {
    if (files.has(path) && files.get(path) !== text) throw new Error(`two contents for ${path}`);
    files.set(path, text);
  };

  for (const route of routes) {
    const payload: RoutePayload = { buildId, route: route.key, head: route.head, html: route.html };
    const full = encodePayload(payload);
    const page = renderDocument({
      head: route.head,
      body: route.html,
      payload: full,
      assets: route.assets,
    });
    for (const path of route.pageFiles) add(path, page);
    add(route.payloadFile, full);
    for (const segment of SEGMENTS) {
      // The "index" segment answers the route's address written with a trailing "/".
      const text =
        segment === "index"
          ? full
          : encodeSegment({
              buildId,
              route: route.key,
              segment,
              data: segmentData(route, segment),
            });
      add(segmentUrl(route.key, segment), text);
    }
  }
  return [...files].map(([path, text]) => ({ path, text }));
}
