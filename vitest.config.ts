import { defineConfig } from "vitest/config";

// Page unit tests: run in Node, no DOM. End-to-end tests have their own config under e2e/.
export default defineConfig({
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  test: {
    include: ["pages/**/*.test.ts", "pages/**/*.test.tsx"],
    environment: "node",
  },
});
