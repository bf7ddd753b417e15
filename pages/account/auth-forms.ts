// The login and sign-up forms as state and operations, apart from their look.
import { signal } from "@preact/signals-core";
import type { NavigateOptions } from "../frame/router";
import { createClient } from "./client";
import { MISSING_CONFIGURATION_MESSAGE } from "./config";

export const MISMATCH_MESSAGE = "Passwords do not match";
export const SHORT_PASSWORD_MESSAGE = "Password must be at least 6 characters";
export const MIN_PASSWORD_LENGTH = 6;
export const CONFIRMATION_PATH = "/auth/callback";

type AuthAnswer = Promise<{ error: { message: string } | null }>;

/** The part of the backend client the forms use. */
export interface FormAuthClient {
  auth: {
    signInWithPassword(credentials: {
      email: string;
      password: string;
    }): AuthAnswer;
    signUp(credentials: {
      email: string;
      password: string;
      options: { emailRedirectTo: string; data: { full_name: string } };
    }): AuthAnswer;
  };
}

export interface FormDeps {
  navigate(target: string, options?: NavigateOptions): unknown;
  client?: () => FormAuthClient | null;
}

const messageOf = (error: unknown) =>
  error instanceof Error
    ? error.message
    : String((error as { message?: unknown })?.message ?? error);

export function createLoginForm(deps: FormDeps) {
  const client = deps.client ?? createClient;
  const email = signal("");
  const password = signal("");
  const passwordVisible = signal(false);
  const error = signal<string | null>(null);
  const submitting = signal(false);

  async function submit(): Promise<void> {
    if (submitting.peek()) return;
    error.value = null;
    submitting.value = true;
    const backend = client();
    if (!backend) {
      error.value = MISSING_CONFIGURATION_MESSAGE;
      submitting.value = false;
      return;
    }
    try {
      const answer = await backend.auth.signInWithPassword({
        email: email.peek(),
        password: password.peek(),
      });
      if (answer.error) {
        error.value = answer.error.message;
        submitting.value = false;
        return;
      }
    } catch (thrown) {
      error.value = messageOf(thrown);
      submitting.value = false;
      return;
    }
    // Stays submitting until the player shows; the login page leaves no history entry.
    deps.navigate("/", { replace: true });
  }

  return { email, password, passwordVisible, error, submitting, submit };
}

export function createSignupForm(deps: FormDeps & { origin: string }) {
  const client = deps.client ?? createClient;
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
    submitting.value = true;
    const backend = client();
    if (!backend) {
      error.value = MISSING_CONFIGURATION_MESSAGE;
      submitting.value = false;
      return;
    }
    try {
      const answer = await backend.auth.signUp({
        email: email.peek(),
        password: password.peek(),
        options: {
          emailRedirectTo: deps.origin + CONFIRMATION_PATH,
          data: { full_name: fullName.peek() },
        },
      });
      if (answer.error) {
        error.value = answer.error.message;
        submitting.value = false;
        return;
      }
    } catch (thrown) {
      error.value = messageOf(thrown);
      submitting.value = false;
      return;
    }
    submitting.value = false;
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
export function pageOrigin(location: {
  origin: string;
  protocol: string;
  host: string;
}): string {
  return location.origin && location.origin !== "null"
    ? location.origin
    : `${location.protocol}//${location.host}`;
}
