// The lint's fences. Around the test doubles: an import of any file under pages/testing/ planted in
// a file the player ships must fail the lint, and the same import in a test must pass it. Against
// state in a module: a signal, computed value or effect made at a module's top level, planted in
// any folder the player is built from, must fail it; the same made inside a factory must pass.
// Run by scripts/gates; exits non-zero naming each hole.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { ESLint } from "eslint";

const doubles = readdirSync("pages/testing").filter(
  (name) => /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name),
);
// One shipped file per folder the player is built from, and a test beside it.
const shipped = [
  "pages/library/planted.ts",
  "pages/playback/planted.ts",
  "pages/account/planted.ts",
  "pages/screens/app/planted.ts",
  "pages/desktop/planted.ts",
  "pages/frame/planted.ts",
];

// The folders a module-level signal is planted in, with what is planted and what must pass.
const stateFolders = [
  "pages/library",
  "pages/account",
  "pages/playback",
  "pages/screens/app",
  "pages/screens/dialogs",
  "pages/desktop",
  "pages/frame",
  "pages/phone",
];
const header = 'import { computed, effect, signal } from "@preact/signals-core";\n';
const planted = [
  "export const shown = signal(false);\n",
  "export const held = { count: signal(0) };\n",
  "export const wide = computed(() => true);\n",
  "effect(() => {});\n",
];
const factory =
  "export function createShown() {\n  const shown = signal(false);\n  return { shown, wide: computed(() => shown.value) };\n}\n" +
  "export const createHeld = () => ({ count: signal(0) });\n";

// The planted files are not on disk, so they are read without the type checker: the fence's rule
// needs no types.
const eslint = new ESLint({
  overrideConfig: {
    languageOptions: { parserOptions: { projectService: false, project: null } },
    rules: { "@typescript-eslint/no-floating-promises": "off" },
  },
});

const fenced = async (filePath, target) => {
  const code = `export * from ${JSON.stringify(target)};\n`;
  const [result] = await eslint.lintText(code, { filePath });
  const fatal = result.messages.find((m) => m.fatal);
  if (fatal) throw new Error(`${filePath}: ${fatal.message}`);
  return result.messages.some((m) => m.ruleId === "import-x/no-restricted-paths");
};

const holes = [];
const refused = async (filePath, code) => {
  const [result] = await eslint.lintText(header + code, { filePath });
  const fatal = result.messages.find((m) => m.fatal);
  if (fatal) throw new Error(`${filePath}: ${fatal.message}`);
  return result.messages.some((m) => m.ruleId === "no-restricted-syntax");
};

for (const folder of stateFolders) {
  const file = `${folder}/planted.ts`;
  for (const code of planted) {
    if (!(await refused(file, code))) holes.push(`${file} may hold ${code.trim()}`);
  }
  if (await refused(file, factory)) holes.push(`${file} may not build state in a factory`);
}
// A double kept outside the fence is not fenced at all: by its name, none may be.
const looksLikeDouble = /(^|-)(fakes?|stubs?|mocks?|test)[-.]/;
for (const entry of readdirSync("pages", { recursive: true, withFileTypes: true })) {
  const path = join(entry.parentPath, entry.name);
  if (!entry.isFile() || path.startsWith(join("pages", "testing")) || /\.test\.tsx?$/.test(path)) {
    continue;
  }
  if (looksLikeDouble.test(entry.name))
    holes.push(`${path} is a test double outside pages/testing/`);
}
for (const file of shipped) {
  const folder = file.split("/").slice(0, -1);
  const up = "../".repeat(folder.length - 1);
  for (const double of doubles) {
    const target = `${up}testing/${double.replace(/\.tsx?$/, "")}`;
    if (!(await fenced(file, target))) holes.push(`${file} may import ${target}`);
    const test = file.replace(/\.ts$/, ".test.ts");
    if (await fenced(test, target)) holes.push(`${test} may not import ${target}`);
  }
}
if (doubles.length === 0) holes.push("no test doubles found under pages/testing/");
for (const hole of holes) console.error(`lint: ${hole}`);
process.exit(holes.length === 0 ? 0 : 1);
