import { useSignal } from "@preact/signals";
import { KeyRound, Mail } from "lucide-preact";
import { useEffect } from "preact/hooks";
import { Link } from "../frame/link";
import { useNavigator } from "../frame/navigator-context";
import { ErrorBox, AuthLayout, Field } from "./auth-layout";
import { installAutomationHooks } from "./automation-hooks";
import { createCodeForm, pendingConfirmation } from "./code-confirmation";

export function SignupSuccessPage() {
  const navigator = useNavigator();
  const form = useSignal(
    createCodeForm({ navigate: (target, options) => navigator.navigate(target, options) }),
  ).peek();
  // Opened without a sign-up in this page load, the page asks for the address too.
  const askEmail = useSignal(pendingConfirmation.peek() === null).peek();
  useEffect(() => installAutomationHooks(), []);
  const busy = form.submitting.value;
  return (
    <AuthLayout>
      <div class="auth-success">
        <div class="auth-badge">
          <Mail size={28} />
        </div>
        <h2 class="auth-card-title">Check your email</h2>
        <p class="auth-success-text">
          We've sent you a confirmation link. Please check your email to verify your account and
          complete the signup process.
        </p>
        <ErrorBox text={form.error.value} />
        {form.notice.value && (
          <p class="auth-notice" role="status">
            {form.notice.value}
          </p>
        )}
        <form
          class="auth-form auth-code-form"
          onSubmit={(event) => {
            event.preventDefault();
            // The form shows a refused code as its error.
            void form.submit();
          }}
        >
          {askEmail && (
            <Field
              id="email"
              label="Email"
              type="email"
              icon={Mail}
              placeholder="Enter your email"
              value={form.email}
              autoComplete="email"
            />
          )}
          <Field
            id="code"
            label="Confirmation Code"
            type="text"
            icon={KeyRound}
            placeholder="Enter the code from the email"
            value={form.code}
            autoComplete="one-time-code"
          />
          <button type="submit" class="auth-submit" disabled={busy}>
            {busy ? "Verifying..." : "Verify Code"}
          </button>
        </form>
        <button
          type="button"
          class="auth-text-button"
          data-send-code-again
          disabled={busy}
          // The form shows a refusal as its error.
          onClick={() => void form.sendAgain()}
        >
          Send a new code
        </button>
        <Link href="/login" class="auth-submit auth-link-button">
          Back to Login
        </Link>
      </div>
    </AuthLayout>
  );
}
