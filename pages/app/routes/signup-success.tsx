import type { CodeHandOver } from "../../account/code-confirmation";
import { SignupSuccessPage } from "../../account/signup-success-page";

/** The route, with the page load's hand-over between the account pages. */
export function signupSuccessRoute(handOver: CodeHandOver) {
  return function SignupSuccessRoute() {
    return <SignupSuccessPage handOver={handOver} />;
  };
}
