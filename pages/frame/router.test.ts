import { describe, expect, it, vi } from "vitest";
import { answer } from "../testing/fake-response";
import { encodePayload, encodeSegment, type FetchedResponse, type RouteHead } from "./payload";
import { createRouter, isRouteClick, type RouteView } from "./router";

const head: RouteHead = { title: "RIVO Player", description: "D", noindex: false };
const start: RouteView = { route: "/", path: "/", head };
const KNOWN = new Set(["/", "/login", "/signup", "/signup/success", "/_not-found"]);

function payloadFor(route: string, buildId = "b1") {
  return encodePayload({ buildId, route, head: { ...head, title: `${route} title` }, html: "" });
}

type Server = (url: string) => Promise<FetchedResponse>;

/** The start page as the serving answers any file it does not have. */
const startPage = answer(200, "text/html", "<!DOCTYPE html><html lang=en>");

function setup(server: Server, loadRoute = (key: string) => Promise.resolve(KNOWN.has(key))) {
  const env = {
    fetch: vi.fn((url: string, _init: { headers: Record<string, string> }) => server(url)),
    location: { assign: vi.fn(), replace: vi.fn() },
    history: { pushState: vi.fn(), replaceState: vi.fn() },
    console: { error: vi.fn() },
  };
  const loader = vi.fn(loadRoute);
  const router = createRouter({ buildId: "b1", initial: start, env, loadRoute: loader });
  return { env, router, loader };
}

describe("route change", () => {
  it("renders the target inside the frame from its payload", async () => {
    const { env, router } = setup(async (url) =>
      url === "/login.txt" ? answer(200, "text/plain", payloadFor("/login")) : startPage,
    );
    expect(await router.navigate("/login")).toBe("rendered");
    expect(env.fetch).toHaveBeenCalledWith("/login.txt", {
      headers: expect.objectContaining({ "RIVO-Route": "1" }),
    });
    expect(env.history.pushState).toHaveBeenCalledWith(expect.anything(), "", "/login");
    expect(router.current.value).toEqual({
      route: "/login",
      path: "/login",
      head: { ...head, title: "/login title" },
    });
    expect(env.location.assign).not.toHaveBeenCalled();
    expect(env.console.error).not.toHaveBeenCalled();
  });

  it("keeps query and fragment in the address but not in the payload request", async () => {
    const { env, router } = setup(async () => answer(200, "text/plain", payloadFor("/signup")));
    await router.navigate("/signup?plan=team#form");
    expect(env.fetch.mock.calls[0]?.[0]).toBe("/signup.txt");
    expect(env.history.pushState).toHaveBeenCalledWith(
      expect.anything(),
      "",
      "/signup?plan=team#form",
    );
  });

  it.each([
    ["a route that does not exist (the start page comes back)", startPage],
    ["a payload of another build", answer(200, "text/plain", payloadFor("/login", "b0"))],
    ["a payload naming a route this build lacks", answer(200, "text/plain", payloadFor("/gone"))],
    ["a failed status", answer(404, "text/plain", payloadFor("/login"))],
    ["a server error", answer(500, "text/plain", "asset not found: /login.txt")],
    ["an empty body", answer(200, "text/plain", "")],
    ["a body that is not a payload", answer(200, "text/plain", "hello")],
    ["a JSON answer", answer(200, "application/json", payloadFor("/login"))],
  ])("loads the page in full on %s, silently", async (_case, response) => {
    const { env, router } = setup(async () => response);
    expect(await router.navigate("/login")).toBe("full-load");
    expect(env.location.assign).toHaveBeenCalledExactlyOnceWith("/login");
    expect(env.history.pushState).not.toHaveBeenCalled();
    expect(router.current.value).toBe(start);
    expect(env.console.error).not.toHaveBeenCalled();
  });

  it.each([
    ["the request is refused", () => Promise.reject(new TypeError("Load failed"))],
    [
      "the body breaks off",
      async () => ({
        ...answer(200, "text/plain", ""),
        text: () => Promise.reject(new Error("reset")),
      }),
    ],
  ])("reports one error and loads the page in full when %s", async (_case, server: Server) => {
    const { env, router } = setup(server);
    expect(await router.navigate("/signup/success")).toBe("full-load");
    expect(env.location.assign).toHaveBeenCalledExactlyOnceWith("/signup/success");
    expect(env.console.error).toHaveBeenCalledOnce();
    const [message, error] = env.console.error.mock.calls[0] ?? [];
    expect(message).toMatch(/\/signup\/success.*browser navigation/);
    expect(error).toBeInstanceOf(Error);
  });

  it("loads the page in full when the route's script cannot be loaded", async () => {
    const { env, router } = setup(
      async () => answer(200, "text/plain", payloadFor("/login")),
      () => Promise.reject(new Error("chunk failed")),
    );
    expect(await router.navigate("/login")).toBe("full-load");
    expect(env.location.assign).toHaveBeenCalledWith("/login");
    expect(router.current.value).toBe(start);
  });

  it("lets only the latest of overlapping route changes take effect", async () => {
    const pending = new Map<string, (r: FetchedResponse) => void>();
    const { env, router } = setup((url) => new Promise((resolve) => pending.set(url, resolve)));
    const first = router.navigate("/login");
    const second = router.navigate("/signup");
    pending.get("/signup.txt")?.(answer(200, "text/plain", payloadFor("/signup")));
    expect(await second).toBe("rendered");
    pending.get("/login.txt")?.(startPage);
    expect(await first).toBe("superseded");
    expect(router.current.value.route).toBe("/signup");
    expect(env.location.assign).not.toHaveBeenCalled();
    expect(env.history.pushState).toHaveBeenCalledOnce();
  });
});

