// The window's entry: the frame with the player's routes.
import { startClient } from "../frame/start-client";
import { createAppRoutes } from "./routes";

// On failure the page's first rendering stays in place; it just does not become interactive.
startClient(createAppRoutes()).catch((error: unknown) =>
  console.error("Page frame could not start:", error),
);
