import { beforeEach, describe, expect, it, vi } from "vitest";
import { createLoginForm, createSignupForm, type FormAuthClient } from "./auth-forms";
import {
  createCodeForm,
  ENTER_CODE_MESSAGE,
  NEW_CODE_SENT,
  createCodeHandOver,
  type CodeAuthClient,
  type CodeHandOver,
} from "./code-confirmation";
import { MISSING_CONFIGURATION_MESSAGE } from "./config";

type Answer = { error: { message: string } | null };

function fakeAuth(answer: Answer = { error: null }) {
  const auth = {
    verifyOtp: vi.fn((_: unknown) => Promise.resolve(answer)),
    resend: vi.fn((_: unknown) => Promise.resolve(answer)),
  };
  return { client: { auth } satisfies CodeAuthClient, auth };
}

// The hand-over between the account pages of one page load.
let pendingConfirmation: CodeHandOver;
beforeEach(() => {
  pendingConfirmation = createCodeHandOver();
});

describe("the code that confirms a new account", () => {
  it.each([
    ["as typed", "123456", "123456"],
    ["with spaces and a line end copied from the mail", " 123 456\n", "123456"],
  ])("signs in with a code %s and leaves no way back", async (_what, typed, sent) => {
    pendingConfirmation.value = "ana@example.com";
    const { client, auth } = fakeAuth();
    const navigate = vi.fn();
    const form = createCodeForm({ navigate, handOver: pendingConfirmation, client: () => client });
    form.code.value = typed;
    await form.submit();
    expect(auth.verifyOtp).toHaveBeenCalledWith({
      email: "ana@example.com",
      token: sent,
      type: "signup",
    });
    expect(navigate).toHaveBeenCalledWith("/", { replace: true });
    expect(pendingConfirmation.value).toBeNull();
  });

  it.each([
    [
      "a refused code",
      () => fakeAuth({ error: { message: "Token has expired or is invalid" } }).client,
      "Token has expired or is invalid",
    ],
    ["no backend", () => null, MISSING_CONFIGURATION_MESSAGE],
  ])("shows %s and lets the coach try again", async (_what, client, message) => {
    const navigate = vi.fn();
    const form = createCodeForm({ navigate, handOver: pendingConfirmation, client });
    form.email.value = "ana@example.com";
    form.code.value = "000000";
    await form.submit();
    expect(form.error.value).toBe(message);
    expect(form.submitting.value).toBe(false);
    expect(navigate).not.toHaveBeenCalled();
  });

  it("asks for the code before calling the service", async () => {
    const { client, auth } = fakeAuth();
    const form = createCodeForm({
      navigate: vi.fn(),
      handOver: pendingConfirmation,
      client: () => client,
    });
    form.code.value = "   ";
    await form.submit();
    expect(form.error.value).toBe(ENTER_CODE_MESSAGE);
    expect(auth.verifyOtp).not.toHaveBeenCalled();
  });

  it("mails a new code to the address and says so", async () => {
    pendingConfirmation.value = "ana@example.com";
    const { client, auth } = fakeAuth();
    const form = createCodeForm({
      navigate: vi.fn(),
      handOver: pendingConfirmation,
      client: () => client,
    });
    await form.sendAgain();
    expect(auth.resend).toHaveBeenCalledWith({ type: "signup", email: "ana@example.com" });
    expect(form.notice.value).toBe(NEW_CODE_SENT);
  });
});

describe("the forms hand the address on", () => {
  const formAuth = () => {
    const auth = {
      signInWithPassword: vi.fn(() => Promise.resolve({ error: null })),
      signUp: vi.fn(() => Promise.resolve({ error: null })),
      resend: vi.fn((_: unknown) => Promise.resolve({ error: null })),
      signInWithOtp: vi.fn((_: unknown) => Promise.resolve({ error: null })),
      verifyOtp: vi.fn((_: unknown) => Promise.resolve({ error: null })),
    };
    return { client: { auth } satisfies FormAuthClient, auth };
  };

  it("a coach signs in with a mailed code instead of the password", async () => {
    const { client, auth } = formAuth();
    const navigate = vi.fn();
    const form = createLoginForm({ navigate, handOver: pendingConfirmation, client: () => client });
    form.email.value = "coach@example.com";
    await form.sendSignInCode();
    expect(auth.signInWithOtp).toHaveBeenCalledWith({
      email: "coach@example.com",
      options: { shouldCreateUser: false },
    });
    expect(form.codeSentTo.value).toBe("coach@example.com");
    form.code.value = " 654 321 ";
    await form.submit();
    expect(auth.verifyOtp).toHaveBeenCalledWith({
      email: "coach@example.com",
      token: "654321",
      type: "email",
    });
    expect(auth.signInWithPassword).not.toHaveBeenCalled();
    expect(navigate).toHaveBeenCalledWith("/", { replace: true });
  });

  it("a refused code request keeps the password form", async () => {
    const { client, auth } = formAuth();
    auth.signInWithOtp.mockResolvedValueOnce({
      error: { message: "Signups not allowed for otp" },
    } as never);
    const form = createLoginForm({
      navigate: vi.fn(),
      handOver: pendingConfirmation,
      client: () => client,
    });
    form.email.value = "nobody@example.com";
    await form.sendSignInCode();
    expect(form.error.value).toBe("Signups not allowed for otp");
    expect(form.codeSentTo.value).toBeNull();
    expect(form.submitting.value).toBe(false);
  });

  it("a sign-up leaves its address for the code", async () => {
    const { client } = formAuth();
    const navigate = vi.fn();
    const form = createSignupForm({
      navigate,
      handOver: pendingConfirmation,
      client: () => client,
      origin: "rivo://player",
    });
    form.email.value = "ana@example.com";
    form.password.value = form.confirmPassword.value = "floor-42";
    await form.submit();
    expect(pendingConfirmation.value).toBe("ana@example.com");
    expect(navigate).toHaveBeenCalledWith("/signup/success");
  });

  it("an unconfirmed login mails a fresh code and goes to the code", async () => {
    const { client, auth } = formAuth();
    const navigate = vi.fn();
    const form = createLoginForm({ navigate, handOver: pendingConfirmation, client: () => client });
    form.email.value = "ana@example.com";
    await form.confirmWithCode();
    expect(auth.resend).toHaveBeenCalledWith({ type: "signup", email: "ana@example.com" });
    expect(pendingConfirmation.value).toBe("ana@example.com");
    expect(navigate).toHaveBeenCalledWith("/signup/success");
    expect(form.submitting.value).toBe(false);
  });
});
