// Lint gates that catch faults review misses: import circles, promises nobody waits for, and
// imports across layers. Format belongs to Prettier; no style rules here.
import { defineConfig } from "eslint/config";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import { importX } from "eslint-plugin-import-x";
import tseslint from "typescript-eslint";

// Where a layer may not reach: the player's logic knows no screen or frame, and the frame knows
// no account page (the route table that names them is assembled above the frame).
const layerZones = [
  { target: "./pages/library", from: "./pages/screens" },
  { target: "./pages/library", from: "./pages/frame" },
  { target: "./pages/playback", from: "./pages/screens" },
  { target: "./pages/playback", from: "./pages/frame" },
  { target: "./pages/frame", from: "./pages/account" },
];
// The test doubles stay out of anything the player ships or builds with.
const testingZone = {
  target: ".",
  from: "./pages/testing",
  message: "test doubles belong to tests, e2e and benchmarks only",
};
const testFiles = ["**/*.test.ts", "**/*.test.tsx", "pages/testing/**", "e2e/**", "bench/**"];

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
      "import-x/resolver-next": [createTypeScriptImportResolver({ alwaysTryTypes: true })],
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "import-x/no-cycle": "error",
      "@typescript-eslint/no-floating-promises": "error",
      "@typescript-eslint/no-misused-promises": "error",
      "import-x/no-restricted-paths": ["error", { zones: [...layerZones, testingZone] }],
    },
  },
  {
    files: testFiles,
    rules: { "import-x/no-restricted-paths": ["error", { zones: layerZones }] },
  },
);
