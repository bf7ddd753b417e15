import type { CodeHandOver } from "../../account/code-confirmation";
import { SignupPage } from "../../account/signup-page";

/** The route, with the page load's hand-over between the account pages. */
export function signupRoute(handOver: CodeHandOver) {
  return function SignupRoute() {
    return <SignupPage handOver={handOver} />;
  };
}
