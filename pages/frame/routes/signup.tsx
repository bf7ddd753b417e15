import { Placeholder } from "./placeholder";

export function SignupRoute() {
  return <Placeholder name="Sign up" />;
}
