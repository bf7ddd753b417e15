import preact from "@preact/preset-vite";
import { resolve } from "node:path";
import { defineConfig } from "vite";

// The phone page: a page set of its own under out/remote/, which the remote's port serves at its
// root (index.html and assets/), and nothing else of the player's pages.
const OUT = process.env.RIVO_PAGE_OUT ?? "out";

export default defineConfig({
  plugins: [preact()],
  root: "pages/phone",
  base: "/",
  publicDir: false,
  build: {
    outDir: resolve(__dirname, OUT, "remote"),
    emptyOutDir: true,
    assetsDir: "assets",
    modulePreload: { polyfill: false },
  },
});
