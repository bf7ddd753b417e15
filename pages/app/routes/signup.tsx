import { SignupPage } from "../../account/signup-page";

export function SignupRoute() {
  return <SignupPage />;
}
