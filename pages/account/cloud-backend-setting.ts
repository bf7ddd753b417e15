// The club's own cloud project, set by the coach in Settings. The shell asks the service whether
// it knows the address and key before it keeps them, and hands them to every page loaded from
// then on (with a content policy that lets the page reach that project); so once kept, the page
// loads again: to the login page after a project is set, to the player after local only.
import { signal } from "@preact/signals-core";
import { shellBridge } from "../desktop/shell-bridge";
import { loadBackendClient, sharedClient } from "./client";
import { buildConfig } from "./config";

export type CloudBackendAnswer = { ok: true; url: string | null } | { error: string };

const COULD_NOT_KEEP = "The player could not keep the cloud setting.";

/** The shell's answer; anything unreadable is an error in the coach's words. */
export function readCloudBackendAnswer(value: unknown): CloudBackendAnswer {
  if (typeof value === "object" && value !== null) {
    const answer = value as Record<string, unknown>;
    if (answer.ok === true) {
      return { ok: true, url: typeof answer.url === "string" ? answer.url : null };
    }
    if (typeof answer.error === "string" && answer.error) return { error: answer.error };
  }
  return { error: COULD_NOT_KEEP };
}

export const WAIT_FOR_STORING = "The player is storing audio: connect once it is done.";
export const STOP_SESSION_FIRST =
  "Stop the session first: the player loads again to use the new setting.";

/**
 * Why the page may not load again now, or null. A load cuts off audio being stored, and the
 * session's place and hidden routines live only in memory.
 */
export function reloadBlocker(facts: { storing: boolean; running: boolean }): string | null {
  if (facts.storing) return WAIT_FOR_STORING;
  if (facts.running) return STOP_SESSION_FIRST;
  return null;
}

export interface CloudSettingDeps {
  /** Whether the player's shell is there to keep the setting. */
  available: boolean;
  /** The project the page uses now, or null for local only. */
  current: string | null;
  ask(request: { url: string; anonKey: string }): Promise<CloudBackendAnswer>;
  /** Loads `path` afresh, so the page reaches the backend now in use. */
  load(path: string): void;
  /** Why the page may not load again now (reloadBlocker), or null. */
  blocker?: () => string | null;
  /** Forgets this computer's sign-in to the project in use. */
  forgetSignIn?: () => Promise<void>;
}

export function createCloudSetting(deps: CloudSettingDeps) {
  const address = signal(deps.current ?? "", { name: "cloudAddress" });
  const key = signal("", { name: "cloudKey" });
  const checking = signal(false, { name: "cloudChecking" });
  const error = signal<string | null>(null, { name: "cloudSettingError" });

  async function keep(
    request: { url: string; anonKey: string },
    then: string,
    kept?: () => Promise<void>,
  ): Promise<void> {
    if (checking.peek() || !deps.available) return;
    error.value = deps.blocker?.() ?? null;
    if (error.peek() !== null) return;
    checking.value = true;
    const answer = await deps.ask(request).catch((failure: unknown): CloudBackendAnswer => ({
      error: failure instanceof Error ? failure.message : String(failure),
    }));
    if ("error" in answer) {
      error.value = answer.error;
      checking.value = false;
      return;
    }
    // Kept now; a session started meanwhile waits for the coach to load the page themselves.
    const late = deps.blocker?.() ?? null;
    if (late !== null) {
      error.value = late;
      checking.value = false;
      return;
    }
    await kept?.();
    // Stays checking until the page loads again.
    deps.load(then);
  }

  return {
    available: deps.available,
    current: deps.current,
    address,
    key,
    checking,
    error,
    connect: () => keep({ url: address.peek(), anonKey: key.peek() }, "/login"),
    // Local only leaves no sign-in behind on this computer.
    useLocalOnly: () => keep({ url: "", anonKey: "" }, "/", deps.forgetSignIn),
  };
}

export type CloudSetting = ReturnType<typeof createCloudSetting>;

// The shell answers within its own check's time (10 s); a little longer covers a busy machine.
const ANSWER_WAIT_MS = 20_000;

function askShell(request: { url: string; anonKey: string }): Promise<CloudBackendAnswer> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<CloudBackendAnswer>((resolve) => {
    timer = setTimeout(
      () => resolve({ error: "The player did not answer. Try again." }),
      ANSWER_WAIT_MS,
    );
  });
  const answer = shellBridge(window)
    .call("cloudBackend", request)
    .then(readCloudBackendAnswer, (error: unknown) => ({
      error: error instanceof Error && error.message ? error.message : COULD_NOT_KEEP,
    }));
  return Promise.race([answer, timeout]).finally(() => clearTimeout(timer));
}

/** The card's model in the player's window. */
export function windowCloudSetting(blocker: () => string | null): CloudSetting {
  return createCloudSetting({
    available: shellBridge(window).listens,
    current: buildConfig.url,
    ask: askShell,
    load: (path) => location.assign(path),
    blocker,
    forgetSignIn: async () => {
      await loadBackendClient();
      // This computer's copy only: no request, so it works without a connection too.
      await sharedClient()
        ?.auth.signOut({ scope: "local" })
        .catch((error: unknown) => console.error("The sign-in could not be forgotten:", error));
    },
  });
}
