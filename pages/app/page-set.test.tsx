import { options } from "preact";
import { renderToString } from "preact-render-to-string";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { RouteErrorBoundary } from "../frame/error-boundary";
import type { PageFile } from "../frame/page-set";
import { parsePayload, parseSegment, PAYLOAD_ELEMENT_ID } from "../frame/payload";
import { pageFiles, renderRoutes } from "./prerender";
import { NOT_FOUND_TITLE, SITE_DESCRIPTION, SITE_TITLE } from "../frame/route-table";

const FONTS = ["/_app/static/media/geist-latin.woff2", "/_app/static/media/geist-mono-latin.woff2"];

let files: Map<string, string>;

beforeAll(async () => {
  const rendered = await renderRoutes();
  const list: PageFile[] = pageFiles("build-1", rendered, (route) => ({
    styles: ["/_app/static/frame.css"],
    scripts: ["/_app/static/frame.js"],
    modulePreloads: [`/_app/static/${route.key.slice(1) || "start"}.js`],
    fontPreloads: route.preloadFonts ? FONTS : [],
  }));
  files = new Map(list.map(({ path, text }) => [path, text]));
  // Rendering every route loads the whole player's modules: slow on a busy machine.
}, 120_000);

const file = (path: string) => {
  const text = files.get(path);
  if (text === undefined) throw new Error(`no ${path} in the page set`);
  return text;
};

const ROUTE_PAGES = [
  ["/index.html", "/index.txt", "Player"],
  ["/login.html", "/login.txt", "Welcome back to your session"],
  ["/signup.html", "/signup.txt", "Create your account"],
  ["/signup/success.html", "/signup/success.txt", "Check your email"],
] as const;

describe("page set", () => {
  it("holds every page file, full payload and segment payload", () => {
    const segments = (folder: string) =>
      ["index", "__head", "__tree", "__page"].map((name) => `${folder}/${name}.txt`);
    const expected = [
      ...["/index.html", "/login.html", "/signup.html", "/signup/success.html"],
      ...["/404.html", "/_not-found.html"],
      ...["/login.txt", "/signup.txt", "/signup/success.txt", "/_not-found.txt"],
      ...segments(""),
      ...segments("/login"),
      ...segments("/signup"),
      ...segments("/signup/success"),
      ...segments("/_not-found"),
    ];
    expect([...files.keys()].sort()).toEqual(expected.sort());
  });

  it("serves the not-found page under both of its names with the same bytes", () => {
    expect(file("/404.html")).toBe(file("/_not-found.html"));
  });

  it("marks every payload and segment with the build", () => {
    for (const [path, text] of files) {
      if (!path.endsWith(".txt")) continue;
      const parsed = parsePayload(text) ?? parseSegment(text);
      expect(parsed, path).not.toBeNull();
      expect(parsed?.buildId, path).toBe("build-1");
    }
  });

  it("answers a route address with a trailing slash with the full payload", () => {
    expect(file("/login/index.txt")).toBe(file("/login.txt"));
    expect(parsePayload(file("/signup/success/index.txt"))?.route).toBe("/signup/success");
  });
});

describe.each(ROUTE_PAGES)("route page %s", (page, payloadFile, content) => {
  it("shows its content before any script runs", () => {
    const app = /<div id="app">([\s\S]*?)<\/div>\n<script/.exec(file(page))?.[1] ?? "";
    expect(app).toContain(content);
    expect(app).toBe(parsePayload(file(payloadFile))?.html);
  });

  it("embeds its own payload", () => {
    const embedded = new RegExp(
      `<script type="text/plain" id="${PAYLOAD_ELEMENT_ID}">(.*)</script>`,
    );
    expect(embedded.exec(file(page))?.[1]).toBe(file(payloadFile));
  });

  it("carries the shared frame and preloads the Latin fonts", () => {
    const html = file(page);
    expect(html).toMatch(/^<!DOCTYPE html>\n<html lang="en">/);
    expect(html).toContain(`<title>${SITE_TITLE}</title>`);
    expect(html).toContain(`<meta name="description" content="${SITE_DESCRIPTION}">`);
    expect(html).not.toContain('name="robots"');
    for (const font of FONTS) {
      expect(html).toContain(`<link rel="preload" href="${font}" as="font" type="font/woff2"`);
    }
  });
});

describe("not-found page", () => {
  it("has its own title, is not indexed and preloads no font", () => {
    const html = file("/404.html");
    expect(html).toContain(`<title>${NOT_FOUND_TITLE}</title>`);
    expect(html).toContain('<meta name="robots" content="noindex">');
    expect(html).toContain(`<meta name="description" content="${SITE_DESCRIPTION}">`);
    expect(html).not.toContain('as="font"');
  });

  it("shows the code beside its message", () => {
    const html = file("/404.html");
    expect(html).toMatch(/<h1 class="not-found-code">404<\/h1>/);
    expect(html).toContain("This page could not be found.");
  });
});

describe("error screen", () => {
  it("replaces a route that throws while rendering", () => {
    function Broken(): never {
      throw new Error("boom");
    }
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    // Rendering to a string stops at the first error unless boundaries are asked for.
    const boundaries = options as { errorBoundaries?: boolean };
    boundaries.errorBoundaries = true;
    try {
      const html = renderToString(
        <RouteErrorBoundary>
          <Broken />
        </RouteErrorBoundary>,
      );
      expect(html).toContain("This page couldn’t load");
      expect(html).toContain("Reload to try again, or go back.");
      expect(html).toMatch(/>Reload<\/button>/);
      expect(html).toMatch(/>Back<\/button>/);
      expect(error).toHaveBeenCalledWith("Page failed to render:", expect.any(Error));
    } finally {
      boundaries.errorBoundaries = undefined;
      error.mockRestore();
    }
  });
});
