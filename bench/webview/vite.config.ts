import { resolve } from "node:path";
import { defineConfig } from "vite";

// A page set of its own, embedded into the bench executable (never into the product).
export default defineConfig({
  root: resolve(__dirname),
  build: { outDir: resolve(__dirname, "../../build/bench-pages"), emptyOutDir: true },
  logLevel: "warn",
});
