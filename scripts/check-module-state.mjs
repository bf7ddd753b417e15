// The rule against state in a module holds: a signal, computed value or effect made at a module's
// top level, planted in any folder the player is built from, must fail the lint; the same made
// inside a factory must pass. Run by scripts/gates; exits non-zero naming each hole.
import { ESLint } from "eslint";

const folders = [
  "pages/library",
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

// The planted files are not on disk, so they are read without the type checker.
const eslint = new ESLint({
  overrideConfig: {
    languageOptions: { parserOptions: { projectService: false, project: null } },
    rules: { "@typescript-eslint/no-floating-promises": "off" },
  },
});

const refused = async (filePath, code) => {
  const [result] = await eslint.lintText(header + code, { filePath });
  const fatal = result.messages.find((m) => m.fatal);
  if (fatal) throw new Error(`${filePath}: ${fatal.message}`);
  return result.messages.some((m) => m.ruleId === "no-restricted-syntax");
};

const holes = [];
for (const folder of folders) {
  const file = `${folder}/planted.ts`;
  for (const code of planted) {
    if (!(await refused(file, code))) holes.push(`${file} may hold ${code.trim()}`);
  }
  if (await refused(file, factory)) holes.push(`${file} may not build state in a factory`);
}
for (const hole of holes) console.error(`module state: ${hole}`);
process.exit(holes.length === 0 ? 0 : 1);
