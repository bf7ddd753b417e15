import type { RouteHead } from "./payload";

/** Brings the live document's head in line with the route shown inside the frame. */
export function applyHead(doc: Document, head: RouteHead): void {
  if (doc.title !== head.title) doc.title = head.title;
  let robots = doc.head.querySelector<HTMLMetaElement>('meta[name="robots"]');
  if (head.noindex && !robots) {
    robots = doc.createElement("meta");
    robots.name = "robots";
    robots.content = "noindex";
    doc.head.appendChild(robots);
  } else if (!head.noindex && robots) {
    robots.remove();
  }
}
