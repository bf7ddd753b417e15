import preact from "@preact/preset-vite";
import { defineConfig } from "vite";

// Everything the pages load lives under one static folder; fonts in its media folder.
const STATIC = "_app/static";

// The client build writes out/; the post-build step (scripts/build-pages.mjs) adds the page files
// and payloads, rendering each route with a server build of pages/frame/prerender.tsx.
export default defineConfig(({ isSsrBuild }) => ({
  plugins: [preact()],
  publicDir: "pages/public",
  envPrefix: ["VITE_", "NEXT_PUBLIC_"],
  build: isSsrBuild
    ? {
        outDir: "node_modules/.cache/rivo-page-render",
        emptyOutDir: true,
        copyPublicDir: false,
        rollupOptions: { input: "pages/frame/prerender.tsx" },
      }
    : {
        outDir: "out",
        emptyOutDir: true,
        assetsDir: STATIC,
        // Read and removed by the post-build step: it must not be embedded.
        manifest: true,
        modulePreload: { polyfill: false },
        rollupOptions: {
          input: { frame: "pages/frame/client.tsx" },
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
