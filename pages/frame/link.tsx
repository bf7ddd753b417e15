import type { JSX } from "preact";
import { useNavigator } from "./navigator-context";
import { isRouteClick } from "./router";

type LinkProps = JSX.AnchorHTMLAttributes<HTMLAnchorElement> & { href: string };

/** A link to a route: changes route inside the frame and prefetches the target on approach. */
export function Link({ href, onClick, onPointerEnter, onFocus, ...rest }: LinkProps) {
  const navigator = useNavigator();
  // A failed prefetch only leaves the work to the route change.
  const prefetch = () => void navigator.prefetch(href);
  return (
    <a
      {...rest}
      href={href}
      onClick={(event) => {
        onClick?.(event);
        const target = typeof rest.target === "string" ? rest.target : null;
        if (!isRouteClick(event, href, target)) return;
        event.preventDefault();
        // A route change that fails falls back to loading the page.
        void navigator.navigate(href);
      }}
      onPointerEnter={(event) => {
        onPointerEnter?.(event);
        prefetch();
      }}
      onFocus={(event) => {
        onFocus?.(event);
        prefetch();
      }}
    />
  );
}
