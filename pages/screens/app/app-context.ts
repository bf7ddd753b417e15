import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { PlayerCore } from "../../playback/player-core";

export const PlayerCoreContext = createContext<PlayerCore | null>(null);

/** The player core of the page; the screens render only once it exists. */
export function usePlayer(): PlayerCore {
  const core = useContext(PlayerCoreContext);
  if (!core) throw new Error("usePlayer outside the player screen");
  return core;
}
