import { describe, expect, it } from "vitest";
import { accountControl } from "./account-control";

describe("accountControl", () => {
  it.each([
    // The shipped build: no account, so nothing to sign out of.
    [false, false, null],
    [false, true, null],
    [true, false, { label: "Sign In" }],
    [true, true, { label: "Sign Out" }],
  ])("backend %s, signed in %s: %o", (configured, signedIn, control) => {
    expect(accountControl(configured, signedIn)).toEqual(control);
  });
});
