// The login and sign-up forms as state and operations, apart from their look.
import { signal } from "@preact/signals-core";
import type { NavigateOptions } from "../frame/router";
import { sharedClient, loadBackendClient } from "./client";
import type { CodeHandOver } from "./code-confirmation";
import { MISSING_CONFIGURATION_MESSAGE } from "./config";

export const MISMATCH_MESSAGE = "Passwords do not match";
export const SHORT_PASSWORD_MESSAGE = "Password must be at least 6 characters";
export const MIN_PASSWORD_LENGTH = 6;
export const CONFIRMATION_PATH = "/auth/callback";
/** The service's words for a sign-in of an address not yet confirmed. */
export const UNCONFIRMED_MESSAGE = "Email not confirmed";

type AuthAnswer = Promise<{ error: { message: string } | null }>;

/** The part of the backend client the forms use. */
export interface FormAuthClient {
  auth: {
    signInWithPassword(credentials: { email: string; password: string }): AuthAnswer;
    signUp(credentials: {
      email: string;
      password: string;
      options: { emailRedirectTo: string; data: { full_name: string } };
    }): AuthAnswer;
    resend(params: { type: "signup"; email: string }): AuthAnswer;
    signInWithOtp(params: { email: string; options: { shouldCreateUser: false } }): AuthAnswer;
    verifyOtp(params: { email: string; token: string; type: "email" }): AuthAnswer;
  };
}

export interface FormDeps {
  navigate(target: string, options?: NavigateOptions): unknown;
  client?: () => FormAuthClient | null;
  /** Where an address mailed a code goes for the confirmation page. */
  handOver: CodeHandOver;
}

const messageOf = (error: unknown) =>
  error instanceof Error
    ? error.message
    : String((error as { message?: unknown })?.message ?? error);

/**
 * One call to the backend for a form: the missing-configuration message without a client, the
 * service's own message on a refusal or an exception. True when the call went through; the form
 * is left submitting then, for the caller to finish.
 */
async function callBackend(
  form: { error: { value: string | null }; submitting: { value: boolean } },
  client: () => FormAuthClient | null,
  call: (backend: FormAuthClient) => AuthAnswer,
): Promise<boolean> {
  form.submitting.value = true;
  await loadBackendClient();
  const backend = client();
  let failure: string | null = MISSING_CONFIGURATION_MESSAGE;
  if (backend) {
    try {
      failure = (await call(backend)).error?.message ?? null;
    } catch (thrown) {
      failure = messageOf(thrown);
    }
  }
  if (failure === null) return true;
  form.error.value = failure;
  form.submitting.value = false;
  return false;
}

export function createLoginForm(deps: FormDeps) {
  const client = deps.client ?? sharedClient;
  const email = signal("");
  const password = signal("");
  const passwordVisible = signal(false);
  const error = signal<string | null>(null);
  const submitting = signal(false);
  /** The address a sign-in code was mailed to; the form then takes that code, not a password. */
  const codeSentTo = signal<string | null>(null);
  const code = signal("");

  async function submit(): Promise<void> {
    if (submitting.peek()) return;
    error.value = null;
    const sentTo = codeSentTo.peek();
    // Mail readers copy codes with spaces or a line end around them.
    const token = code.peek().replace(/\s+/g, "");
    const signedIn = await callBackend({ error, submitting }, client, (backend) =>
      sentTo !== null
        ? backend.auth.verifyOtp({ email: sentTo, token, type: "email" })
        : backend.auth.signInWithPassword({ email: email.peek(), password: password.peek() }),
    );
    if (!signedIn) return;
    // Stays submitting until the player shows; the login page leaves no history entry.
    deps.navigate("/", { replace: true });
  }

  /** An address not yet confirmed: a fresh code is mailed, and the coach types it in. */
  async function confirmWithCode(): Promise<void> {
    if (submitting.peek()) return;
    error.value = null;
    const address = email.peek();
    const sent = await callBackend({ error, submitting }, client, (backend) =>
      backend.auth.resend({ type: "signup", email: address }),
    );
    if (!sent) return;
    submitting.value = false;
    deps.handOver.value = address;
    deps.navigate("/signup/success");
  }

  /** Mails a one-time sign-in code to the typed address of an account there is. */
  async function sendSignInCode(): Promise<void> {
    if (submitting.peek()) return;
    error.value = null;
    const address = email.peek();
    const sent = await callBackend({ error, submitting }, client, (backend) =>
      backend.auth.signInWithOtp({ email: address, options: { shouldCreateUser: false } }),
    );
    if (!sent) return;
    submitting.value = false;
    code.value = "";
    codeSentTo.value = address;
  }

  /** Back to the password, e.g. for a mistyped address. */
  function usePassword(): void {
    if (submitting.peek()) return;
    error.value = null;
    codeSentTo.value = null;
  }

  return {
    email,
    password,
    passwordVisible,
    error,
    submitting,
    codeSentTo,
    code,
    submit,
    confirmWithCode,
    sendSignInCode,
    usePassword,
  };
}

export function createSignupForm(deps: FormDeps & { origin: string }) {
  const client = deps.client ?? sharedClient;
  const fullName = signal("");
  const email = signal("");
  const password = signal("");
  const confirmPassword = signal("");
  const passwordVisible = signal(false);
  const confirmVisible = signal(false);
  const error = signal<string | null>(null);
  const submitting = signal(false);

  async function submit(): Promise<void> {
    if (submitting.peek()) return;
    error.value = null;
    if (password.peek() !== confirmPassword.peek()) {
      error.value = MISMATCH_MESSAGE;
      return;
    }
    // String length counts UTF-16 code units, as the rule does.
    if (password.peek().length < MIN_PASSWORD_LENGTH) {
      error.value = SHORT_PASSWORD_MESSAGE;
      return;
    }
    const signedUp = await callBackend({ error, submitting }, client, (backend) =>
      backend.auth.signUp({
        email: email.peek(),
        password: password.peek(),
        options: {
          emailRedirectTo: deps.origin + CONFIRMATION_PATH,
          data: { full_name: fullName.peek() },
        },
      }),
    );
    if (!signedUp) return;
    submitting.value = false;
    deps.handOver.value = email.peek();
    deps.navigate("/signup/success");
  }

  return {
    fullName,
    email,
    password,
    confirmPassword,
    passwordVisible,
    confirmVisible,
    error,
    submitting,
    submit,
  };
}

export type LoginForm = ReturnType<typeof createLoginForm>;
export type SignupForm = ReturnType<typeof createSignupForm>;

/** The page's own origin; a private scheme may report "null", so it is rebuilt from its parts. */
export function pageOrigin(location: { origin: string; protocol: string; host: string }): string {
  return location.origin && location.origin !== "null"
    ? location.origin
    : `${location.protocol}//${location.host}`;
}
