import { useSignal } from "@preact/signals";
import { KeyRound, Mail } from "lucide-preact";
import { useEffect } from "preact/hooks";
import { Link } from "../frame/link";
import { useNavigator } from "../frame/navigator-context";
import { AuthForm, AuthLayout, EmailField, ErrorBox, Field } from "./auth-layout";
import { installAutomationHooks } from "./automation-hooks";
import { createCodeForm, type CodeHandOver } from "./code-confirmation";

export function SignupSuccessPage({ handOver }: { handOver: CodeHandOver }) {
  const navigator = useNavigator();
  const form = useSignal(
    createCodeForm({
      navigate: (target, options) => navigator.navigate(target, options),
      handOver,
    }),
  ).peek();
  // Opened without a sign-up in this page load, the page asks for the address too.
  const askEmail = useSignal(handOver.peek() === null).peek();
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
        <AuthForm
          class="auth-code-form"
          submitting={busy}
          submitLabel="Verify Code"
          busyLabel="Verifying..."
          // The form shows a refused code as its error.
          onSubmit={() => void form.submit()}
        >
          {askEmail && <EmailField value={form.email} />}
          <Field
            id="code"
            label="Confirmation Code"
            type="text"
            icon={KeyRound}
            placeholder="Enter the code from the email"
            value={form.code}
            autoComplete="one-time-code"
          />
        </AuthForm>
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
