import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { Navigator } from "./router";

// Without a router (a page rendered at build time) a route change is an ordinary page load.
const pageLoadNavigator: Navigator = {
  navigate: (target, options) => {
    if (options?.replace) globalThis.location?.replace(target);
    else globalThis.location?.assign(target);
    return Promise.resolve("full-load");
  },
  prefetch: () => Promise.resolve(),
};

export const NavigatorContext = createContext<Navigator>(pageLoadNavigator);

/** Route changes for pages: `useNavigator().navigate("/")`. */
export function useNavigator(): Navigator {
  return useContext(NavigatorContext);
}
