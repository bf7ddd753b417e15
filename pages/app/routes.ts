import { createCodeHandOver } from "../account/code-confirmation";
import {
  APP_HEAD,
  createRouteTable,
  NOT_FOUND_PAGE,
  type RouteDef,
  type RouteTable,
} from "../frame/route-table";

// One entry per route; each route's content lives in its own module, loaded when first shown.
function routesOf(handOver: ReturnType<typeof createCodeHandOver>): readonly RouteDef[] {
  return [
    {
      key: "/",
      pageFiles: ["/index.html"],
      module: "pages/app/routes/start.tsx",
      head: APP_HEAD,
      preloadFonts: true,
      load: () => import("./routes/start").then((m) => m.StartRoute),
    },
    {
      key: "/login",
      pageFiles: ["/login.html"],
      module: "pages/app/routes/login.tsx",
      head: APP_HEAD,
      preloadFonts: true,
      load: () => import("./routes/login").then((m) => m.loginRoute(handOver)),
    },
    {
      key: "/signup",
      pageFiles: ["/signup.html"],
      module: "pages/app/routes/signup.tsx",
      head: APP_HEAD,
      preloadFonts: true,
      load: () => import("./routes/signup").then((m) => m.signupRoute(handOver)),
    },
    {
      key: "/signup/success",
      pageFiles: ["/signup/success.html"],
      module: "pages/app/routes/signup-success.tsx",
      head: APP_HEAD,
      preloadFonts: true,
      load: () => import("./routes/signup-success").then((m) => m.signupSuccessRoute(handOver)),
    },
    NOT_FOUND_PAGE,
  ];
}

/**
 * The player's pages: the start screen, the account pages and the frame's not-found page; built
 * once by the page's start, with what the account pages hand each other.
 */
export function createAppRoutes(): RouteTable {
  return createRouteTable(routesOf(createCodeHandOver()));
}
