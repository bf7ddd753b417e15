// Lint gates that catch faults review misses: import circles, promises nobody waits for, and
// imports across layers. Format belongs to Prettier; no style rules here.
import { defineConfig } from "eslint/config";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import { importX } from "eslint-plugin-import-x";
import tseslint from "typescript-eslint";

// Where a layer may not reach: the player's logic knows no screen or frame, and the frame knows
// no account page (the route table that names them is assembled above the frame).
const logicMessage = "the player's logic knows no screen and no frame";
const layerZones = [
  { target: "./pages/library", from: "./pages/screens", message: logicMessage },
  { target: "./pages/library", from: "./pages/frame", message: logicMessage },
  { target: "./pages/playback", from: "./pages/screens", message: logicMessage },
  { target: "./pages/playback", from: "./pages/frame", message: logicMessage },
  {
    target: "./pages/frame",
    from: "./pages/account",
    message: "the frame is handed its routes (pages/app/routes.ts) and knows no account page",
  },
];
// The test doubles stay out of anything the player ships or builds with.
const testingZone = {
  target: ".",
  from: "./pages/testing",
  message: "test doubles belong to tests, e2e and benchmarks",
};
const testFiles = ["**/*.test.ts", "**/*.test.tsx", "pages/testing/**", "e2e/**", "bench/**"];
// State is built by the start that owns it and handed down: a signal made when a module is first
// imported is shared by every start of the page and outlives the screens that read it.
const moduleStateMessage =
  "no state in a module: build it in the start that owns it (startPlayerApp, createLibrary, …) and pass it down";
const moduleState = [
  "error",
  {
    selector:
      "CallExpression[callee.name=/^(signal|computed|effect|useSignal|useComputed)$/]:not(:function CallExpression)",
    message: moduleStateMessage,
  },
];
// The service's client library is loaded once for the whole page, and the screens redraw when it
// arrives: the one piece of page-load state kept in a module.
const accountModuleState = ["pages/account/client.ts"];

export default defineConfig(
  { ignores: ["out/", "build/", "build-*/", "node_modules/", "bench/results/", "shell/"] },
  {
    files: ["**/*.{ts,tsx,mjs,js}"],
    languageOptions: {
      parser: tseslint.parser,
      parserOptions: {
        // Plain scripts outside tsconfig.json get a default project so typed rules reach them.
        projectService: {
          allowDefaultProject: [
            "eslint.config.js",
            "scripts/*.mjs",
            "bench/*.mjs",
            "bench/*/*.mjs",
          ],
        },
        tsconfigRootDir: import.meta.dirname,
      },
    },
    plugins: { "@typescript-eslint": tseslint.plugin, "import-x": importX },
    settings: {
      // Without these, the files an import reaches are read as plain JavaScript, fail to parse,
      // and a circle through them goes unseen.
      "import-x/extensions": [".ts", ".tsx", ".js", ".mjs"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createTypeScriptImportResolver({ alwaysTryTypes: true })],
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "import-x/no-cycle": "error",
      "@typescript-eslint/no-floating-promises": "error",
      "import-x/no-restricted-paths": ["error", { zones: [...layerZones, testingZone] }],
    },
  },
  {
    files: ["pages/**/*.{ts,tsx}"],
    ignores: [...testFiles, ...accountModuleState],
    rules: { "no-restricted-syntax": moduleState },
  },
  {
    files: testFiles,
    rules: { "import-x/no-restricted-paths": ["error", { zones: layerZones }] },
  },
  // The session's code stays readable in one sitting: files of one idea, the engine a small hub.
  {
    files: ["pages/playback/**/*.ts"],
    ignores: testFiles,
    rules: { "max-lines": ["error", { max: 400 }] },
  },
  {
    files: ["pages/playback/engine.ts"],
    rules: { "max-lines": ["error", { max: 200 }] },
  },
);
