// Size of the page set in out/ (run `npm run build` first): files, bytes, and Brotli bytes at
// quality 11 as the executable stores them, per kind of file, beside the reference page set.
import { brotliCompressSync, constants } from "node:zlib";
import { readdir, readFile } from "node:fs/promises";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const out = resolve(dirname(fileURLToPath(import.meta.url)), "../out");

// The reference page set: files, bytes, stored (compressed) bytes per kind.
const REFERENCE = {
  "HTML pages": [6, 133_492, 23_052],
  payloads: [35, 109_375, 34_115],
  scripts: [23, 1_084_492, 283_803],
  "style sheets": [2, 184_020, 23_395],
  fonts: [11, 153_220, 153_249],
  images: [15, 5_423_473, 4_850_820],
  manifest: [1, 647, 279],
};

function kindOf(path) {
  if (path.endsWith(".html")) return "HTML pages";
  if (path.endsWith(".txt")) return "payloads";
  if (/\.m?js$/.test(path)) return "scripts";
  if (path.endsWith(".css")) return "style sheets";
  if (/\.woff2?$/.test(path)) return "fonts";
  if (/\.(png|jpe?g|svg|ico|webp)$/.test(path)) return "images";
  if (path === "manifest.json") return "manifest";
  return "other";
}

const brotli = (bytes) =>
  brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;

let entries;
try {
  entries = await readdir(out, { withFileTypes: true, recursive: true });
} catch {
  console.error("no page set in out/: run `npm run build` first");
  process.exit(1);
}

const totals = new Map();
const add = (kind, bytes, stored) => {
  const row = totals.get(kind) ?? [0, 0, 0];
  totals.set(kind, [row[0] + 1, row[1] + bytes, row[2] + stored]);
};
for (const entry of entries.filter((e) => e.isFile())) {
  const file = join(entry.parentPath ?? entry.path, entry.name);
  const bytes = await readFile(file);
  const stored = brotli(bytes);
  add(kindOf(relative(out, file)), bytes.length, stored);
  add("all", bytes.length, stored);
}

const referenceAll = Object.values(REFERENCE).reduce(
  (sum, row) => sum.map((value, i) => value + row[i]),
  [0, 0, 0],
);
const n = (value) => (value === undefined ? "-" : value.toLocaleString("en-US"));
const ratio = (ours, theirs) => (theirs ? (ours / theirs).toFixed(2) : "-");

console.log(
  ["kind", "files", "bytes", "brotli-11", "ref files", "ref bytes", "ref stored", "bytes ratio"]
    .map((h, i) => (i === 0 ? h.padEnd(14) : h.padStart(12)))
    .join(""),
);
const kinds = [...Object.keys(REFERENCE), "other", "all"].filter(
  (kind) => totals.has(kind) || kind in REFERENCE,
);
for (const kind of kinds) {
  const [files, bytes, stored] = totals.get(kind) ?? [0, 0, 0];
  const ref = kind === "all" ? referenceAll : REFERENCE[kind];
  console.log(
    [kind.padEnd(14), n(files), n(bytes), n(stored), n(ref?.[0]), n(ref?.[1]), n(ref?.[2])]
      .map((cell, i) => (i === 0 ? cell : cell.padStart(12)))
      .join("") + ratio(bytes, ref?.[1]).padStart(12),
  );
}
