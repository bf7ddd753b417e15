// A new account is confirmed by the one-time code the service mails: the coach types it into the
// player, which signs them in. A link in that mail could never come back into the player's
// window, so the code is the way that finishes on a desktop.
import { signal, type Signal } from "@preact/signals-core";
import type { NavigateOptions } from "../frame/router";
import { sharedClient, loadBackendClient } from "./client";
import { MISSING_CONFIGURATION_MESSAGE } from "./config";

type AuthAnswer = Promise<{ error: { message: string } | null }>;

/** The part of the backend client the code form uses. */
export interface CodeAuthClient {
  auth: {
    verifyOtp(params: { email: string; token: string; type: "signup" }): AuthAnswer;
    resend(params: { type: "signup"; email: string }): AuthAnswer;
  };
}

export const NEW_CODE_SENT = "A new code is on its way to your email.";
export const ENTER_CODE_MESSAGE = "Enter the code from the email.";

/**
 * The address a code was last mailed to in this page load, handed from the login and sign-up
 * pages to the confirmation page; built once with the page's routes.
 */
export type CodeHandOver = Signal<string | null>;

export function createCodeHandOver(): CodeHandOver {
  return signal<string | null>(null, { name: "pendingConfirmation" });
}

export interface CodeFormDeps {
  navigate(target: string, options?: NavigateOptions): unknown;
  client?: () => CodeAuthClient | null;
  handOver: CodeHandOver;
}

const messageOf = (error: unknown) =>
  error instanceof Error
    ? error.message
    : String((error as { message?: unknown })?.message ?? error);

async function ask(client: () => CodeAuthClient | null, call: (c: CodeAuthClient) => AuthAnswer) {
  await loadBackendClient();
  const backend = client();
  if (!backend) return MISSING_CONFIGURATION_MESSAGE;
  try {
    return (await call(backend)).error?.message ?? null;
  } catch (thrown) {
    return messageOf(thrown);
  }
}

export function createCodeForm(deps: CodeFormDeps) {
  const client = deps.client ?? (sharedClient as () => CodeAuthClient | null);
  const pendingConfirmation = deps.handOver;
  const email = signal(pendingConfirmation.peek() ?? "");
  const code = signal("");
  const error = signal<string | null>(null);
  const notice = signal<string | null>(null);
  const submitting = signal(false);

  async function submit(): Promise<void> {
    if (submitting.peek()) return;
    error.value = null;
    notice.value = null;
    // Mail readers copy codes with spaces or a line end around them.
    const token = code.peek().replace(/\s+/g, "");
    if (!token) {
      error.value = ENTER_CODE_MESSAGE;
      return;
    }
    submitting.value = true;
    const address = email.peek();
    const failure = await ask(client, (backend) =>
      backend.auth.verifyOtp({ email: address, token, type: "signup" }),
    );
    if (failure !== null) {
      error.value = failure;
      submitting.value = false;
      return;
    }
    pendingConfirmation.value = null;
    // Signed in: on to the player, leaving no way back to the code.
    deps.navigate("/", { replace: true });
  }

  async function sendAgain(): Promise<void> {
    if (submitting.peek()) return;
    error.value = null;
    notice.value = null;
    submitting.value = true;
    const address = email.peek();
    const failure = await ask(client, (backend) =>
      backend.auth.resend({ type: "signup", email: address }),
    );
    submitting.value = false;
    if (failure !== null) error.value = failure;
    else notice.value = NEW_CODE_SENT;
  }

  return { email, code, error, notice, submitting, submit, sendAgain };
}

export type CodeForm = ReturnType<typeof createCodeForm>;
