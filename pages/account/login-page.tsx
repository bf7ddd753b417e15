import { useSignal } from "@preact/signals";
import { Lock, Mail } from "lucide-preact";
import { useEffect } from "preact/hooks";
import { Link } from "../frame/link";
import { useNavigator } from "../frame/navigator-context";
import { createLoginForm } from "./auth-forms";
import { AuthLayout, ErrorBox, Field } from "./auth-layout";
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
    if (buildConfig.preview) void navigator.navigate("/", { replace: true });
  }, []);

  const submitting = form.submitting.value;
  return (
    <AuthLayout subtitle="Welcome back to your session">
      <h2 class="auth-card-title">Login</h2>
      <ErrorBox text={form.error.value} />
      <form
        class="auth-form"
        onSubmit={(event) => {
          event.preventDefault();
          void form.submit();
        }}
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
        <button type="submit" class="auth-submit" disabled={submitting}>
          {submitting ? "Logging in..." : "Login"}
        </button>
      </form>
      <p class="auth-switch">
        Don't have an account? <Link href="/signup">Sign up</Link>
      </p>
    </AuthLayout>
  );
}
