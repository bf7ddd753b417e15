import { SignupSuccessPage } from "../../account/signup-success-page";

export function SignupSuccessRoute() {
  return <SignupSuccessPage />;
}
