import type { ReadonlySignal } from "@preact/signals";
import { useEffect } from "preact/hooks";
import { RouteErrorBoundary } from "./error-boundary";
import { browserWrapperEnv, initNativeWrapper, type WrapperEnv } from "./native-wrapper";
import { NavigatorContext } from "./navigator-context";
import type { Navigator, RouteView } from "./router";
import { loadedRoute } from "./routes";

/** Runs the native-wrapper start-up once per document load, after the first rendering. */
export function NativeWrapperInit({ env }: { env?: () => WrapperEnv }) {
  useEffect(() => {
    void initNativeWrapper((env ?? browserWrapperEnv)());
  }, []);
  return null;
}

/** The shared frame: exactly one route inside, replaced on each route change. */
export function Frame({
  view,
  navigator,
}: {
  view: ReadonlySignal<RouteView>;
  navigator: Navigator;
}) {
  const { route } = view.value;
  const Page = loadedRoute(route);
  return (
    <NavigatorContext.Provider value={navigator}>
      <RouteErrorBoundary key={route}>{Page ? <Page /> : null}</RouteErrorBoundary>
      <NativeWrapperInit />
    </NavigatorContext.Provider>
  );
}
