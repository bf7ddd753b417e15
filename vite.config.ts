import preact from "@preact/preset-vite";
import { defineConfig } from "vite";

// Everything the pages load lives under one static folder; fonts in its media folder.
const STATIC = "_app/static";

// A second, configured page set (the end-to-end test build) is written elsewhere: RIVO_PAGE_OUT
// names its folder. Unset, everything goes where it always went.
const OUT = process.env.RIVO_PAGE_OUT ?? "out";
const RENDER_DIR = process.env.RIVO_PAGE_OUT
  ? `node_modules/.cache/rivo-page-render-${OUT.replace(/[^\w-]/g, "_")}`
  : "node_modules/.cache/rivo-page-render";

// The client build writes out/; the post-build step (scripts/build-pages.mjs) adds the page files
// and payloads, rendering each route with a server build of pages/app/prerender.tsx.
export default defineConfig(({ isSsrBuild }) => ({
  plugins: [preact()],
  publicDir: "pages/public",
  envPrefix: ["VITE_", "NEXT_PUBLIC_"],
  // Always a literal, so builds without the test hooks drop their code.
  define: {
    "import.meta.env.VITE_RIVO_AUTOMATION_HOOKS": JSON.stringify(
      process.env.VITE_RIVO_AUTOMATION_HOOKS ?? "",
    ),
  },
  build: isSsrBuild
    ? {
        outDir: RENDER_DIR,
        emptyOutDir: true,
        copyPublicDir: false,
        rollupOptions: { input: "pages/app/prerender.tsx" },
      }
    : {
        outDir: OUT,
        emptyOutDir: true,
        assetsDir: STATIC,
        // Read and removed by the post-build step: it must not be embedded.
        manifest: true,
        modulePreload: { polyfill: false },
        rollupOptions: {
          input: { frame: "pages/app/client.tsx" },
          output: {
            entryFileNames: `${STATIC}/[name]-[hash].js`,
            chunkFileNames: `${STATIC}/[name]-[hash].js`,
            assetFileNames: (asset) =>
              asset.names.some((name) => name.endsWith(".woff2"))
                ? `${STATIC}/media/[name]-[hash][extname]`
                : `${STATIC}/[name]-[hash][extname]`,
          },
        },
      },
}));
