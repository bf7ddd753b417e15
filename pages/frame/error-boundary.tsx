import { Component, type ComponentChildren } from "preact";
import "./error-screen.css";

/** Full-page screen replacing a route that failed to render. */
export function ErrorScreen({ onReload, onBack }: { onReload(): void; onBack(): void }) {
  return (
    <div class="error-screen" role="alert">
      <h1 class="error-screen-title">This page couldn’t load</h1>
      <p class="error-screen-text">Reload to try again, or go back.</p>
      <div class="error-screen-actions">
        <button
          type="button"
          class="error-screen-button error-screen-button-primary"
          onClick={onReload}
        >
          Reload
        </button>
        <button type="button" class="error-screen-button" onClick={onBack}>
          Back
        </button>
      </div>
    </div>
  );
}

interface State {
  failed: boolean;
}

/** Catches an error thrown while a route renders, so the page shows the error screen instead. */
export class RouteErrorBoundary extends Component<{ children?: ComponentChildren }, State> {
  override state: State = { failed: false };

  static override getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown) {
    console.error("Page failed to render:", error);
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <ErrorScreen onReload={() => window.location.reload()} onBack={() => window.history.back()} />
    );
  }
}
