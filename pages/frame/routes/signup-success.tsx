import { Placeholder } from "./placeholder";

export function SignupSuccessRoute() {
  return <Placeholder name="Sign-up confirmation" />;
}
