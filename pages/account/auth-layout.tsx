import "./auth-pages.css";
import type { Signal } from "@preact/signals";
import type { ComponentChildren } from "preact";
import { Eye, EyeOff, Mail, type LucideIcon } from "lucide-preact";

export const FOOTER_LINE = "RIVO Player - Professional Music Session Management";

/** The shared look of the account pages: heading, optional subtitle, card, footer line. */
export function AuthLayout({
  subtitle,
  children,
}: {
  subtitle?: string;
  children: ComponentChildren;
}) {
  return (
    <main class="auth-page">
      <div class="auth-glow auth-glow-pink" aria-hidden="true" />
      <div class="auth-glow auth-glow-orange" aria-hidden="true" />
      <div class="auth-column">
        <h1 class="auth-heading">RIVO Player</h1>
        {subtitle ? <p class="auth-subtitle">{subtitle}</p> : null}
        <section class="auth-card">{children}</section>
        <p class="auth-footer">{FOOTER_LINE}</p>
      </div>
    </main>
  );
}

export function ErrorBox({ text }: { text: string | null }) {
  return text ? (
    <div class="auth-error" role="alert">
      {text}
    </div>
  ) : null;
}

interface FieldProps {
  id: string;
  label: string;
  type: "text" | "email" | "password";
  icon: LucideIcon;
  placeholder: string;
  value: Signal<string>;
  autoComplete: string;
  /** Password fields: whether the text shows plainly; each field has its own. */
  visible?: Signal<boolean>;
}

export function Field({
  id,
  label,
  type,
  icon: Icon,
  placeholder,
  value,
  autoComplete,
  visible,
}: FieldProps) {
  const shown = visible?.value ?? false;
  return (
    <div class="auth-field">
      <label for={id}>{label}</label>
      <div class="auth-input">
        <Icon size={18} class="auth-input-icon" />
        <input
          id={id}
          name={id}
          type={visible && shown ? "text" : type}
          placeholder={placeholder}
          autoComplete={autoComplete}
          required
          value={value.value}
          onInput={(event) => (value.value = event.currentTarget.value)}
        />
        {visible ? (
          <button
            type="button"
            class="auth-eye"
            aria-label={shown ? "Hide password" : "Show password"}
            onClick={() => (visible.value = !visible.value)}
          >
            {shown ? <EyeOff size={18} /> : <Eye size={18} />}
          </button>
        ) : null}
      </div>
    </div>
  );
}

/** The "Email" field every account form asks first. */
export function EmailField({ value }: { value: Signal<string> }) {
  return (
    <Field
      id="email"
      label="Email"
      type="email"
      icon={Mail}
      placeholder="Enter your email"
      value={value}
      autoComplete="email"
    />
  );
}

/** An account form: its fields and the submit button, which names the wait while it is sent. */
export function AuthForm({
  class: extraClass,
  submitting,
  submitLabel,
  busyLabel,
  onSubmit,
  children,
}: {
  class?: string;
  submitting: boolean;
  submitLabel: string;
  busyLabel: string;
  onSubmit: () => void;
  children: ComponentChildren;
}) {
  return (
    <form
      class={extraClass ? `auth-form ${extraClass}` : "auth-form"}
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      {children}
      <button type="submit" class="auth-submit" disabled={submitting}>
        {submitting ? busyLabel : submitLabel}
      </button>
    </form>
  );
}

/** The card both forms share: heading, error box, the fields, the submit button and a footer. */
export function AuthFormCard({
  subtitle,
  title,
  error,
  submitting,
  submitLabel,
  busyLabel,
  onSubmit,
  footer,
  children,
}: {
  subtitle: string;
  title: string;
  error: string | null;
  submitting: boolean;
  submitLabel: string;
  busyLabel: string;
  onSubmit: () => void;
  footer: ComponentChildren;
  children: ComponentChildren;
}) {
  return (
    <AuthLayout subtitle={subtitle}>
      <h2 class="auth-card-title">{title}</h2>
      <ErrorBox text={error} />
      <AuthForm
        submitting={submitting}
        submitLabel={submitLabel}
        busyLabel={busyLabel}
        onSubmit={onSubmit}
      >
        {children}
      </AuthForm>
      <p class="auth-switch">{footer}</p>
    </AuthLayout>
  );
}
