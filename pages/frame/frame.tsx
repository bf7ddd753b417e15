import type { ReadonlySignal } from "@preact/signals";
import { useEffect } from "preact/hooks";
import { RouteErrorBoundary } from "./error-boundary";
import { browserWrapperEnv, initNativeWrapper, type WrapperEnv } from "./native-wrapper";
import { NavigatorContext } from "./navigator-context";
import type { Navigator, RouteView } from "./router";
import type { RouteTable } from "./route-table";

/** Runs the native-wrapper start-up once per document load, after the first rendering. */
export function NativeWrapperInit({ env }: { env?: () => WrapperEnv }) {
  useEffect(() => {
    // Start-up warns about missing plug-ins itself.
    void initNativeWrapper((env ?? browserWrapperEnv)());
  }, []);
  return null;
}

/** The shared frame: exactly one route inside, replaced on each route change. */
export function Frame({
  view,
  navigator,
  routes,
}: {
  view: ReadonlySignal<RouteView>;
  navigator: Navigator;
  routes: RouteTable;
}) {
  const { route } = view.value;
  const Page = routes.loaded(route);
  return (
    <NavigatorContext.Provider value={navigator}>
      <RouteErrorBoundary key={route}>{Page ? <Page /> : null}</RouteErrorBoundary>
      <NativeWrapperInit />
    </NavigatorContext.Provider>
  );
}
