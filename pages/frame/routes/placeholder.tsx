import "./placeholder.css";
import type { ComponentChildren } from "preact";
import { Link } from "../link";

// Stand-in content for routes whose screens are still to come.
export function Placeholder({ name, children }: { name: string; children?: ComponentChildren }) {
  return (
    <main class="route-placeholder">
      <h1 class="route-placeholder-title">RIVO Player</h1>
      <p class="route-placeholder-name">{name}</p>
      {children}
      <nav class="route-placeholder-links">
        <Link href="/">Player</Link>
        <Link href="/login">Log in</Link>
        <Link href="/signup">Sign up</Link>
      </nav>
    </main>
  );
}
