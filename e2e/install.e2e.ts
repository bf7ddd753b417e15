// The player as a user gets it: installed into a staging root (`cmake --install` with DESTDIR, as
// `make install` does), started from there, and packed as a Debian package (as `make package`).

import { spawnSync } from "node:child_process";
import { accessSync, constants, readFileSync, readdirSync, rmSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launch, pressUntilExit } from "./desktop";
import { newDataDir, newTempDir, removeFolderOnceUnused } from "./harness";

const ROOT = resolve(__dirname, "..");
const BUILD = join(ROOT, "build/cmake");
const APP_ID = "ruv.ovorodaviz.azediru";
const PNG_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];

/** Every file installed under the prefix; PNG icons with the pixel size they must have. */
const INSTALLED: { path: string; size?: number }[] = [
  { path: "bin/rivo-player" },
  { path: `share/applications/${APP_ID}.desktop` },
  { path: `share/metainfo/${APP_ID}.metainfo.xml` },
  { path: `share/icons/hicolor/scalable/apps/${APP_ID}.svg` },
  { path: `share/icons/hicolor/symbolic/apps/${APP_ID}-symbolic.svg` },
  ...PNG_SIZES.map((size) => ({
    path: `share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`,
    size,
  })),
];

/** What the package must depend on: the toolkit, the web view, Brotli, and GStreamer's plugins. */
const DEPENDENCIES = [
  "libgtk-4-1",
  "libwebkitgtk-6.0-4",
  "libbrotli1",
  "libglib2.0-0",
  "libstdc++6",
  "libc6",
  "gstreamer1.0-plugins-base",
  "gstreamer1.0-plugins-good",
  "gstreamer1.0-libav",
];

function run(command: string, args: string[], env: NodeJS.ProcessEnv = process.env) {
  const result = spawnSync(command, args, { encoding: "utf8", env, timeout: 60_000 });
  return { status: result.status, out: result.stdout ?? "", err: result.stderr ?? "" };
}

function filesUnder(folder: string): string[] {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => relative(folder, join(entry.parentPath, entry.name)))
    .sort();
}

/** The keys of a launcher's [Desktop Entry] group. */
function desktopEntry(text: string): Record<string, string> {
  const group = text.split(/^\[/m).find((g) => g.startsWith("Desktop Entry]")) ?? "";
  const keys: Record<string, string> = {};
  for (const line of group.split("\n").slice(1)) {
    const eq = line.indexOf("=");
    if (eq > 0 && !line.startsWith("#")) keys[line.slice(0, eq).trim()] = line.slice(eq + 1).trim();
  }
  return keys;
}

function pngSize(file: string): [number, number] {
  const header = readFileSync(file);
  return [header.readUInt32BE(16), header.readUInt32BE(20)];
}

/** The newest release the metainfo lists (releases go newest first). */
function newestRelease(metainfo: string): string | undefined {
  return /<release\b[^>]*\bversion="([^"]+)"/.exec(metainfo)?.[1];
}

const xprop = (window: string, property: string) =>
  run("xprop", ["-id", window, property]).out.trim();

describe("installed into a staging root", () => {
  const destDir = newTempDir("rivo-install-");
  const prefix = join(destDir, "usr");
  beforeAll(() => {
    const install = run("cmake", ["--install", BUILD, "--prefix", "/usr"], {
      ...process.env,
      DESTDIR: destDir,
    });
    expect(install.status, install.err).toBe(0);
  });
  afterAll(() => rmSync(destDir, { recursive: true, force: true }));

  it("puts the binary, the launcher, the metainfo and the icons under the prefix, and only them", () => {
    expect(filesUnder(destDir)).toEqual(INSTALLED.map((f) => `usr/${f.path}`).sort());
    accessSync(join(prefix, "bin/rivo-player"), constants.X_OK);
    for (const { path, size } of INSTALLED.filter((f) => f.size)) {
      expect(pngSize(join(prefix, path)), path).toEqual([size, size]);
    }
  });

  it("passes AppStream's check of the whole tree: metainfo, launcher and icon found together", () => {
    const check = run("appstreamcli", ["validate-tree", "--no-net", destDir]);
    expect(check.status, check.out + check.err).toBe(0);
  });

  it("starts from its launcher's command and shows a window the launcher claims", async () => {
    const launcher = desktopEntry(
      readFileSync(join(prefix, `share/applications/${APP_ID}.desktop`), "utf8"),
    );
    expect(launcher["Icon"]).toBe(APP_ID);
    const command = (launcher["Exec"] ?? "").split(" ")[0] ?? "";
    const dataDir = newDataDir();
    const player = await launch(join(prefix, "bin", command), dataDir);
    try {
      // The desktop ties the window to the launcher by its X11 class, and GNOME by its GTK id.
      expect(xprop(player.window, "WM_CLASS")).toBe(
        `WM_CLASS(STRING) = "${launcher["StartupWMClass"]}", "${launcher["StartupWMClass"]}"`,
      );
      expect(xprop(player.window, "_GTK_APPLICATION_ID")).toBe(
        `_GTK_APPLICATION_ID(UTF8_STRING) = "${APP_ID}"`,
      );
      expect(await pressUntilExit(player, "ctrl+q")).toBe(0);
    } finally {
      player.child.kill("SIGKILL");
      await removeFolderOnceUnused(dataDir);
    }
  });
});

describe("the Debian package", () => {
  const outDir = newTempDir("rivo-package-");
  let deb = "";
  beforeAll(() => {
    const pack = run("cpack", ["--config", join(BUILD, "CPackConfig.cmake"), "-B", outDir]);
    expect(pack.status, pack.out + pack.err).toBe(0);
    deb = join(outDir, readdirSync(outDir).find((name) => name.endsWith(".deb")) ?? "");
  });
  afterAll(() => rmSync(outDir, { recursive: true, force: true }));

  it("holds the same files as the install, under /usr", () => {
    const listing = run("dpkg-deb", ["--contents", deb]).out.split("\n");
    const files = listing
      .filter((line) => line.startsWith("-"))
      .map((line) => line.split(/\s+/).pop()?.replace(/^\.\//, ""))
      .sort();
    expect(files).toEqual(INSTALLED.map((f) => `usr/${f.path}`).sort());
  });

  it("names its runtime libraries and GStreamer's plugins, at the version the metainfo announces", () => {
    const field = (name: string) => run("dpkg-deb", ["--field", deb, name]).out.trim();
    const depends = field("Depends")
      .split(",")
      .map((d) => d.trim().split(/[\s(]/)[0]);
    expect(depends).toEqual(expect.arrayContaining(DEPENDENCIES));
    expect(field("Package")).toBe("rivo-player");
    const metainfo = readFileSync(join(ROOT, `shell/data/${APP_ID}.metainfo.xml`), "utf8");
    expect(field("Version")).toBe(newestRelease(metainfo));
  });
});
