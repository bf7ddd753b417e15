// Post-build step of `npm run build`: after `vite build` has written the scripts, styles and
// fonts to out/, render every route to its page files and payload files.
import { createHash } from "node:crypto";
import { mkdir, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { build, loadEnv } from "vite";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
// RIVO_PAGE_OUT builds a second, configured page set elsewhere (same rule as vite.config.ts).
const pageOut = process.env.RIVO_PAGE_OUT;
const out = resolve(root, pageOut ?? "out");
const renderDir = join(
  root,
  pageOut
    ? `node_modules/.cache/rivo-page-render-${pageOut.replace(/[^\w-]/g, "_")}`
    : "node_modules/.cache/rivo-page-render",
);

const CLIENT_ENTRY = "pages/app/client.tsx";
const LATIN_FONTS = [
  "node_modules/@fontsource-variable/geist/files/geist-latin-wght-normal.woff2",
  "node_modules/@fontsource-variable/geist-mono/files/geist-mono-latin-wght-normal.woff2",
];

async function readManifest() {
  const dir = join(out, ".vite");
  const manifest = JSON.parse(await readFile(join(dir, "manifest.json"), "utf8"));
  await rm(dir, { recursive: true, force: true });
  return manifest;
}

function entryOf(manifest, key) {
  const entry = manifest[key];
  if (!entry) throw new Error(`the client build has no output for ${key}`);
  return entry;
}

/** Script chunks a module needs before it runs, and their styles, in load order. */
function closure(manifest, key, scripts = new Set(), styles = new Set()) {
  const entry = entryOf(manifest, key);
  if (scripts.has(entry.file)) return { scripts, styles };
  scripts.add(entry.file);
  for (const imported of entry.imports ?? []) closure(manifest, imported, scripts, styles);
  for (const css of entry.css ?? []) styles.add(css);
  return { scripts, styles };
}

function assetsFor(manifest, route) {
  const frame = closure(manifest, CLIENT_ENTRY);
  const page = closure(manifest, route.module);
  const entryFile = entryOf(manifest, CLIENT_ENTRY).file;
  const abs = (file) => `/${file}`;
  return {
    styles: [...new Set([...frame.styles, ...page.styles])].map(abs),
    scripts: [abs(entryFile)],
    modulePreloads: [...new Set([...frame.scripts, ...page.scripts])]
      .filter((file) => file !== entryFile)
      .map(abs),
    fontPreloads: route.preloadFonts
      ? LATIN_FONTS.map((font) => abs(entryOf(manifest, font).file))
      : [],
  };
}

async function listFiles(dir) {
  const entries = await readdir(dir, { withFileTypes: true, recursive: true });
  return entries
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name))
    .sort();
}

/** Same sources, same id: the id changes exactly when what the pages run or show changes. */
async function buildIdOf(rendered) {
  const hash = createHash("sha256");
  for (const file of await listFiles(out)) {
    hash
      .update(relative(out, file))
      .update("\0")
      .update(await readFile(file))
      .update("\0");
  }
  for (const [key, html] of rendered) hash.update(key).update("\0").update(html).update("\0");
  return hash.digest("base64url").slice(0, 16);
}

/**
 * The backend the build-time keys name, as the shell's key file (empty: none). The shell uses it
 * until the coach sets another in Settings, and builds the pages' content security policy from
 * whichever it uses, so the policy travels with each answer rather than in the pages.
 */
function cloudBackendFile() {
  // The same variables the client build read, .env files included.
  const env = loadEnv(process.env.NODE_ENV ?? "production", root, ["NEXT_PUBLIC_"]);
  const url =
    env.NEXT_PUBLIC_SUPABASE_URL && env.NEXT_PUBLIC_SUPABASE_ANON_KEY
      ? new URL(env.NEXT_PUBLIC_SUPABASE_URL).origin
      : "";
  const key = url ? env.NEXT_PUBLIC_SUPABASE_ANON_KEY : "";
  return `[backend]\nNEXT_PUBLIC_SUPABASE_URL=${url}\nNEXT_PUBLIC_SUPABASE_ANON_KEY=${key}\n`;
}

const manifest = await readManifest();
await build({ root, logLevel: "warn", build: { ssr: true } });
const prerender = await import(pathToFileURL(join(renderDir, "prerender.js")).href);

const rendered = await prerender.renderRoutes();
const buildId = await buildIdOf(rendered);
const files = prerender.pageFiles(buildId, rendered, (route) => assetsFor(manifest, route));
for (const { path, text } of files) {
  const target = join(out, path);
  await mkdir(dirname(target), { recursive: true });
  await writeFile(target, text);
}
await writeFile(join(out, "cloud-backend.ini"), cloudBackendFile());
console.log(`page set: ${files.length} page and payload files, build ${buildId}`);
