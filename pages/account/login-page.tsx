import { useSignal } from "@preact/signals";
import { KeyRound, Lock } from "lucide-preact";
import { useEffect } from "preact/hooks";
import { Link } from "../frame/link";
import { useNavigator } from "../frame/navigator-context";
import { createLoginForm, UNCONFIRMED_MESSAGE } from "./auth-forms";
import type { CodeHandOver } from "./code-confirmation";
import { AuthFormCard, EmailField, Field } from "./auth-layout";
import { installAutomationHooks } from "./automation-hooks";
import { buildConfig } from "./config";

export function LoginPage({ handOver }: { handOver: CodeHandOver }) {
  const navigator = useNavigator();
  const form = useSignal(
    createLoginForm({
      navigate: (target, options) => navigator.navigate(target, options),
      handOver,
    }),
  ).peek();

  useEffect(() => {
    installAutomationHooks();
    // A route change that fails falls back to loading the page.
    if (buildConfig.preview) void navigator.navigate("/", { replace: true });
  }, []);

  const sentTo = form.codeSentTo.value;
  return (
    <AuthFormCard
      subtitle="Welcome back to your session"
      title="Login"
      error={form.error.value}
      submitting={form.submitting.value}
      submitLabel="Login"
      busyLabel="Logging in..."
      // The form shows a refused login as its error.
      onSubmit={() => void form.submit()}
      footer={
        <>
          {form.error.value === UNCONFIRMED_MESSAGE && (
            <button
              type="button"
              class="auth-text-button"
              data-confirm-with-code
              disabled={form.submitting.value}
              // The form shows a refusal as its error.
              onClick={() => void form.confirmWithCode()}
            >
              Confirm with a code
            </button>
          )}
          <button
            type="button"
            class="auth-text-button"
            data-sign-in-code
            disabled={form.submitting.value}
            // The form shows a refusal as its error.
            onClick={() => (sentTo === null ? void form.sendSignInCode() : form.usePassword())}
          >
            {sentTo === null ? "Email me a sign-in code" : "Use my password instead"}
          </button>
          Don't have an account? <Link href="/signup">Sign up</Link>
        </>
      }
    >
      {sentTo === null ? (
        <>
          <EmailField value={form.email} />
          <Field
            id="password"
            label="Password"
            type="password"
            icon={Lock}
            placeholder="Enter your password"
            value={form.password}
            visible={form.passwordVisible}
            autoComplete="current-password"
          />
        </>
      ) : (
        <>
          <p class="auth-notice" role="status" data-code-sent>
            {`A sign-in code is on its way to ${sentTo}.`}
          </p>
          <Field
            id="code"
            label="Sign-in Code"
            type="text"
            icon={KeyRound}
            placeholder="Enter the code from the email"
            value={form.code}
            autoComplete="one-time-code"
          />
        </>
      )}
    </AuthFormCard>
  );
}
