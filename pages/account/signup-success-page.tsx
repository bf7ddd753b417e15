import { Mail } from "lucide-preact";
import { useEffect } from "preact/hooks";
import { Link } from "../frame/link";
import { AuthLayout } from "./auth-layout";
import { installAutomationHooks } from "./automation-hooks";

export function SignupSuccessPage() {
  useEffect(() => installAutomationHooks(), []);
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
        <Link href="/login" class="auth-submit auth-link-button">
          Back to Login
        </Link>
      </div>
    </AuthLayout>
  );
}
