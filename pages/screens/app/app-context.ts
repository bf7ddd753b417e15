import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { Library } from "../../library/library";
import type { PlayerCore } from "../../playback/player-core";
import type { ScreenStores } from "./screen-stores";

export const PlayerCoreContext = createContext<PlayerCore | null>(null);

/** The player core of the page; the screens render only once it exists. */
export function usePlayer(): PlayerCore {
  const core = useContext(PlayerCoreContext);
  if (!core) throw new Error("usePlayer outside the player screen");
  return core;
}

export const LibraryContext = createContext<Library | null>(null);

/** The page's library, built with the player; the screens render only once it exists. */
export function useLibrary(): Library {
  const library = useContext(LibraryContext);
  if (!library) throw new Error("useLibrary outside the player screen");
  return library;
}

export const ScreenStoresContext = createContext<ScreenStores | null>(null);

/** The screens' own state, built with the player; the screens render only once it exists. */
export function useScreens(): ScreenStores {
  const screens = useContext(ScreenStoresContext);
  if (!screens) throw new Error("useScreens outside the player screen");
  return screens;
}
