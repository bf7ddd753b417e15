import { LoginPage } from "../../account/login-page";

export function LoginRoute() {
  return <LoginPage />;
}
