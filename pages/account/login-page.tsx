import { useSignal } from "@preact/signals";
import { Lock, Mail } from "lucide-preact";
import { useEffect } from "preact/hooks";
import { Link } from "../frame/link";
import { useNavigator } from "../frame/navigator-context";
import { createLoginForm, UNCONFIRMED_MESSAGE } from "./auth-forms";
import { AuthFormCard, Field } from "./auth-layout";
import { installAutomationHooks } from "./automation-hooks";
import { buildConfig } from "./config";

export function LoginPage() {
  const navigator = useNavigator();
  const form = useSignal(
    createLoginForm({
      navigate: (target, options) => navigator.navigate(target, options),
    }),
  ).peek();

  useEffect(() => {
    installAutomationHooks();
    // A route change that fails falls back to loading the page.
    if (buildConfig.preview) void navigator.navigate("/", { replace: true });
  }, []);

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
          Don't have an account? <Link href="/signup">Sign up</Link>
        </>
      }
    >
      <Field
        id="email"
        label="Email"
        type="email"
        icon={Mail}
        placeholder="Enter your email"
        value={form.email}
        autoComplete="email"
      />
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
    </AuthFormCard>
  );
}
