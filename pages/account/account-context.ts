import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { AccountState } from "./account-state";

export const AccountContext = createContext<AccountState | null>(null);

/** The player's account, built with the player; the screens render only once it exists. */
export function useAccount(): AccountState {
  const account = useContext(AccountContext);
  if (!account) throw new Error("useAccount outside the player screen");
  return account;
}
