import type { CodeHandOver } from "../../account/code-confirmation";
import { LoginPage } from "../../account/login-page";

/** The route, with the page load's hand-over between the account pages. */
export function loginRoute(handOver: CodeHandOver) {
  return function LoginRoute() {
    return <LoginPage handOver={handOver} />;
  };
}
