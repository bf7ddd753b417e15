import { describe, expect, it, vi } from "vitest";
import {
  createLoginForm,
  createSignupForm,
  MISMATCH_MESSAGE,
  pageOrigin,
  SHORT_PASSWORD_MESSAGE,
  type FormAuthClient,
} from "./auth-forms";
import { createCodeHandOver } from "./code-confirmation";
import { MISSING_CONFIGURATION_MESSAGE } from "./config";

function fakeAuth(answer: { error: { message: string } | null } = { error: null }) {
  const auth = {
    signInWithPassword: vi.fn(() => Promise.resolve(answer)),
    signUp: vi.fn(() => Promise.resolve(answer)),
    resend: vi.fn(() => Promise.resolve(answer)),
    signInWithOtp: vi.fn(() => Promise.resolve(answer)),
    verifyOtp: vi.fn(() => Promise.resolve(answer)),
  };
  return { client: { auth } satisfies FormAuthClient, auth };
}

function signup(values: { password: string; confirm: string }, client = fakeAuth()) {
  const navigate = vi.fn();
  const form = createSignupForm({
    navigate,
    handOver: createCodeHandOver(),
    client: () => client.client,
    origin: "rivo://player",
  });
  form.fullName.value = "Ana Coach";
  form.email.value = "ana@example.com";
  form.password.value = values.password;
  form.confirmPassword.value = values.confirm;
  return { form, navigate, auth: client.auth };
}

describe("sign-up validation", () => {
  it.each([
    ["different five-character passwords", "abcde", "abcdf", MISMATCH_MESSAGE],
    ["matching five-character passwords", "abcde", "abcde", SHORT_PASSWORD_MESSAGE],
    ["different in case only", "Secret1", "secret1", MISMATCH_MESSAGE],
    // Two emoji are four UTF-16 code units; three make six.
    ["two emoji", "😀😀", "😀😀", SHORT_PASSWORD_MESSAGE],
    ["three emoji", "😀😀😀", "😀😀😀", null],
    ["six characters", "abcdef", "abcdef", null],
  ])("%s gives %s", async (_case, password, confirm, message) => {
    const { form, auth, navigate } = signup({ password, confirm });
    await form.submit();
    expect(form.error.value).toBe(message);
    expect(auth.signUp).toHaveBeenCalledTimes(message === null ? 1 : 0);
    expect(navigate).toHaveBeenCalledTimes(message === null ? 1 : 0);
    expect(form.submitting.value).toBe(false);
  });

  it("asks for sign-up with the confirmation address and the name, then shows the success page", async () => {
    const { form, auth, navigate } = signup({
      password: "floor-42",
      confirm: "floor-42",
    });
    await form.submit();
    expect(auth.signUp).toHaveBeenCalledWith({
      email: "ana@example.com",
      password: "floor-42",
      options: {
        emailRedirectTo: "rivo://player/auth/callback",
        data: { full_name: "Ana Coach" },
      },
    });
    expect(navigate).toHaveBeenCalledWith("/signup/success");
  });

  it("shows the service's message and keeps the fields", async () => {
    const { form } = signup(
      { password: "floor-42", confirm: "floor-42" },
      fakeAuth({ error: { message: "User already registered" } }),
    );
    await form.submit();
    expect(form.error.value).toBe("User already registered");
    expect(form.email.value).toBe("ana@example.com");
    expect(form.submitting.value).toBe(false);
  });
});

describe("login", () => {
  it("sends the fields exactly as typed and returns to the player without a history entry", async () => {
    const { client, auth } = fakeAuth();
    const navigate = vi.fn();
    const form = createLoginForm({
      navigate,
      handOver: createCodeHandOver(),
      client: () => client,
    });
    form.email.value = " ana@example.com ";
    form.password.value = " pass ";
    await form.submit();
    expect(auth.signInWithPassword).toHaveBeenCalledWith({
      email: " ana@example.com ",
      password: " pass ",
    });
    expect(navigate).toHaveBeenCalledWith("/", { replace: true });
    expect(form.submitting.value).toBe(true);
  });

  it("cannot send twice while a request runs", async () => {
    let answer: (value: { error: null }) => void = () => {};
    const auth = {
      signInWithPassword: vi.fn(() => new Promise<{ error: null }>((done) => (answer = done))),
      signUp: vi.fn(),
      resend: vi.fn(),
      signInWithOtp: vi.fn(),
      verifyOtp: vi.fn(),
    };
    const form = createLoginForm({
      navigate: vi.fn(),
      handOver: createCodeHandOver(),
      client: () => ({ auth }),
    });
    const first = form.submit();
    await form.submit();
    answer({ error: null });
    await first;
    expect(auth.signInWithPassword).toHaveBeenCalledTimes(1);
  });

  it("shows the service's message when it refuses", async () => {
    const { client } = fakeAuth({
      error: { message: "Invalid login credentials" },
    });
    const form = createLoginForm({
      navigate: vi.fn(),
      handOver: createCodeHandOver(),
      client: () => client,
    });
    await form.submit();
    expect(form.error.value).toBe("Invalid login credentials");
    expect(form.submitting.value).toBe(false);
  });
});

describe("without a backend", () => {
  it("both forms answer with the missing-configuration message and are ready again", async () => {
    const navigate = vi.fn();
    const login = createLoginForm({ navigate, handOver: createCodeHandOver(), client: () => null });
    const signupForm = createSignupForm({
      navigate,
      handOver: createCodeHandOver(),
      client: () => null,
      origin: "rivo://player",
    });
    signupForm.password.value = signupForm.confirmPassword.value = "floor-42";
    await login.submit();
    await signupForm.submit();
    for (const form of [login, signupForm]) {
      expect(form.error.value).toBe(MISSING_CONFIGURATION_MESSAGE);
      expect(form.submitting.value).toBe(false);
    }
    expect(navigate).not.toHaveBeenCalled();
  });
});

it.each([
  [{ origin: "rivo://player", protocol: "rivo:", host: "player" }, "rivo://player"],
  [{ origin: "null", protocol: "rivo:", host: "player" }, "rivo://player"],
])("page origin of %j is %s", (location, origin) => {
  expect(pageOrigin(location)).toBe(origin);
});
