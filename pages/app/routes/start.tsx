import { PlayerScreen } from "../../screens/app/player-screen";

export function StartRoute() {
  return <PlayerScreen />;
}