describe("replacing the current entry", () => {
  it("renders the target in place of the current history entry", async () => {
    const { env, router } = setup(async () => answer(200, "text/plain", payloadFor("/")));
    expect(await router.navigate("/", { replace: true })).toBe("rendered");
    expect(env.history.replaceState).toHaveBeenCalledWith(expect.anything(), "", "/");
    expect(env.history.pushState).not.toHaveBeenCalled();
  });

  it("replaces the document when it must load in full", async () => {
    const { env, router } = setup(() => Promise.reject(new TypeError("Load failed")));
    expect(await router.navigate("/", { replace: true })).toBe("full-load");
    expect(env.location.replace).toHaveBeenCalledExactlyOnceWith("/");
    expect(env.location.assign).not.toHaveBeenCalled();
  });
});

describe("history moves", () => {
  it("shows the restored address without adding a history entry", async () => {
    const { env, router } = setup(async (url) =>
      answer(200, "text/plain", payloadFor(url === "/login.txt" ? "/login" : "/")),
    );
    await router.navigate("/login");
    expect(await router.restore("/")).toBe("rendered");
    expect(router.current.value.route).toBe("/");
    expect(env.history.pushState).toHaveBeenCalledOnce();
    expect(env.history.replaceState).not.toHaveBeenCalled();
  });

  it("replaces the document rather than adding an entry when it must load in full", async () => {
    const { env, router } = setup(async () => startPage);
    expect(await router.restore("/nowhere")).toBe("full-load");
    expect(env.location.replace).toHaveBeenCalledExactlyOnceWith("/nowhere");
    expect(env.location.assign).not.toHaveBeenCalled();
  });

  it("ignores a move that only changes the fragment", async () => {
    const { env, router } = setup(async () => startPage);
    expect(await router.restore("/#top")).toBe("rendered");
    expect(env.fetch).not.toHaveBeenCalled();
  });
});

describe("prefetch", () => {
  it("reads the route tree segment and loads the route's module", async () => {
    const { env, router, loader } = setup(async (url) =>
      url === "/login/__tree.txt"
        ? answer(
            200,
            "text/plain",
            encodeSegment({ buildId: "b1", route: "/login", segment: "__tree", data: {} }),
          )
        : startPage,
    );
    await router.prefetch("/login");
    await router.prefetch("/login?again");
    expect(env.fetch).toHaveBeenCalledOnce();
    expect(loader).toHaveBeenCalledExactlyOnceWith("/login");
  });

  it.each([
    ["a refused request", () => Promise.reject(new TypeError("Load failed"))],
    ["the start page in place of the segment", async () => startPage],
    [
      "a segment of another build",
      async () =>
        answer(
          200,
          "text/plain",
          encodeSegment({ buildId: "b0", route: "/login", segment: "__tree", data: {} }),
        ),
    ],
  ])("has no visible effect after %s", async (_case, server: Server) => {
    const { env, router, loader } = setup(server);
    await expect(router.prefetch("/login")).resolves.toBeUndefined();
    expect(loader).not.toHaveBeenCalled();
    expect(env.console.error).not.toHaveBeenCalled();
    expect(env.location.assign).not.toHaveBeenCalled();
    expect(router.current.value).toBe(start);
  });

  it("tries again after a failed prefetch", async () => {
    const { env, router } = setup(() => Promise.reject(new TypeError("offline")));
    await router.prefetch("/signup");
    await router.prefetch("/signup");
    expect(env.fetch).toHaveBeenCalledTimes(2);
  });
});

describe("link clicks", () => {
  const plain = {
    button: 0,
    defaultPrevented: false,
    metaKey: false,
    ctrlKey: false,
    shiftKey: false,
    altKey: false,
  };

  it.each([
    ["a plain click on a route", plain, "/login", null, true],
    ["a click on a link targeting the same frame", plain, "/login", "_self", true],
    ["a middle click", { ...plain, button: 1 }, "/login", null, false],
    ["a click with a modifier", { ...plain, metaKey: true }, "/login", null, false],
    ["a click with shift", { ...plain, shiftKey: true }, "/login", null, false],
    ["a click already handled", { ...plain, defaultPrevented: true }, "/login", null, false],
    ["a link to a new window", plain, "/login", "_blank", false],
    ["a link to another origin", plain, "https://example.com/", null, false],
    ["a protocol-relative link", plain, "//example.com/login", null, false],
  ])("%s → route change %s", (_case, click, href, target, expected) => {
    expect(isRouteClick(click, href, target)).toBe(expected);
  });
});
