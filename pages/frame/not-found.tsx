import "./not-found.css";

/** Shown for a path the frame has no route for; its own colours, light or dark. */
export function NotFoundPage() {
  return (
    <div class="not-found">
      <div class="not-found-message">
        <h1 class="not-found-code">404</h1>
        <h2 class="not-found-text">This page could not be found.</h2>
      </div>
    </div>
  );
}
