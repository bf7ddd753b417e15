import { useSignal } from "@preact/signals";
import { Lock, User } from "lucide-preact";
import { useEffect } from "preact/hooks";
import { Link } from "../frame/link";
import { useNavigator } from "../frame/navigator-context";
import { createSignupForm, pageOrigin } from "./auth-forms";
import type { CodeHandOver } from "./code-confirmation";
import { AuthFormCard, EmailField, Field } from "./auth-layout";
import { installAutomationHooks } from "./automation-hooks";

export function SignupPage({ handOver }: { handOver: CodeHandOver }) {
  const navigator = useNavigator();
  const form = useSignal(
    createSignupForm({
      navigate: (target, options) => navigator.navigate(target, options),
      handOver,
      // Read at submit time only: the page is also rendered at build time, without a location.
      get origin() {
        return pageOrigin(location);
      },
    }),
  ).peek();

  useEffect(() => installAutomationHooks(), []);

  return (
    <AuthFormCard
      subtitle="Create your account"
      title="Sign Up"
      error={form.error.value}
      submitting={form.submitting.value}
      submitLabel="Create Account"
      busyLabel="Creating account..."
      // The form shows a refused sign-up as its error.
      onSubmit={() => void form.submit()}
      footer={
        <>
          Already have an account? <Link href="/login">Login</Link>
        </>
      }
    >
      <Field
        id="fullName"
        label="Full Name"
        type="text"
        icon={User}
        placeholder="Enter your full name"
        value={form.fullName}
        autoComplete="name"
      />
      <EmailField value={form.email} />
      <Field
        id="password"
        label="Password"
        type="password"
        icon={Lock}
        placeholder="Create a password"
        value={form.password}
        visible={form.passwordVisible}
        autoComplete="new-password"
      />
      <Field
        id="confirmPassword"
        label="Confirm Password"
        type="password"
        icon={Lock}
        placeholder="Confirm your password"
        value={form.confirmPassword}
        visible={form.confirmVisible}
        autoComplete="new-password"
      />
    </AuthFormCard>
  );
}
