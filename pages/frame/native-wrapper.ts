// Start-up for the page when it runs inside a native mobile wrapper; in the desktop window and in
// a browser it only marks an installed (standalone) display.

/** Class on the root element inside a native wrapper; it switches off overscrolling. */
export const WRAPPER_CLASS = "native-wrapper";
export const STANDALONE_CLASS = "standalone";
export const BACKGROUND_CLASS = "app-background";
export const STATUS_BAR_COLOUR = "#020617";

type Awaitable<T> = T | Promise<T>;

/** The wrapper's plug-ins, as far as the frame uses them. */
export interface WrapperPlugins {
  statusBar: {
    setStyle(options: { style: "DARK" }): Awaitable<unknown>;
    setBackgroundColor(options: { color: string }): Awaitable<unknown>;
  };
  splashScreen: { hide(): Awaitable<unknown> };
  app: {
    addListener(
      event: "appStateChange",
      listener: (state: { isActive: boolean }) => void,
    ): Awaitable<unknown>;
    addListener(
      event: "backButton",
      listener: (event: { canGoBack: boolean }) => void,
    ): Awaitable<unknown>;
    minimizeApp(): Awaitable<unknown>;
  };
}

export interface WrapperEnv {
  root: { classList: { add(name: string): void; remove(name: string): void } };
  isNativePlatform(): boolean;
  isStandalone(): boolean;
  loadPlugins(): Promise<WrapperPlugins>;
  history: { back(): void };
  console: { warn(...data: unknown[]): void };
}

export async function initNativeWrapper(env: WrapperEnv): Promise<void> {
  if (!env.isNativePlatform()) {
    if (env.isStandalone()) env.root.classList.add(STANDALONE_CLASS);
    return;
  }
  env.root.classList.add(WRAPPER_CLASS);
  try {
    const { statusBar, splashScreen, app } = await env.loadPlugins();
    await statusBar.setStyle({ style: "DARK" });
    await statusBar.setBackgroundColor({ color: STATUS_BAR_COLOUR });
    await splashScreen.hide();
    await app.addListener("appStateChange", ({ isActive }) => {
      if (isActive) env.root.classList.remove(BACKGROUND_CLASS);
      else env.root.classList.add(BACKGROUND_CLASS);
    });
    await app.addListener("backButton", ({ canGoBack }) => {
      if (canGoBack) env.history.back();
      else
        Promise.resolve(app.minimizeApp()).catch((error: unknown) =>
          env.console.warn("The app could not be minimised:", error),
        );
    });
  } catch (error) {
    env.console.warn("Native wrapper plug-ins are not available:", error);
  }
}

interface WrapperGlobal {
  Capacitor?: { isNativePlatform?: () => boolean };
}

/** Whether a native wrapper has published itself on the page's global object. */
export function detectNativePlatform(global: unknown): boolean {
  try {
    return (global as WrapperGlobal).Capacitor?.isNativePlatform?.() === true;
  } catch {
    return false;
  }
}

// The wrapper provides these modules itself; the page build does not carry them, so the names are
// resolved only at run time, inside a wrapper.
const PLUGIN_MODULES = ["@capacitor/status-bar", "@capacitor/splash-screen", "@capacitor/app"];

export async function importWrapperPlugins(
  importModule: (name: string) => Promise<Record<string, unknown>> = (name) =>
    import(/* @vite-ignore */ name) as Promise<Record<string, unknown>>,
): Promise<WrapperPlugins> {
  const [statusBar, splashScreen, app] = await Promise.all(PLUGIN_MODULES.map(importModule));
  return {
    statusBar: statusBar?.StatusBar,
    splashScreen: splashScreen?.SplashScreen,
    app: app?.App,
  } as WrapperPlugins;
}

/** The wrapper start-up's view of a real page. */
export function browserWrapperEnv(): WrapperEnv {
  return {
    root: document.documentElement,
    isNativePlatform: () => detectNativePlatform(globalThis),
    isStandalone: () => window.matchMedia?.("(display-mode: standalone)").matches === true,
    loadPlugins: () => importWrapperPlugins(),
    history: window.history,
    console,
  };
}
