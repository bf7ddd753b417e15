import { PAYLOAD_ELEMENT_ID, type RouteHead } from "./payload";

export const VIEWPORT = "width=device-width, initial-scale=1, viewport-fit=cover";
export const THEME_COLOUR = "#020617";
export const HOME_SCREEN_TITLE = "RIVO Player";

/** Files of the page build that a page file links to, as absolute paths. */
export interface PageAssets {
  styles: readonly string[];
  scripts: readonly string[];
  modulePreloads: readonly string[];
  fontPreloads: readonly string[];
}

export interface PageDocument {
  head: RouteHead;
  /** The route's first rendering. */
  body: string;
  /** The route's payload text, embedded so the page can start without fetching it. */
  payload: string;
  assets: PageAssets;
}

export function escapeHtml(text: string): string {
  return text
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");
}

/** A complete page file: the frame's head, the route's rendering and its embedded payload. */
export function renderDocument({ head, body, payload, assets }: PageDocument): string {
  const attr = escapeHtml;
  const lines = [
    "<!DOCTYPE html>",
    '<html lang="en">',
    "<head>",
    '<meta charset="utf-8">',
    `<meta name="viewport" content="${attr(VIEWPORT)}">`,
    `<meta name="theme-color" content="${THEME_COLOUR}">`,
    `<title>${escapeHtml(head.title)}</title>`,
    `<meta name="description" content="${attr(head.description)}">`,
    ...(head.noindex ? ['<meta name="robots" content="noindex">'] : []),
    '<link rel="manifest" href="/manifest.json">',
    '<meta name="format-detection" content="telephone=no">',
    '<meta name="mobile-web-app-capable" content="yes">',
    `<meta name="apple-mobile-web-app-title" content="${attr(HOME_SCREEN_TITLE)}">`,
    '<meta name="apple-mobile-web-app-status-bar-style" content="black-translucent">',
    '<link rel="icon" href="/icon.png" type="image/png" sizes="32x32">',
    '<link rel="apple-touch-icon" href="/apple-icon.png">',
    ...assets.fontPreloads.map(
      (href) =>
        `<link rel="preload" href="${attr(href)}" as="font" type="font/woff2" crossorigin="">`,
    ),
    ...assets.styles.map((href) => `<link rel="stylesheet" href="${attr(href)}">`),
    ...assets.modulePreloads.map((href) => `<link rel="modulepreload" href="${attr(href)}">`),
    ...assets.scripts.map((src) => `<script type="module" src="${attr(src)}"></script>`),
    "</head>",
    "<body>",
    `<div id="app">${body}</div>`,
    `<script type="text/plain" id="${PAYLOAD_ELEMENT_ID}">${payload}</script>`,
    "</body>",
    "</html>",
    "",
  ];
  return lines.join("\n");
}
