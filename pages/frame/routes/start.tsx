import { Placeholder } from "./placeholder";

export function StartRoute() {
  return <Placeholder name="Player" />;
}
