import { describe, expect, it, vi } from "vitest";
import {
  detectNativePlatform,
  importWrapperPlugins,
  initNativeWrapper,
  type WrapperEnv,
  type WrapperPlugins,
} from "./native-wrapper";

function fakePlugins() {
  const listeners = new Map<string, (event: never) => void>();
  const plugins = {
    statusBar: { setStyle: vi.fn(), setBackgroundColor: vi.fn() },
    splashScreen: { hide: vi.fn() },
    app: {
      addListener: vi.fn((event: string, listener: (event: never) => void) => {
        listeners.set(event, listener);
      }),
      minimizeApp: vi.fn(),
    },
  };
  const fire = (event: string, data: object) => listeners.get(event)?.(data as never);
  return { plugins, fire };
}

function setup(options: {
  native: boolean;
  standalone?: boolean;
  plugins?: () => Promise<WrapperPlugins>;
}) {
  const classes = new Set<string>();
  const env = {
    root: {
      classList: {
        add: (name: string) => classes.add(name),
        remove: (name: string) => classes.delete(name),
      },
    },
    isNativePlatform: () => options.native,
    isStandalone: () => options.standalone ?? false,
    loadPlugins: vi.fn(options.plugins ?? (() => Promise.reject(new Error("no wrapper")))),
    history: { back: vi.fn() },
    console: { warn: vi.fn() },
  } satisfies WrapperEnv;
  return { env, classes };
}

describe("desktop window and browser", () => {
  it.each([
    [false, []],
    [true, ["standalone"]],
  ])(
    "standalone display %s gives root classes %j and nothing else",
    async (standalone, expected) => {
      const { env, classes } = setup({ native: false, standalone });
      await initNativeWrapper(env);
      expect([...classes]).toEqual(expected);
      expect(env.loadPlugins).not.toHaveBeenCalled();
      expect(env.console.warn).not.toHaveBeenCalled();
    },
  );
});

describe("native wrapper", () => {
  it("marks the root, styles the status bar and hides the splash screen", async () => {
    const { plugins } = fakePlugins();
    const { env, classes } = setup({ native: true, plugins: async () => plugins });
    await initNativeWrapper(env);
    expect(classes.has("native-wrapper")).toBe(true);
    expect(plugins.statusBar.setStyle).toHaveBeenCalledWith({ style: "DARK" });
    expect(plugins.statusBar.setBackgroundColor).toHaveBeenCalledWith({ color: "#020617" });
    expect(plugins.splashScreen.hide).toHaveBeenCalledOnce();
    expect(env.console.warn).not.toHaveBeenCalled();
  });

  it("marks the root while the app is in the background", async () => {
    const { plugins, fire } = fakePlugins();
    const { env, classes } = setup({ native: true, plugins: async () => plugins });
    await initNativeWrapper(env);
    fire("appStateChange", { isActive: false });
    expect(classes.has("app-background")).toBe(true);
    fire("appStateChange", { isActive: true });
    expect(classes.has("app-background")).toBe(false);
  });

  it.each([
    [true, "goes back", 1, 0],
    [false, "minimises the app", 0, 1],
  ])("the back button with history %s %s", async (canGoBack, _does, backs, minimises) => {
    const { plugins, fire } = fakePlugins();
    const { env } = setup({ native: true, plugins: async () => plugins });
    await initNativeWrapper(env);
    fire("backButton", { canGoBack });
    expect(env.history.back).toHaveBeenCalledTimes(backs);
    expect(plugins.app.minimizeApp).toHaveBeenCalledTimes(minimises);
  });

  it("warns when minimising on the back button fails", async () => {
    const { plugins, fire } = fakePlugins();
    plugins.app.minimizeApp.mockRejectedValue(new Error("no minimise"));
    const { env } = setup({ native: true, plugins: async () => plugins });
    await initNativeWrapper(env);
    fire("backButton", { canGoBack: false });
    await vi.waitFor(() => expect(env.console.warn).toHaveBeenCalledOnce());
    expect(env.console.warn.mock.calls[0]?.[0]).toMatch(/could not be minimised:$/);
  });

  it.each([
    ["the modules cannot be loaded", () => Promise.reject(new Error("no module"))],
    [
      "a plug-in call fails",
      async () => {
        const { plugins } = fakePlugins();
        plugins.splashScreen.hide.mockRejectedValue(new Error("no splash"));
        return plugins;
      },
    ],
    ["a plug-in is missing", async () => ({ statusBar: undefined }) as unknown as WrapperPlugins],
  ])("warns once and carries on when %s", async (_case, plugins) => {
    const { env, classes } = setup({ native: true, plugins });
    await expect(initNativeWrapper(env)).resolves.toBeUndefined();
    expect(env.console.warn).toHaveBeenCalledOnce();
    const [message, error] = env.console.warn.mock.calls[0] ?? [];
    expect(message).toMatch(/plug-ins are not available:$/);
    expect(error).toBeInstanceOf(Error);
    expect(classes.has("native-wrapper")).toBe(true);
  });
});

describe("wrapper detection and loading", () => {
  it.each([
    ["no wrapper object", {}, false],
    ["a wrapper on the web", { Capacitor: { isNativePlatform: () => false } }, false],
    ["a wrapper on a device", { Capacitor: { isNativePlatform: () => true } }, true],
    ["a wrapper without the question", { Capacitor: {} }, false],
    [
      "a wrapper that throws",
      {
        Capacitor: {
          isNativePlatform: () => {
            throw new Error("x");
          },
        },
      },
      false,
    ],
  ])("%s → %s", (_case, global, expected) => {
    expect(detectNativePlatform(global)).toBe(expected);
  });

  it("takes each plug-in from its module", async () => {
    const modules: Record<string, Record<string, unknown>> = {
      "@capacitor/status-bar": { StatusBar: "status bar" },
      "@capacitor/splash-screen": { SplashScreen: "splash" },
      "@capacitor/app": { App: "app" },
    };
    const plugins = await importWrapperPlugins(async (name) => modules[name] ?? {});
    expect(plugins).toEqual({ statusBar: "status bar", splashScreen: "splash", app: "app" });
  });

  it("fails when the modules are absent, as in this page build", async () => {
    await expect(importWrapperPlugins()).rejects.toThrow();
  });
});
