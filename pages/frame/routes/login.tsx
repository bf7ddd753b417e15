import { Placeholder } from "./placeholder";

export function LoginRoute() {
  return <Placeholder name="Log in" />;
}
